#pragma once
// What scene management needs from services that are built on top of it: the current language
// (localization), the service message and the no-connection warning (the app shell). Those
// libraries install their hooks at start-up; until then each default logs what it would do,
// so this library never links against them.

#include <functional>
#include <string>
#include <string_view>

#include "quarn/core/settings_types.h"

namespace Quarn {

class SceneHooks {
 public:
  // The service message: a small text view over the loading screen.
  struct ServiceMessage {
    std::function<void(const std::string& text)> show;  // shown at the lower centre
    std::function<void(const std::string& text)> setText;
    std::function<void()> hide;
  };
  // The warning panel's no-connection message with its two flags.
  using NoConnection = std::function<void(bool flag1, bool flag2)>;

  static void SetCurrentLanguage(std::function<Language()> hook);
  static void SetServiceMessage(ServiceMessage hooks);
  static void SetNoConnection(NoConnection hook);
  // A text of the player's language by key (localization installs it).
  using TextLookup = std::function<std::string(std::string_view key, std::string_view fallback)>;
  static void SetText(TextLookup hook);

  // English until localization installs its hook.
  static Language CurrentLanguage();
  // The text under `key` in the loaded table; `fallback` until there is one.
  static std::string Text(std::string_view key, std::string_view fallback);
  static void ShowServiceMessage(const std::string& text);
  static void SetServiceMessageText(const std::string& text);
  static void HideServiceMessage();
  static void ShowNoConnection(bool flag1, bool flag2);

  // Back to the logging defaults (tests).
  static void Reset();
};

}  // namespace Quarn
