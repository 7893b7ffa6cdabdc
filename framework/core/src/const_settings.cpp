/*
 * Derives the program's version number, store links and icon cache paths from the host data and
 * StoreSettings. Links are built in stages: GetApplicationAlias finds the store identifier,
 * GetMarketURL makes the plain link and GetUTMLink adds campaign parameters. An empty string means
 * no link and passes through the later stages. On iOS the alias depends on a store info source,
 * which has to be set beforehand.
 */
#include "quarn/core/const_settings.h"

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/store_settings.h"

namespace Quarn {

namespace {
ConstSettings::StoreInfoSource& storeInfoSource() {
  static ConstSettings::StoreInfoSource source;
  return source;
}

bool safeFileNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}
}  // namespace

std::string ConstSettings::quarnDataURL() {
  return StoreSettings::Get().quarn_data_url;
}
std::string ConstSettings::quarnDataAlternativeURL() {
  return StoreSettings::Get().quarn_data_alternative_url;
}
std::string ConstSettings::quarnDataFolderURL() {
  return StoreSettings::Get().quarn_data_folder_url();
}
std::string ConstSettings::appleStoreUrl() {
  return StoreSettings::Get().ios_store_url + "/us/app/id";
}

uint32_t ConstSettings::GetVersionNumber() {
  return GetVersionNumber(Host::version());
}

// Joins the digits and skips everything else, so "1.2.3" gives 123 and "1.10" gives 110. Text
// without digits, or a number too large for 32 bits, gives 1.
uint32_t ConstSettings::GetVersionNumber(std::string_view version_str) {
  uint64_t value = 0;
  bool anyDigit = false;
  for (char c : version_str) {
    if (c < '0' || c > '9') continue;
    anyDigit = true;
    value = value * 10 + uint64_t(c - '0');
    // Checking after each digit keeps the 64-bit value small enough that the next multiplication
    // cannot overflow.
    if (value > 4294967295ull) return 1;
  }
  return anyDigit ? static_cast<uint32_t>(value) : 1;
}

std::string ConstSettings::GetApplicationAlias() {
  return GetApplicationAlias(Host::platform());
}

// Elsewhere the alias is the bundle identifier, but on iOS it is the track id from the store info.
// That is accepted only when the info names this same bundle; otherwise the result is empty.
std::string ConstSettings::GetApplicationAlias(RuntimePlatform platform) {
  const std::string& bundle = Host::bundleIdentifier();
  if (platform != RuntimePlatform::IPhonePlayer) return bundle;
  if (!storeInfoSource()) return {};
  auto info = storeInfoSource()();
  if (info && info->bundleId == bundle && !info->trackId.empty()) return info->trackId;
  return {};
}

std::string ConstSettings::GetMarketURL(std::string_view app_alias) {
  // This runs before the platform is looked at, so a too short alias is logged on desktop as well.
  if (app_alias.size() < 2) {
    engine::Log::error("ConstSettings: GetMarketURL( app_alias ) is empty");
    return {};
  }
  switch (Host::platform()) {
    case RuntimePlatform::DesktopPlayer:
      return {};
    case RuntimePlatform::IPhonePlayer:
      return appleStoreUrl() + std::string(app_alias);
    case RuntimePlatform::Android:
      break;
  }
  return "market://details?id=" + std::string(app_alias);
}

std::string ConstSettings::GetUTMLink(std::string_view app_alias, std::string_view utm_source,
                                      std::string_view utm_medium, std::string_view utm_campaign,
                                      std::string_view bundleName) {
  // On iOS this link only serves as the validity check and as the result when there is no source;
  // the campaign link is built anew below.
  std::string market = GetMarketURL(app_alias);
  if (market.empty() || utm_source.empty()) return market;
  const std::string alias(app_alias);
  switch (Host::platform()) {
    case RuntimePlatform::IPhonePlayer: {
      const StoreSettings& store = StoreSettings::Get();
      std::string link = store.dynamic_link_prefix + alias + store.dynamic_link_suffix +
                         "/?link=" + store.ios_store_url + "/app/apple-store/id" + alias;
      if (!bundleName.empty()) link += "&ibi=" + std::string(bundleName) + "&isi=" + alias;
      link += "&utm_source=" + std::string(utm_source);
      if (!utm_medium.empty()) link += "&utm_medium=" + std::string(utm_medium);
      if (!utm_campaign.empty()) link += "&utm_campaign=" + std::string(utm_campaign);
      return link + "&efr=1";
    }
    case RuntimePlatform::Android: {
      // The campaign fields travel inside the single referrer parameter, so their "=" and "&" are
      // written as %3D and %26. Source "news" with medium "banner" gives
      // "&referrer=utm_source%3Dnews%26utm_medium%3Dbanner". The arguments are inserted as they
      // are and must already be URL encoded.
      market += "&referrer=utm_source%3D" + std::string(utm_source);
      if (!utm_medium.empty()) market += "%26utm_medium%3D" + std::string(utm_medium);
      if (!utm_campaign.empty()) market += "%26utm_campaign%3D" + std::string(utm_campaign);
      return market;
    }
    case RuntimePlatform::DesktopPlayer:
      break;
  }
  return market;
}

std::string ConstSettings::GetApplicationMarketURL() {
  const std::string alias = GetApplicationAlias();
  return GetUTMLink(alias, "OpenSelf", "quarn_referral", {}, alias);
}

// Creates the cache folder when needed and returns the path even if no icon is stored there yet.
// An empty alias gives nothing without a log entry, while an unusable one is logged.
std::optional<std::string> ConstSettings::GetStorageIconPath(std::string_view alias) {
  if (alias.empty()) return std::nullopt;
  // Only the part before the first slash counts: "1234/extra" is stored as "1234.png".
  const std::string_view name = alias.substr(0, alias.find('/'));
  // The name becomes a file name inside the cache folder: nothing that could leave it.
  bool onlyDots = true;
  for (char c : name) {
    if (!safeFileNameChar(c)) {
      engine::Log::error("ConstSettings: GetStorageIconPath: the alias '" + std::string(alias) +
                         "' holds characters not allowed in an icon file name");
      return std::nullopt;
    }
    onlyDots = onlyDots && c == '.';
  }
  // Catches an alias that starts with a slash, and names such as "." and "..", which pass the
  // character test.
  if (name.empty() || onlyDots) {
    engine::Log::error("ConstSettings: GetStorageIconPath: the alias '" + std::string(alias) +
                       "' gives no icon file name");
    return std::nullopt;
  }
  const std::string folder = Host::persistentDataPath() + "/" + std::string(cacheIconsFolder) + "/";
  try {
    std::filesystem::create_directories(folder);
  } catch (const std::exception& e) {
    CatchedException::Log("Create storage icon", e);
    return std::nullopt;
  }
  return folder + std::string(name) + ".png";
}

// The source is called again for each iOS alias request, with no caching here; an empty function
// makes that alias empty.
void ConstSettings::SetStoreInfoSource(StoreInfoSource source) {
  storeInfoSource() = std::move(source);
}

}  // namespace Quarn
