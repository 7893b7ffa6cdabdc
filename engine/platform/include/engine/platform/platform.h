#pragma once
// Starting the platform services for one engine: the command-line choices (device, offline,
// data folder) applied, and the systems that save preferences at quit and deliver web
// requests registered. Create it right after the engine and let it go before the engine.
//
//   engine::Engine eng;
//   engine::PlatformOptions options;
//   options.device = "android";
//   engine::Platform platform(eng, options);

#include <string>

#include "engine/core/engine.h"
#include "engine/platform/preferences.h"
#include "engine/platform/web_request.h"

namespace engine {

struct PlatformOptions {
  std::string device = "desktop";  // desktop | android | ios
  bool offline = false;            // internet reported as not reachable
  std::string dataDir;             // empty: the XDG folders
  std::string assetsDir;           // empty: "assets" in the working folder
  bool headless = false;           // links are logged instead of opened
};

class Platform {
 public:
  Platform(Engine& engine, const PlatformOptions& options);
  ~Platform();  // cancels web requests still running, unregisters the systems
  Platform(const Platform&) = delete;
  Platform& operator=(const Platform&) = delete;

  WebClient& web() { return web_; }

 private:
  Engine& engine_;
  PreferencesSystem preferences_;
  WebClient web_;
};

}  // namespace engine
