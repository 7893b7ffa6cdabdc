#pragma once
// The content of the last-page cross-promotion ad: the maker's most prominent other
// application, found through this application's developer account, refreshed from the store
// at most every 2 days and cached in "LastPageAdTargetInfo.json" (temporary cache folder).
//
//   LastPageAd::Install();   // the ads manager runs Init once, when it is created
//
// The chain: this application's record -> its developer page -> the first application there
// -> that application's record -> the content. Any step that fails logs why and falls back to
// the cached content; before anything was cached, the default content (store settings) stays.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quarn/ads/application_info.h"
#include "quarn/ads/mediation.h"

namespace Quarn {

using LastPageAdContent = Mediation::LastPageAdContent;

class LastPageAd {
 public:
  static constexpr const char* updateTimePref = "LastPageAdTaregetUpdaeTime";  // spelled so
  static constexpr const char* cacheFileName = "LastPageAdTargetInfo.json";
  static constexpr double refreshDays = 2;

  using ContentSink = std::function<void(const LastPageAdContent&)>;
  // Where the content goes (Install: the ads manager's mediation); without one it is only
  // logged.
  static void SetContentSink(ContentSink sink);

  static void Init();

  // The steps of the chain, public for the tests that drive them one by one.
  static void OnMostImportantAppLoaded(std::optional<std::string> appId);
  static void OnApplicationInfoLoaded(std::optional<ApplicationInfo> info);
  static bool TryInitFromCache();
  static LastPageAdContent DefaultContent(RuntimePlatform platform);
  // The store address the ad leads to; empty when the record lacks the id it needs.
  static std::string Destination(const ApplicationInfo& info, RuntimePlatform platform);

  static std::string CachePath();
  // The cache file's form: a JSON object of the five texts.
  static std::string ContentToJson(const LastPageAdContent& content);
  // Nothing, with `error` set, for text that is not such an object (a member that is not a
  // text, a destination that is not an http(s) address, an image that is not https).
  static std::optional<LastPageAdContent> ContentFromJson(std::string_view text,
                                                          std::string* error);
  // Makes the ads manager run Init at its creation and hand the content to its mediation
  // manager.
  static void Install();
  // The content handed on last in this run (tests, the diagnostics menu).
  static const std::optional<LastPageAdContent>& LastContent();
  static void Reset();
};

}  // namespace Quarn
