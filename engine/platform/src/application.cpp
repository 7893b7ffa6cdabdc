/*
 * Keeps the application-wide settings and answers questions about them: emulated device, identity,
 * language, reachability, sleep time-out, quality level and clipboard. The Application methods
 * here share one AppState, reached through state(), so a setter's effect is seen by every later
 * reader in the process. Choosing a platform also copies that device's profile into Screen, and
 * reset() puts both back to their defaults. Opening a link first passes isAllowedURL, then goes to
 * an installed opener, the log or the desktop's handler, in that order of preference.
 */
#include "engine/platform/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "browser.h"
#include "engine/core/log.h"

#ifndef PETSHOP_VERSION
// Used when the build does not define a version; reset() returns to the same value.
#define PETSHOP_VERSION "0.0.0"
#endif

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so that the link
// handler inherits the display and session variables it needs.
extern char** environ;

namespace engine {

namespace {

#ifdef NDEBUG
constexpr bool kDevelopmentDefault = false;
#else
constexpr bool kDevelopmentDefault = true;
#endif

const std::vector<std::string> kDefaultQualityNames = {"Very Low", "Low",       "Medium",
                                                       "High",     "Very High", "Ultra"};
// An index into the default names: 3 is "High".
constexpr int kDefaultQuality = 3;

// Apart from the atomic reachability, these fields have no locking of their own, so threads must
// not change and read them at the same time.
struct AppState {
  RuntimePlatform platform = RuntimePlatform::DesktopPlayer;
  std::string version = PETSHOP_VERSION;
  std::string bundle = "com.petshop.game";
  bool development = kDevelopmentDefault;
  // Atomic because WebClient::fetch applies the offline rule on whichever thread calls it, while
  // another thread may be changing the value.
  std::atomic<NetworkReachability> reachability{NetworkReachability::ViaLocalAreaNetwork};
  // When set, it receives accepted links even in a headless run.
  std::function<void(const std::string&)> opener;
  bool headless = false;
  int sleepTimeout = Application::kSystemSleepSetting;
  std::vector<std::string> qualityNames = kDefaultQualityNames;
  int quality = kDefaultQuality;
  Event<int, bool> qualityChanged;
  // Empty means that the locale variables of the environment decide.
  std::optional<DeviceLanguage> language;
  std::string clipboard;
  std::function<std::string()> clipboardGet;
  std::function<void(const std::string&)> clipboardSet;
};

// Built on the first call and kept until the process ends, so references handed out by the getters
// stay bound to the same fields.
AppState& state() {
  static AppState s;
  return s;
}

// Starts the desktop's URL handler directly (no shell), the URL as its one argument, and
// reaps it in the background so no zombie is left behind.
void launchDesktopHandler(const std::string& url) {
#ifdef __EMSCRIPTEN__
  browser::openUrl(url);
#else
  std::string program = "xdg-open";
  // The array must end with a null pointer. The const_cast only satisfies the parameter type, as
  // the spawned program gets its own copy of the arguments.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // Searches PATH for the program. The error number is the return value, so strerror takes rc and
  // not errno.
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Log::warning("Open URL: cannot start " + program + " (" + std::strerror(rc) + ") for " + url);
    return;
  }
  // Waiting for the handler here would stall the caller for as long as it runs. The thread
  // captures pid by value because it outlives this function.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
#endif
}

}  // namespace

// ---- names ----------------------------------------------------------------------------------

const char* toString(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::DesktopPlayer:
      return "DesktopPlayer";
    case RuntimePlatform::Android:
      return "Android";
    case RuntimePlatform::IPhonePlayer:
      return "IPhonePlayer";
  }
  // Reached only by a value outside the enumeration.
  return "?";
}

// The match is exact and case-sensitive: "android" is accepted, while "Android" gives nullopt and
// leaves the decision to the caller.
std::optional<RuntimePlatform> parseDevice(std::string_view name) {
  if (name == "desktop") return RuntimePlatform::DesktopPlayer;
  if (name == "android") return RuntimePlatform::Android;
  if (name == "ios") return RuntimePlatform::IPhonePlayer;
  return std::nullopt;
}

const DeviceProfile& deviceProfile(RuntimePlatform platform) {
  // Typical shapes: a 19.5:9 phone of 390 x 844 points at three pixels per point, with a
  // camera hole in the status bar and a gesture bar (android), or a notch and a home
  // indicator (ios). The desktop window has no insets and may take any orientation; the game
  // is made for upright phones, so a phone turns only to portrait.
  constexpr Autorotation kUpright{true, false, false, false};
  static const DeviceProfile desktop{
      RuntimePlatform::DesktopPlayer, "", 1280, 720, 96, 1, {0, 0, 1280, 720}, Autorotation{}};
  // The safe area is measured from the bottom-left corner: it starts 72 pixels up and is 2532 - 72
  // - 144 = 2316 high, so it ends at 2388 and leaves 144 pixels at the top.
  static const DeviceProfile android{RuntimePlatform::Android,
                                     "Emulated Android phone",
                                     1170,
                                     2532,
                                     460,
                                     3,
                                     {0, 72, 1170, 2532 - 72 - 144},
                                     kUpright};
  static const DeviceProfile ios{RuntimePlatform::IPhonePlayer,
                                 "Emulated iOS phone",
                                 1170,
                                 2532,
                                 460,
                                 3,
                                 {0, 102, 1170, 2532 - 102 - 141},
                                 kUpright};
  switch (platform) {
    case RuntimePlatform::Android:
      return android;
    case RuntimePlatform::IPhonePlayer:
      return ios;
    case RuntimePlatform::DesktopPlayer:
      break;
  }
  // Also the answer for a value outside the enumeration, so the returned reference is valid for
  // any input.
  return desktop;
}

// ---- identity -------------------------------------------------------------------------------

RuntimePlatform Application::platform() {
  return state().platform;
}

void Application::setPlatform(RuntimePlatform platform) {
  // Stored before Screen is touched: the calls below can raise Screen::changed(), and a listener
  // asking for platform() then gets the new one.
  state().platform = platform;
  const DeviceProfile& d = deviceProfile(platform);
  Screen::setSize(d.width, d.height);
  Screen::setDpi(d.dpi);
  // Must follow setSize, which resets the safe area to the whole screen and would discard the
  // insets.
  Screen::setSafeArea(d.safeArea);
  Screen::setAutorotation(d.autorotation);
}

bool Application::isMobile() {
  return state().platform == RuntimePlatform::Android ||
         state().platform == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::version() {
  return state().version;
}
void Application::setVersion(std::string version) {
  state().version = std::move(version);
}
const std::string& Application::bundleIdentifier() {
  return state().bundle;
}
void Application::setBundleIdentifier(std::string id) {
  state().bundle = std::move(id);
}
bool Application::isDevelopmentBuild() {
  return state().development;
}
void Application::setDevelopmentBuild(bool development) {
  state().development = development;
}

DeviceLanguage Application::deviceLanguage() {
  // An explicit choice wins over the environment until it is cleared with nullopt.
  if (state().language) return *state().language;
  // This is the POSIX order of precedence. The first variable that is set and not empty decides
  // alone: with LC_ALL empty and LANG "de_DE.UTF-8", LANG is used if LC_MESSAGES is unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return deviceLanguageFromLocale(value);
  }
  return DeviceLanguage::Unknown;
}

void Application::setDeviceLanguage(std::optional<DeviceLanguage> language) {
  state().language = language;
}

// ---- network --------------------------------------------------------------------------------

NetworkReachability Application::internetReachability() {
  return state().reachability.load();
}

void Application::setInternetReachability(NetworkReachability r) {
  state().reachability = r;
}

// ---- opening links --------------------------------------------------------------------------

bool Application::isAllowedURL(std::string_view url) {
  if (url.empty() || url.size() > 8192) return false;
  // No spaces or control characters: they have no place in a URL and could forge log lines.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  // The scheme ends at the first colon, so a later one, as before a port, stays in the rest. A
  // leading colon means an empty scheme and is refused.
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme(url.substr(0, colon));
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  const std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https")
    return rest.size() > 2 && rest.substr(0, 2) == "//" && rest[2] != '/';
  if (scheme == "mailto") return !rest.empty();
  return false;
}

bool Application::openURL(const std::string& url) {
  if (!isAllowedURL(url)) {
    // Refused text can hold anything, so the log gets at most 200 bytes, with control characters
    // such as line breaks turned into '?'.
    std::string shown = url.substr(0, 200);
    for (char& c : shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    Log::error("Open URL refused: '" + shown +
               "' (only http, https and mailto links without spaces are opened)");
    return false;
  }
  AppState& s = state();
  if (s.opener) {
    s.opener(url);
  } else if (s.headless) {
    Log::info("Open URL: " + url);
  } else {
    launchDesktopHandler(url);
  }
  // True means that the link was accepted and passed on, not that a page was shown.
  return true;
}

void Application::setUrlOpener(std::function<void(const std::string&)> opener) {
  state().opener = std::move(opener);
}

void Application::setHeadless(bool headless) {
  state().headless = headless;
}

// ---- device ---------------------------------------------------------------------------------

int Application::sleepTimeout() {
  return state().sleepTimeout;
}

void Application::setSleepTimeout(int seconds) {
  // The two named constants are the only negative values accepted; zero and above are taken as
  // seconds.
  if (seconds < 0 && seconds != kNeverSleep && seconds != kSystemSleepSetting) {
    Log::warning("Application: sleep time-out " + std::to_string(seconds) +
                 " is not valid; keeping " + std::to_string(state().sleepTimeout));
    return;
  }
  state().sleepTimeout = seconds;
}

// ---- quality levels -------------------------------------------------------------------------

const std::vector<std::string>& Application::qualityNames() {
  return state().qualityNames;
}

void Application::setQualityNames(std::vector<std::string> names) {
  // The list must never be empty: setQualityLevel clamps to 0..size - 1, which would be no valid
  // range for an empty list.
  if (names.empty()) {
    Log::warning("Application: a list of quality levels needs at least one name; ignored");
    return;
  }
  AppState& s = state();
  s.qualityNames = std::move(names);
  // Keeps the level inside a shorter list: level 3 with two names becomes 1. qualityChanged is not
  // raised for this.
  s.quality = std::min(s.quality, int(s.qualityNames.size()) - 1);
}

int Application::qualityLevel() {
  return state().quality;
}

void Application::setQualityLevel(int index, bool applyExpensiveChanges) {
  AppState& s = state();
  const int last = int(s.qualityNames.size()) - 1;
  if (index < 0 || index > last) {
    Log::warning("Application: quality level " + std::to_string(index) + " is outside 0.." +
                 std::to_string(last) + "; clamped");
    index = std::clamp(index, 0, last);
  }
  // Compared after clamping, so asking for 9 while already at the top level 5 logs the warning but
  // raises no event.
  if (index == s.quality) return;
  // Stored before the event, so listeners calling qualityLevel() read the new level.
  s.quality = index;
  s.qualityChanged.invoke(index, applyExpensiveChanges);
}

Event<int, bool>& Application::qualityChanged() {
  return state().qualityChanged;
}

// ---- clipboard ------------------------------------------------------------------------------

std::string Application::clipboard() {
  AppState& s = state();
  return s.clipboardGet ? s.clipboardGet() : s.clipboard;
}

void Application::setClipboard(const std::string& text) {
  AppState& s = state();
  // With a set hook, the internal copy is left untouched, so reading the text back relies on a
  // matching get hook.
  if (s.clipboardSet)
    s.clipboardSet(text);
  else
    s.clipboard = text;
}

void Application::setClipboardHooks(std::function<std::string()> get,
                                    std::function<void(const std::string&)> set) {
  // Both hooks are replaced together; passing two empty functions returns to the internal text.
  state().clipboardGet = std::move(get);
  state().clipboardSet = std::move(set);
}

// ---- tests ----------------------------------------------------------------------------------

void Application::reset() {
  // Fields are restored one by one because the atomic member makes AppState unassignable. A field
  // added to AppState needs its own line here, or its value carries over from one test to the
  // next.
  AppState& s = state();
  s.platform = RuntimePlatform::DesktopPlayer;
  s.version = PETSHOP_VERSION;
  s.bundle = "com.petshop.game";
  s.development = kDevelopmentDefault;
  s.reachability = NetworkReachability::ViaLocalAreaNetwork;
  s.opener = nullptr;
  s.headless = false;
  s.sleepTimeout = kSystemSleepSetting;
  s.qualityNames = kDefaultQualityNames;
  s.quality = kDefaultQuality;
  s.qualityChanged.clear();
  s.language.reset();
  s.clipboard.clear();
  s.clipboardGet = nullptr;
  s.clipboardSet = nullptr;
  Screen::reset();
}

}  // namespace engine
