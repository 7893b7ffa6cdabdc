#pragma once
// Facts about the running application and the device it runs on.
//
// The desktop build reports itself as a desktop player. `--device android|ios` makes the same
// binary behave as that phone would: platform identity, screen shape and safe area, `isMobile`.
// Tests pick the platform per case with setPlatform() and undo everything with reset().
// Main thread only, except where a member says otherwise.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/action.h"
#include "engine/input/input.h"
#include "engine/platform/device_language.h"
#include "engine/platform/screen.h"

namespace engine {

enum class RuntimePlatform { DesktopPlayer, Android, IPhonePlayer };

const char* toString(RuntimePlatform platform);
// "desktop", "android" or "ios" (the --device values); nothing for anything else.
std::optional<RuntimePlatform> parseDevice(std::string_view name);

enum class NetworkReachability { NotReachable, ViaCarrierData, ViaLocalAreaNetwork };

// The shape of an emulated device.
struct DeviceProfile {
  RuntimePlatform platform = RuntimePlatform::DesktopPlayer;
  std::string model;          // device model string reported by SystemInfo
  int width = 0, height = 0;  // pixels
  float dpi = 96;
  float scale = 1;  // pixels per logical point: a window shows the screen at width / scale
  ScreenRect safeArea;
  Autorotation autorotation;  // what the application allows on that device
};
const DeviceProfile& deviceProfile(RuntimePlatform platform);

class Application {
 public:
  // The editor flag: this code never runs inside an editor.
  static constexpr bool kIsEditor = false;
  static constexpr bool isEditor() { return kIsEditor; }

  // ---- identity ----
  static RuntimePlatform platform();
  // Sets the identity and applies the device's screen shape and safe area.
  static void setPlatform(RuntimePlatform platform);
  static bool isMobile();  // Android or iOS
  static const std::string& version();
  static void setVersion(std::string version);
  static const std::string& bundleIdentifier();
  static void setBundleIdentifier(std::string id);
  static bool isDevelopmentBuild();  // true in builds without NDEBUG unless set
  static void setDevelopmentBuild(bool development);
  // The key a phone's back button arrives as.
  static constexpr Key backKey() { return Key::Escape; }

  // The user's language: the one set here, else the environment's locale (LC_ALL, then
  // LC_MESSAGES, then LANG), as the desktop's own programs choose it.
  static DeviceLanguage deviceLanguage();
  static void setDeviceLanguage(
      std::optional<DeviceLanguage> language);  // nothing: from the locale

  // ---- network ----
  // Safe from any thread.
  static NetworkReachability internetReachability();
  static void setInternetReachability(NetworkReachability reachability);

  // ---- opening links ----
  // Opens http, https and mailto links with the desktop's handler (started directly, without
  // a shell, the URL as its only argument). Anything else is refused with an error line.
  // Headless runs only log the URL. Returns whether the URL was accepted.
  static bool openURL(const std::string& url);
  // Replaces what happens to an accepted URL (tests, a window layer); empty restores it.
  static void setUrlOpener(std::function<void(const std::string&)> opener);
  static void setHeadless(bool headless);
  static bool isAllowedURL(std::string_view url);

  // ---- device ----
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSleepSetting = -2;
  static int sleepTimeout();  // seconds, or one of the two constants above
  static void setSleepTimeout(int seconds);

  // ---- quality levels ----
  static const std::vector<std::string>& qualityNames();
  static void setQualityNames(std::vector<std::string> names);  // at least one
  static int qualityLevel();
  // Out-of-range indices are clamped with a warning. `applyExpensiveChanges` is passed on
  // to listeners (a renderer may skip rebuilding its buffers when it is false).
  static void setQualityLevel(int index, bool applyExpensiveChanges = true);
  static Event<int, bool>& qualityChanged();  // (new index, applyExpensiveChanges)

  // ---- clipboard ----
  // In-memory until the window installs the system clipboard through setClipboardHooks.
  static std::string clipboard();
  static void setClipboard(const std::string& text);
  static void setClipboardHooks(std::function<std::string()> get,
                                std::function<void(const std::string&)> set);

  // Everything back to a desktop player with defaults: for tests.
  static void reset();
};

}  // namespace engine
