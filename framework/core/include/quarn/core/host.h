#pragma once
// The platform services the framework core stands on, in one place: the platform identity,
// the application's facts, the folders, the preference store and the resource folder.

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/application.h"
#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"

namespace Quarn {

using RuntimePlatform = engine::RuntimePlatform;
inline const char* ToString(RuntimePlatform platform) {
  return engine::toString(platform);
}

class Host {
 public:
  static RuntimePlatform platform() { return engine::Application::platform(); }
  static bool isMobilePlatform() { return engine::Application::isMobile(); }
  static constexpr bool isEditor = engine::Application::kIsEditor;
  static const std::string& version() { return engine::Application::version(); }
  static const std::string& bundleIdentifier() { return engine::Application::bundleIdentifier(); }
  static bool developmentBuild() { return engine::Application::isDevelopmentBuild(); }
  static std::string persistentDataPath() { return engine::Folders::persistentData(); }
  static engine::Preferences& prefs() { return engine::Preferences::shared(); }
  // The text of a resource by name ("ProjectSettings"), or nothing when absent.
  static std::optional<std::string> loadResourceText(std::string_view name);
};

}  // namespace Quarn
