#pragma once
// The framework's constants: its version, the store links with tracking parameters and the
// cache path of promotional icons. The addresses themselves are store settings
// (quarn/core/store_settings.h). Also the player side of the editor bridge.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/core/host.h"

namespace Quarn {

class ConstSettings {
 public:
  static constexpr std::string_view version = "7.9.9";
  static constexpr std::string_view cacheIconsFolder = "QuarnPromo";
  // The maker's data endpoints and the iOS store's app-page prefix, from the store settings
  // (StoreSettings.json).
  static std::string quarnDataURL();
  static std::string quarnDataAlternativeURL();
  static std::string quarnDataFolderURL();
  // The iOS store's app pages: the numeric store id follows.
  static std::string appleStoreUrl();

  // The application's version number.
  static uint32_t GetVersionNumber();
  // All decimal digits of the text joined ("1.2.3" gives 123); 1 for an empty text, a text
  // without digits, or digits beyond 4294967295.
  static uint32_t GetVersionNumber(std::string_view version_str);

  static std::string GetApplicationAlias();
  // The bundle identifier; on iOS the numeric store id of the cached store information when
  // it belongs to this application, else the empty text.
  static std::string GetApplicationAlias(RuntimePlatform platform);

  static std::string GetMarketURL(std::string_view app_alias);
  static std::string GetUTMLink(std::string_view app_alias, std::string_view utm_source,
                                std::string_view utm_medium, std::string_view utm_campaign,
                                std::string_view bundleName);
  // This application's own store page, tagged as a self-referral.
  static std::string GetApplicationMarketURL();
  // "<persistent data>/QuarnPromo/<alias up to its first '/'>.png", creating the folder.
  // Nothing for an empty alias, an alias with characters outside letters, digits, '.', '-'
  // and '_' (or only dots), or when the folder cannot be created.
  static std::optional<std::string> GetStorageIconPath(std::string_view alias);

  // The cached store information of this application (written by the store-info service).
  struct StoreAppInfo {
    std::string bundleId;
    std::string trackId;
  };
  using StoreInfoSource = std::function<std::optional<StoreAppInfo>()>;
  static void SetStoreInfoSource(StoreInfoSource source);
};

// What shared code may ask about the editor; in the player every answer is the player's.
class EditorBridge {
 public:
  static constexpr bool isEditor = false;
  static constexpr bool isPlaying = true;
  static bool GetBoolEditorPrefs(std::string_view /*key*/, bool defValue) { return defValue; }
  // False: the caller runs the action or routine itself.
  template <class A>
  static bool DelayCallIfNotPlaying(A&& /*action*/) {
    return false;
  }
  template <class R>
  static bool StartRoutineIfNotPlaying(R&& /*routine*/) {
    return false;
  }
  static bool DisplayDialog(std::string_view, std::string_view, std::string_view,
                            std::string_view) {
    return false;
  }
  static RuntimePlatform GetTargetPlatform() { return Host::platform(); }
  static std::string GetApplicationBundle(RuntimePlatform /*platform*/) {
    return Host::bundleIdentifier();
  }
};

}  // namespace Quarn
