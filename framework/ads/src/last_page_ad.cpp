/*
 * Chooses the content of the last page ad and passes it to a sink. A recent cache file ends the
 * work at once; otherwise default content goes out first and a chain of store lookups follows:
 * this application, the account's most important application, then that application's details. The
 * result is handed on and written to the cache for later runs. A lookup that fails after the
 * account step falls back to the cache, and without a usable cache the default content stays. The
 * sink and the last content are shared by the whole process, so the sink must be set before the
 * chain starts.
 */
#include "quarn/ads/last_page_ad.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/platform/atomic_file.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/ads/store_pages.h"
#include "quarn/ads/store_requests.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/store_settings.h"
#include "quarn/core/utils.h"

namespace Quarn {

namespace {

struct State {
  LastPageAd::ContentSink sink;
  std::optional<LastPageAdContent> last;
};
State& state() {
  static State s;
  return s;
}

void warn(std::string_view message) {
  QuarnDebugExtensions::Warning(QuarnDebug::ADS, message);
}

void handOn(const LastPageAdContent& content) {
  // Recorded before the sink runs, so LastContent is already up to date inside the sink and also
  // holds the content when no sink is set.
  state().last = content;
  if (state().sink)
    state().sink(content);
  else
    QuarnDebugExtensions::Log(QuarnDebug::ADS, "Last Page Ad content: " + content.headline +
                                                   " -> " + content.destinationURL);
}

// A chain step that throws falls back to the cache like any other failed step.
template <class F>
void guardedStep(const char* context, F&& step) {
  try {
    step();
  } catch (...) {
    CatchedException::Log(context, std::current_exception());
    LastPageAd::TryInitFromCache();
  }
}

bool isWebAddress(std::string_view url) {
  return StorePages::IsHttpsAddress(url) ||
         (url.substr(0, 7) == "http://" &&
          StorePages::IsHttpsAddress("https://" + std::string(url.substr(7))));
}

}  // namespace

// ---- content ------------------------------------------------------------------------------

std::string LastPageAd::ContentToJson(const LastPageAdContent& c) {
  nlohmann::ordered_json j;
  j["headline"] = c.headline;
  j["adText"] = c.adText;
  j["destinationURL"] = c.destinationURL;
  j["imageURL"] = c.imageURL;
  j["iconURL"] = c.iconURL;
  // With the replace handler, bytes that are not valid UTF-8 become a replacement character; the
  // default handler would throw and the content could not be saved.
  return j.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

// Absent and null members stay empty and unknown ones are ignored, but one member of the wrong
// type or with a bad address rejects the whole text. The reason goes to error if the caller passed
// one.
std::optional<LastPageAdContent> LastPageAd::ContentFromJson(std::string_view text,
                                                             std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  nlohmann::json root;
  std::string why;
  if (!engine::parseJsonText(text, root, why, 256)) return fail("not valid JSON (" + why + ")");
  if (!root.is_object()) return fail("not a JSON object");
  LastPageAdContent c;
  const std::pair<const char*, std::string LastPageAdContent::*> members[] = {
      {"headline", &LastPageAdContent::headline},
      {"adText", &LastPageAdContent::adText},
      {"destinationURL", &LastPageAdContent::destinationURL},
      {"imageURL", &LastPageAdContent::imageURL},
      {"iconURL", &LastPageAdContent::iconURL}};
  for (const auto& [name, member] : members) {
    auto it = root.find(name);
    if (it == root.end() || it->is_null()) continue;
    if (!it->is_string()) return fail(std::string("member '") + name + "' should be a text");
    c.*member = it->get<std::string>();
  }
  // An empty destination is accepted here; TryInitFromCache is the one that declines to use such
  // content.
  if (!c.destinationURL.empty() && !isWebAddress(c.destinationURL))
    return fail("member 'destinationURL' should be an http or https address");
  for (auto [name, url] : {std::pair{"imageURL", &c.imageURL}, std::pair{"iconURL", &c.iconURL}})
    if (!url->empty() && !StorePages::IsHttpsAddress(*url))
      return fail(std::string("member '") + name + "' should be an https address");
  return c;
}

// ---- the chain ----------------------------------------------------------------------------

void LastPageAd::Install() {
  // Only registers the two hooks. The chain itself starts when the ads manager calls the first
  // one.
  AdsManager::SetLastPageAdInit([] { Init(); });
  SetContentSink([](const LastPageAdContent& content) {
    if (const auto& manager = AdsManager::current())
      manager->SetLastPageAdContent(content);
    else
      QuarnDebugExtensions::Warning(QuarnDebug::ADS, "Last Page Ad: no mediation manager");
  });
}

void LastPageAd::SetContentSink(ContentSink sink) {
  state().sink = std::move(sink);
}

const std::optional<LastPageAdContent>& LastPageAd::LastContent() {
  return state().last;
}

void LastPageAd::Reset() {
  // Drops the sink along with the last content, so SetContentSink or Install is needed again
  // before content reaches a manager.
  state() = State{};
}

std::string LastPageAd::CachePath() {
  return engine::Folders::temporaryCache() + "/" + cacheFileName;
}

LastPageAdContent LastPageAd::DefaultContent(RuntimePlatform platform) {
  const StoreSettings& s = StoreSettings::Get();
  return {s.default_headline, s.default_ad_text,
          platform == RuntimePlatform::IPhonePlayer ? s.maker_ios_developer_page
                                                    : s.maker_android_developer_page,
          s.default_image_url, s.default_icon_url};
}

void LastPageAd::Init() {
  guardedStep("Last Page Ad init", [] {
    const bool fresh = !Utils::HasTimePassed(updateTimePref, refreshDays, true);
    const bool offline =
        engine::Application::internetReachability() == engine::NetworkReachability::NotReachable;
    // Offline, even an outdated cache is used, since the lookups could not succeed. If the cache
    // gives nothing, the chain goes on in both cases.
    if ((fresh || offline) && TryInitFromCache()) return;

    const RuntimePlatform platform = Host::platform();
    // Handed on before the lookups, so the ad has content while they run. The two early returns
    // below leave this content in place.
    handOn(DefaultContent(platform));
    const auto info = ApplicationInfo::GetCurrent();
    if (!info) {
      warn("Last Page Ad init failed: AppStore info of current Application not found");
      return;
    }
    if (info->artistId.empty()) {
      warn("Last Page Ad init failed: Acount ID for current Application not found");
      return;
    }
    // The callback has its own guard because it may run after the guard around Init has ended,
    // where a throw would no longer reach it.
    auto account = std::make_shared<AccountInfo>(platform, [](std::optional<std::string> id) {
      guardedStep("Last Page Ad target application", [&] { OnMostImportantAppLoaded(id); });
    });
    account->LoadMostImportantApp(info->artistId);
  });
}

void LastPageAd::OnMostImportantAppLoaded(std::optional<std::string> appId) {
  if (!appId || appId->empty()) {
    warn("Last Page Ad init failed: Target Application ID not found");
    // When the cache gives nothing either, the default content handed on by Init remains.
    TryInitFromCache();
    return;
  }
  const RuntimePlatform platform = Host::platform();
  const engine::DeviceLanguage language = engine::Application::deviceLanguage();
  auto loader = std::make_shared<ApplicationInfoLoader>(platform);
  ApplicationInfo record;
  std::string url;
  // The platform decides which id the application is known by: the track id on iOS, the bundle id
  // elsewhere. Only that one is known before the loader runs.
  if (platform == RuntimePlatform::IPhonePlayer) {
    record.trackId = *appId;
    url = ApplicationInfoLoader::GetiOSAppInfoURLByiTunesId(*appId, language);
  } else {
    record.bundleId = *appId;
    url = ApplicationInfoLoader::GetAndroidAppInfoURL(*appId, language);
  }
  loader->info = record;
  // Registered before LoadAppInfo, so the callback is in place however soon the loader finishes.
  loader->onLoaded.push_back([](std::optional<ApplicationInfo> info) {
    guardedStep("Last Page Ad target info", [&] { OnApplicationInfoLoaded(std::move(info)); });
  });
  loader->LoadAppInfo(url);
}

// Builds the address the ad opens, or returns an empty string when the id that the platform needs
// is missing; the caller treats empty as a failure.
std::string LastPageAd::Destination(const ApplicationInfo& info, RuntimePlatform platform) {
  const StoreSettings& s = StoreSettings::Get();
  if (platform != RuntimePlatform::IPhonePlayer) {
    if (info.bundleId.empty()) return {};
    // The referrer is a single query value holding its own list of pairs, so its separators are
    // written encoded: %3D stands for "=" and %26 for "&". Left plain, utm_medium and utm_campaign
    // would become parameters of the store page itself.
    return s.android_store_url +
           "store/apps/details?id=" + StorePages::EncodeQueryValue(info.bundleId) +
           "&referrer=utm_source%3DQuarnTargetAd%26utm_medium%3Dquarn_lastpage%26utm_campaign%3D" +
           StorePages::EncodeQueryValue(Host::bundleIdentifier());
  }
  if (info.trackId.empty()) return {};
  const std::string trackId = StorePages::EncodeQueryValue(info.trackId);
  const std::string page = s.ios_store_url + "/us/app/id" + trackId;
  // The dynamic link needs both ids. With only the track id the plain store page is still a
  // working target.
  if (info.bundleId.empty()) return page;
  // The campaign names the application showing the ad, not the one advertised; it stays empty when
  // the current application's info is not loaded.
  const std::string self = ApplicationInfo::current
                               ? StorePages::EncodeQueryValue(ApplicationInfo::current->trackId)
                               : std::string();
  return s.last_page_dynamic_link + s.dynamic_link_suffix + "/?link=" + page +
         "&ibi=" + StorePages::EncodeQueryValue(info.bundleId) + "&isi=" + trackId +
         "&utm_source=QuarnTargetAd&utm_medium=quarn_lastpage&utm_campaign=" + self + "&efr=1";
}

void LastPageAd::OnApplicationInfoLoaded(std::optional<ApplicationInfo> info) {
  if (!info) {
    warn("Last Page Ad init failed: Target Application Info not loaded");
    TryInitFromCache();
    return;
  }
  const RuntimePlatform platform = Host::platform();
  const std::string destination = Destination(*info, platform);
  if (destination.empty()) {
    warn(platform == RuntimePlatform::IPhonePlayer
             ? "Last Page Ad init failed: Target Application iTunes ID is empty"
             : "Last Page Ad init failed: Target Application bundle ID is empty");
    TryInitFromCache();
    return;
  }
  // Addresses from the store are shown by the ad as images: only absolute https ones.
  auto https = [](const std::string& url) {
    return StorePages::IsHttpsAddress(url) ? url : std::string();
  };
  const LastPageAdContent content{info->trackName, StorePages::ShortDescription(info->description),
                                  destination, https(info->imageURL()), https(info->artworkUrl100)};
  Utils::SetCurrentTimeToPref(updateTimePref);
  // Handed on before the save, so a failed write costs only the cache and is merely logged.
  handOn(content);
  try {
    std::string why;
    if (!engine::writeFileAtomically(CachePath(), ContentToJson(content), &why))
      throw std::runtime_error(CachePath() + ": " + why);
  } catch (const std::exception& e) {
    CatchedException::Log("Save Last Page Ad Content to cache", e);
  }
}

// Returns true only when content was handed on. A missing file, an unreadable one and unusable
// content all give false, and standard exceptions end here, so callers can use it as a last
// resort.
bool LastPageAd::TryInitFromCache() {
  const std::string path = CachePath();
  try {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The input stream is tested, not the text stream: an empty file sets the failure flag on text
    // only, and so goes on to the parser.
    if (!in) throw std::runtime_error("cannot read " + path);
    std::string why;
    auto content = ContentFromJson(text.str(), &why);
    if (!content) {
      // Unusable: out of the way, so the next run does not read it again.
      std::filesystem::remove(path, ec);
      throw std::runtime_error(path + ": " + why + "; removed");
    }
    // Valid content without a destination is not an error: the file stays, but an ad that leads
    // nowhere is not handed on.
    if (content->destinationURL.empty()) return false;
    handOn(*content);
    QuarnDebugExtensions::Log(QuarnDebug::ADS, "Last Page Ad init from cache");
    return true;
  } catch (const std::exception& e) {
    CatchedException::Log("Read Last Page Ad Content from Cache", e);
    return false;
  }
}

}  // namespace Quarn
