#pragma once
// An application's record in a platform store, and the running application's own record.
//
//   if (auto info = ApplicationInfo::GetCurrent()) use(info->accountId());
//
// The JSON form uses the member names of the iOS store's lookup result. The text members
// also accept JSON numbers (the lookup sends "trackId" and "artistId" as numbers), which are
// kept as their decimal text.
//
// The running application's record comes from, in this order: the record already known this
// run, the cache file "AppStoreInfo.json" in the temporary cache folder, the resource
// "AndroidAppStoreInfo" or "iOSAppStoreInfo" for the platform (nothing on a desktop).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/core/host.h"

namespace engine {
class WebRequest;
}

namespace Quarn {

class ApplicationInfoLoader;

struct ApplicationInfo {
  static constexpr const char* fileName = "AppStoreInfo";
  static constexpr const char* androidAccountIdPrefix = "store/apps/dev";
  static constexpr const char* updateTimeStampPref = "AppStoreInfoUpdateTime";

  std::string artworkUrl100;
  std::vector<std::string> ipadScreenshotUrls;
  std::string trackName;
  std::string description;
  std::string trackId;
  std::string artistId;
  std::string version;
  std::string bundleId;
  bool updateDisabled = false;

  const std::string& name() const { return trackName; }
  const std::string& iconURL() const { return artworkUrl100; }
  const std::string& accountId() const { return artistId; }
  // The first screenshot, the ad image; empty when there is none.
  std::string imageURL() const;
  // Replaces the screenshots with this one address.
  void setImageURL(std::string url);

  // The record in `text`, or nothing with `error` naming what is wrong (not JSON, not an
  // object, a member of the wrong kind). Missing members keep their defaults.
  static std::optional<ApplicationInfo> FromJson(std::string_view text, std::string* error);
  std::string ToJson() const;
  bool operator==(const ApplicationInfo&) const = default;

  // ---- the running application ----
  using Result = std::function<void(std::optional<ApplicationInfo>)>;
  static std::optional<ApplicationInfo> current;         // once known
  static std::shared_ptr<ApplicationInfoLoader> loader;  // the refresh under way, if any

  static std::optional<ApplicationInfo> GetCurrent();
  // The record shipped for `platform`; nothing for a desktop, an empty or missing resource,
  // or one that cannot be read (reported with the context "Read AppStore Info from
  // Resources").
  static std::optional<ApplicationInfo> GetCurrentFromResources(RuntimePlatform platform);
  // Refreshes the running application's record from the store, at most every 2 days unless
  // `force`. Returns the request under way, or null when `result` was answered at once.
  static std::shared_ptr<engine::WebRequest> UpdateCurrent(Result result, bool force = false);
  // "<temporary cache>/AppStoreInfo.json".
  static std::string CachePath();

  // Lets the framework settings read this application's store id (the iOS alias) from
  // GetCurrent().
  static void InstallStoreInfoSource();
  // Forgets the known record and any refresh (tests).
  static void Reset();
};

// The iOS store's lookup result.
struct AppiOSLookup {
  std::vector<ApplicationInfo> results;
  // Nothing with `error` set when the text is not a lookup result; a missing "results" is an
  // empty list.
  static std::optional<AppiOSLookup> FromJson(std::string_view text, std::string* error);
};

}  // namespace Quarn
