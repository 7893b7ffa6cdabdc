/*
 * Applies the start-up options to the process-wide application and folder settings, then adds the
 * preferences and web systems to the engine for as long as this object lives. The folder settings
 * come before the systems, so that those start with the final paths.
 */
#include "engine/platform/platform.h"

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/folders.h"

namespace engine {

Platform::Platform(Engine& engine, const PlatformOptions& options) : engine_(engine) {
  if (auto platform = parseDevice(options.device)) {
    Application::setPlatform(*platform);
  } else {
    Log::error("Platform: unknown device '" + options.device +
               "' (use desktop, android or ios); running as a desktop player");
    Application::setPlatform(RuntimePlatform::DesktopPlayer);
  }
  Application::setInternetReachability(options.offline ? NetworkReachability::NotReachable
                                                       : NetworkReachability::ViaLocalAreaNetwork);
  Application::setHeadless(options.headless);
  if (!options.dataDir.empty() && options.dataDir != Folders::dataDir()) {
    // Preferences opened under another folder belong to that folder.
    if (Preferences::sharedOpen()) Preferences::shared().save();
    // The order matters: shared() takes its path from Folders when it opens, so the old store is
    // saved and closed before the folder changes.
    Preferences::closeShared();
    Folders::setDataDir(options.dataDir);
  }
  if (!options.assetsDir.empty()) Folders::setAssetsDir(options.assetsDir);
  engine_.addSystem(&preferences_);
  engine_.addSystem(&web_);
}

Platform::~Platform() {
  // The engine was given the addresses of these members, so they are removed before they are
  // destroyed, in reverse order of adding.
  engine_.removeSystem(&web_);
  engine_.removeSystem(&preferences_);
  // web_ cancels and joins its worker in its own destructor.
}

}  // namespace engine
