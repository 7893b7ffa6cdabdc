#pragma once
// The application's pause, focus and quit notifications as safe events, for code that is not
// a scene component. The agent lives on the service container, made by the first subscriber.
// After the quit event it saves the preferences, so values written by quit listeners are kept.
//
//   ApplicationEventAgent::OnPause(engine::Action<void(bool)>::bind(this, &Saver::OnPause));

#include "engine/core/action.h"
#include "quarn/core/agent_object.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class ApplicationEventAgent : public AgentObject<ApplicationEventAgent> {
 public:
  using FlagAction = engine::Action<void(bool)>;
  using QuitAction = engine::Action<void()>;

  static SafeEvent<bool> applicationPause;
  static SafeEvent<bool> applicationFocus;
  static SafeEvent<> applicationQuit;

  static void OnPause(FlagAction listener);
  static void RemoveOnPause(const FlagAction& listener);
  static void OnFocus(FlagAction listener);
  static void RemoveOnFocus(const FlagAction& listener);
  static void OnQuit(QuitAction listener);
  static void RemoveOnQuit(const QuitAction& listener);

  // Forgets every subscriber (tests).
  static void Reset();

  void onApplicationPause(bool paused) override;
  void onApplicationFocus(bool focused) override;
  void onApplicationQuit() override;
  const char* typeName() const override { return "ApplicationEventAgent"; }
};

}  // namespace Quarn
