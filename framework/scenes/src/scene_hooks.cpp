/*
 * Lets the game plug in its language, texts and message panels without the scene code depending on
 * them. Setters store a function in one shared record, and the other calls use it if present;
 * without it they return a default or write to the log, so callers need no check of their own.
 */
#include "quarn/scenes/scene_hooks.h"

#include "quarn/core/quarn_debug.h"

namespace Quarn {

namespace {
struct Hooks {
  std::function<Language()> language;
  SceneHooks::ServiceMessage message;
  SceneHooks::NoConnection noConnection;
  SceneHooks::TextLookup text;
};
Hooks& hooks() {
  // Built on first use, so a hook may be set even during static initialisation.
  static Hooks h;
  return h;
}
}  // namespace

void SceneHooks::SetCurrentLanguage(std::function<Language()> hook) {
  hooks().language = std::move(hook);
}
void SceneHooks::SetServiceMessage(ServiceMessage h) {
  hooks().message = std::move(h);
}
void SceneHooks::SetNoConnection(NoConnection hook) {
  hooks().noConnection = std::move(hook);
}

void SceneHooks::SetText(TextLookup hook) {
  hooks().text = std::move(hook);
}

std::string SceneHooks::Text(std::string_view key, std::string_view fallback) {
  // The key is not used without a hook; the caller's fallback is the text.
  return hooks().text ? hooks().text(key, fallback) : std::string(fallback);
}

Language SceneHooks::CurrentLanguage() {
  return hooks().language ? hooks().language() : Language::English;
}

void SceneHooks::ShowServiceMessage(const std::string& text) {
  // The three message functions are tested one by one, so a partly filled ServiceMessage works and
  // the rest goes to the log.
  if (hooks().message.show)
    hooks().message.show(text);
  else
    QuarnDebugExtensions::Log(QuarnDebug::SceneLoader, "Service message shown:" + text);
}

void SceneHooks::SetServiceMessageText(const std::string& text) {
  if (hooks().message.setText)
    hooks().message.setText(text);
  else
    QuarnDebugExtensions::Log(QuarnDebug::SceneLoader, "Service message: " + text);
}

void SceneHooks::HideServiceMessage() {
  if (hooks().message.hide)
    hooks().message.hide();
  else
    QuarnDebugExtensions::Log(QuarnDebug::SceneLoader, "Service message hidden");
}

void SceneHooks::ShowNoConnection(bool flag1, bool flag2) {
  if (hooks().noConnection)
    hooks().noConnection(flag1, flag2);
  else
    QuarnDebugExtensions::Warning(QuarnDebug::SceneLoader,
                                  "Warning panel: no connection (the warning panel is not "
                                  "installed, nothing is shown)");
}

void SceneHooks::Reset() {
  // Replacing the whole record brings back the defaults for all hooks at once.
  hooks() = Hooks{};
}

}  // namespace Quarn
