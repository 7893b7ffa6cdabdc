/*
 * Reads and writes store records as JSON and keeps the record of the running application.
 * GetCurrent looks in memory, then in the cache file, then in the bundled resources. UpdateCurrent
 * asks the store through a shared ApplicationInfoLoader, and a successful answer replaces the
 * record in memory and, outside the editor, the cache file that later runs read. The static
 * current and loader are shared by these paths; a set loader means a refresh is under way.
 */
#include "quarn/ads/application_info.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/platform/atomic_file.h"
#include "quarn/ads/store_requests.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/utils.h"

namespace Quarn {

// Empty until GetCurrent finds a record or a refresh brings one.
std::optional<ApplicationInfo> ApplicationInfo::current;
std::shared_ptr<ApplicationInfoLoader> ApplicationInfo::loader;

namespace {

using nlohmann::json;
// Limit on nesting handed to the JSON parser for records and lookup results alike.
constexpr size_t kMaxDepth = 256;

// A text member, or a number kept as its decimal text.
bool readText(const json& v, std::string& out) {
  // Returns false only for a value of the wrong kind, such as a list or true. A numeric trackId of
  // 12345 becomes the text "12345".
  if (v.is_string()) {
    out = v.get<std::string>();
    return true;
  }
  // Must be tested before the signed case: the library counts unsigned values as integers too, and
  // one above the int64 range would come out wrong there.
  if (v.is_number_unsigned()) {
    out = std::to_string(v.get<uint64_t>());
    return true;
  }
  if (v.is_number_integer()) {
    out = std::to_string(v.get<int64_t>());
    return true;
  }
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    // Whole values are written without a fraction or exponent: 1e3 becomes "1000". The bound lies
    // just under 2^53, so the cast stays in range and exact. Others, such as 2.5, go through the
    // stream.
    if (d == std::floor(d) && std::fabs(d) < 9.0e15) {
      out = std::to_string(static_cast<int64_t>(d));
    } else {
      std::ostringstream text;
      // Keeps the decimal point a point even if the program's global locale uses a comma.
      text.imbue(std::locale::classic());
      text << d;
      out = text.str();
    }
    return true;
  }
  return v.is_null();  // null: the default stays
}

// Missing members keep their defaults and unknown ones are ignored, but one member of the wrong
// kind rejects the whole record. The reason goes to error when the caller passed one.
std::optional<ApplicationInfo> fromJsonValue(const json& root, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::nullopt;
  };
  if (!root.is_object()) return fail("not a JSON object");
  ApplicationInfo info;
  // Pairs a JSON name with the field it fills. The names must match those in ToJson, or a cached
  // record would lose that field when read back.
  const std::pair<const char*, std::string ApplicationInfo::*> texts[] = {
      {"artworkUrl100", &ApplicationInfo::artworkUrl100},
      {"trackName", &ApplicationInfo::trackName},
      {"description", &ApplicationInfo::description},
      {"trackId", &ApplicationInfo::trackId},
      {"artistId", &ApplicationInfo::artistId},
      {"version", &ApplicationInfo::version},
      {"bundleId", &ApplicationInfo::bundleId},
  };
  for (const auto& [name, member] : texts)
    if (auto it = root.find(name); it != root.end() && !readText(*it, info.*member))
      return fail(std::string("member '") + name + "' should be a text or a number");
  if (auto it = root.find("ipadScreenshotUrls"); it != root.end() && !it->is_null()) {
    if (!it->is_array()) return fail("member 'ipadScreenshotUrls' should be a list of texts");
    for (const json& e : *it) {
      std::string url;
      if (!e.is_string()) return fail("member 'ipadScreenshotUrls' should be a list of texts");
      info.ipadScreenshotUrls.push_back(e.get<std::string>());
    }
  }
  if (auto it = root.find("updateDisabled"); it != root.end() && !it->is_null()) {
    if (!it->is_boolean()) return fail("member 'updateDisabled' should be true or false");
    info.updateDisabled = it->get<bool>();
  }
  return info;
}

// A missing file gives nothing, which is an ordinary case; a file that exists but cannot be read
// throws. An empty file gives an empty text, not nothing.
std::optional<std::string> readFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return text.str();
}

}  // namespace

std::string ApplicationInfo::imageURL() const {
  return ipadScreenshotUrls.empty() ? std::string() : ipadScreenshotUrls.front();
}

void ApplicationInfo::setImageURL(std::string url) {
  // Replaces the whole list, so earlier screenshots are dropped and imageURL returns this address.
  ipadScreenshotUrls = {std::move(url)};
}

std::optional<ApplicationInfo> ApplicationInfo::FromJson(std::string_view text,
                                                         std::string* error) {
  json root;
  std::string why;
  if (!engine::parseJsonText(text, root, why, kMaxDepth)) {
    if (error) *error = "not valid JSON (" + why + ")";
    return std::nullopt;
  }
  return fromJsonValue(root, error);
}

std::string ApplicationInfo::ToJson() const {
  nlohmann::ordered_json j;
  j["artworkUrl100"] = artworkUrl100;
  j["ipadScreenshotUrls"] = ipadScreenshotUrls;
  j["trackName"] = trackName;
  j["description"] = description;
  j["trackId"] = trackId;
  j["artistId"] = artistId;
  j["version"] = version;
  j["bundleId"] = bundleId;
  j["updateDisabled"] = updateDisabled;
  // Invalid UTF-8 from a page becomes U+FFFD instead of failing the write.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// A missing or null "results" is a success with no records. One bad record fails the whole lookup,
// and the message gives its place, for example "results[0]: not a JSON object".
std::optional<AppiOSLookup> AppiOSLookup::FromJson(std::string_view text, std::string* error) {
  json root;
  std::string why;
  if (!engine::parseJsonText(text, root, why, kMaxDepth)) {
    if (error) *error = "not valid JSON (" + why + ")";
    return std::nullopt;
  }
  if (!root.is_object()) {
    if (error) *error = "not a JSON object";
    return std::nullopt;
  }
  AppiOSLookup lookup;
  auto it = root.find("results");
  if (it == root.end() || it->is_null()) return lookup;
  if (!it->is_array()) {
    if (error) *error = "member 'results' should be a list";
    return std::nullopt;
  }
  for (size_t i = 0; i < it->size(); ++i) {
    std::string why2;
    auto info = fromJsonValue((*it)[i], &why2);
    if (!info) {
      if (error) *error = "results[" + std::to_string(i) + "]: " + why2;
      return std::nullopt;
    }
    lookup.results.push_back(std::move(*info));
  }
  return lookup;
}

// ---- the running application ----------------------------------------------------------------

std::string ApplicationInfo::CachePath() {
  return engine::Folders::temporaryCache() + "/" + fileName + ".json";
}

std::optional<ApplicationInfo> ApplicationInfo::GetCurrentFromResources(RuntimePlatform platform) {
  const char* name = platform == RuntimePlatform::Android        ? "AndroidAppStoreInfo"
                     : platform == RuntimePlatform::IPhonePlayer ? "iOSAppStoreInfo"
                                                                 : nullptr;
  // Platforms other than Android and iOS have no bundled record.
  if (!name) return std::nullopt;
  const auto text = Host::loadResourceText(name);
  if (!text || text->empty()) return std::nullopt;
  std::string why;
  auto info = FromJson(*text, &why);
  if (!info)
    CatchedException::Log("Read AppStore Info from Resources",
                          std::runtime_error(std::string("Resources/") + name + ".json: " + why));
  return info;
}

std::optional<ApplicationInfo> ApplicationInfo::GetCurrent() {
  // A record in memory ends the search, so the files are read only until one is found. If no
  // source has one, current stays empty and the next call searches again.
  if (current) return current;
  try {
    if (auto text = readFile(CachePath())) {
      std::string why;
      current = FromJson(*text, &why);
      // Caught just below: a damaged cache is logged and the bundled record is used instead.
      if (!current) throw std::runtime_error(CachePath() + ": " + why);
      return current;
    }
  } catch (const std::exception& e) {
    CatchedException::Log("Read AppStore Info from Cache", e);
  }
  current = GetCurrentFromResources(Host::platform());
  return current;
}

std::shared_ptr<engine::WebRequest> ApplicationInfo::UpdateCurrent(Result result, bool force) {
  const RuntimePlatform platform = Host::platform();
  // The waiting time applies only when no refresh is running and the caller does not force one.
  // The caller is then answered at once with the record already known.
  if (!force && !loader && !Utils::HasTimePassed(updateTimeStampPref, 2.0, true)) {
    if (result) result(GetCurrent());
    return nullptr;
  }
  // Later callers join the running request instead of starting a second one, forced or not.
  if (loader) {
    if (result) loader->onLoaded.push_back(std::move(result));
    return loader->operation;
  }
  const std::string& bundle = Host::bundleIdentifier();
  std::string url;
  if (platform == RuntimePlatform::Android)
    url = ApplicationInfoLoader::GetAndroidAppInfoURL(bundle, engine::DeviceLanguage::English);
  else if (platform == RuntimePlatform::IPhonePlayer)
    url = ApplicationInfoLoader::GetiOSAppInfoURL(bundle, engine::DeviceLanguage::English);
  if (url.empty()) {  // a desktop has no store
    if (result) result(GetCurrent());
    return nullptr;
  }
  loader = std::make_shared<ApplicationInfoLoader>(platform);
  ApplicationInfo base;
  base.bundleId = bundle;  // the Android page does not repeat it
  loader->info = base;
  // Added before the caller's listener, so that current already holds the new record when the
  // caller is answered.
  loader->onLoaded.push_back([](std::optional<ApplicationInfo> info) {
    if (info) {
      current = info;
      if (!Host::isEditor) {
        // Written only after a success, so a failed refresh does not start a new waiting time.
        Utils::SetCurrentTimeToPref(updateTimeStampPref);
        std::string why;
        if (!engine::writeFileAtomically(CachePath(), info->ToJson(), &why))
          CatchedException::Log("Save Curren Application info to cache",
                                std::runtime_error(CachePath() + ": " + why));
      }
    }
    // Done on failure as well. If the loader stayed set, later calls would join a finished request
    // and wait for an answer that does not come.
    loader.reset();
  });
  if (result) loader->onLoaded.push_back(std::move(result));
  auto keep = loader;  // the request may fail at once and end the refresh inside the call
  return keep->LoadAppInfo(url);
}

void ApplicationInfo::InstallStoreInfoSource() {
  ConstSettings::SetStoreInfoSource([]() -> std::optional<ConstSettings::StoreAppInfo> {
    // Looked up at each request, so a record that arrives after installation is used too.
    auto info = GetCurrent();
    if (!info) return std::nullopt;
    return ConstSettings::StoreAppInfo{info->bundleId, info->trackId};
  });
}

void ApplicationInfo::Reset() {
  // Clears memory only. The cache file and the time stamp remain, so the next GetCurrent can read
  // the record back.
  current.reset();
  loader.reset();
}

}  // namespace Quarn
