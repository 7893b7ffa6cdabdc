/*
 * Passes the application's pause, focus and quit callbacks on to listeners kept in static events.
 * Registering goes through CheckAgent first, while removing a listener does not. The events belong
 * to the class and not to one agent object, so listeners are shared by all agents and stay until
 * they are removed or Reset clears them.
 */
#include "quarn/shell/application_event_agent.h"

#include "engine/platform/preferences.h"

namespace Quarn {

SafeEvent<bool> ApplicationEventAgent::applicationPause;
SafeEvent<bool> ApplicationEventAgent::applicationFocus;
SafeEvent<> ApplicationEventAgent::applicationQuit;

void ApplicationEventAgent::OnPause(FlagAction listener) {
  CheckAgent();
  applicationPause.Add(std::move(listener));
}
void ApplicationEventAgent::RemoveOnPause(const FlagAction& listener) {
  applicationPause.Remove(listener);
}
void ApplicationEventAgent::OnFocus(FlagAction listener) {
  CheckAgent();
  applicationFocus.Add(std::move(listener));
}
void ApplicationEventAgent::RemoveOnFocus(const FlagAction& listener) {
  applicationFocus.Remove(listener);
}
void ApplicationEventAgent::OnQuit(QuitAction listener) {
  CheckAgent();
  applicationQuit.Add(std::move(listener));
}
void ApplicationEventAgent::RemoveOnQuit(const QuitAction& listener) {
  applicationQuit.Remove(listener);
}

// Clears the listeners only; the agent itself is left alone.
void ApplicationEventAgent::Reset() {
  applicationPause.Clear();
  applicationFocus.Clear();
  applicationQuit.Clear();
}

void ApplicationEventAgent::onApplicationPause(bool paused) {
  applicationPause.Invoke(paused);
}
void ApplicationEventAgent::onApplicationFocus(bool focused) {
  applicationFocus.Invoke(focused);
}
void ApplicationEventAgent::onApplicationQuit() {
  // Listeners run before the save, so preferences they write while quitting are still stored. The
  // sharedOpen check keeps quitting from touching preferences that were not open.
  applicationQuit.Invoke();
  if (engine::Preferences::sharedOpen()) engine::Preferences::shared().save();
}

}  // namespace Quarn
