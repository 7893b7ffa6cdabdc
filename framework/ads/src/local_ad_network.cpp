/*
 * An ad network that runs inside the program and imitates loading, showing, failing and rewarding
 * according to a settings file. LocalAdNetwork owns the managers and a list of timed jobs; a pump
 * on the engine calls Tick once per frame, which runs the jobs that are due. LocalMediationManager
 * loads and shows interstitial and rewarded ads, and LocalBannerView does the same for the banner.
 * Events go out through Deliver on the next frame. Managers and the view point back to their owner
 * without owning it, so Detach must clear those pointers before the owner goes.
 */
#include "quarn/ads/local_ad_network.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/json_text.h"
#include "engine/platform/screen.h"
#include "local_mediation_manager.h"
#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"

namespace Quarn::Mediation {

using nlohmann::json;

// ==== settings ===============================================================================

namespace {

// The nesting limit handed to the JSON parser.
constexpr size_t kMaxDepth = 256;

// One problem with the file: the source and the member, never its value.
struct BadMember {
  std::string what;
};

template <class T>
void read(const json& obj, const char* key, T& out, const std::string& where) {
  // A missing member leaves the default in out. A member that is present with the wrong type or
  // range throws, and null counts as a wrong type.
  auto it = obj.find(key);
  if (it == obj.end()) return;
  auto bad = [&](const char* expected) {
    throw BadMember{"member '" + where + key + "' must be " + expected};
  };
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) bad("true or false");
    out = it->template get<bool>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) bad("a text");
    out = it->template get<std::string>();
  } else if constexpr (std::is_same_v<T, int32_t>) {
    // The range is tested on 64 bits before narrowing, so 4294967297 is refused instead of turning
    // into 1.
    if (!it->is_number_integer() || it->template get<int64_t>() < 0 ||
        it->template get<int64_t>() > 1000000)
      bad("a whole number from 0 to 1000000");
    out = int32_t(it->template get<int64_t>());
  } else {
    // Zero and fractions are accepted, up to a million; what does not fit, such as a negative
    // number, is refused before the conversion to T.
    if (!it->is_number() || !std::isfinite(it->template get<double>()) ||
        it->template get<double>() < 0 || it->template get<double>() > 1e6)
      bad("a number from 0 to 1000000");
    out = T(it->template get<double>());
  }
}

template <class E>
void readEnum(const json& obj, const char* key, E& out, const std::string& where) {
  auto it = obj.find(key);
  if (it == obj.end()) return;
  std::optional<E> parsed;
  if (it->is_string()) parsed = ParseEnum<E>(it->template get<std::string>());
  // A value that is not a text ends here too, because parsed stays empty.
  if (!parsed) throw BadMember{"member '" + where + key + "' is not a known name"};
  out = *parsed;
}

void readFormat(const json& obj, const std::string& name, LocalFormatSettings& f) {
  if (!obj.is_object()) throw BadMember{"member 'formats." + name + "' must be an object"};
  const std::string where = "formats." + name + ".";
  read(obj, "fill", f.fill, where);
  read(obj, "fill_delay", f.fill_delay, where);
  // An explicit null means the same as leaving the member out: loads do not fail.
  if (obj.contains("load_failure") && !obj["load_failure"].is_null()) {
    AdError e{};
    readEnum(obj, "load_failure", e, where);
    f.load_failure = e;
  }
  if (auto it = obj.find("show"); it != obj.end()) {
    // "close" is the normal course; "fail" makes ShowAd refuse an ad that had loaded.
    if (!it->is_string() || (*it != "close" && *it != "fail"))
      throw BadMember{"member '" + where + "show' must be \"close\" or \"fail\""};
    f.show_fails = *it == "fail";
  }
  read(obj, "display_seconds", f.display_seconds, where);
  read(obj, "reward", f.reward, where);
  read(obj, "network", f.network, where);
  read(obj, "creative_id", f.creative_id, where);
  read(obj, "revenue", f.revenue, where);
  read(obj, "depth", f.depth, where);
  // read() lets 0 through, but an impression has to add at least one to the depth.
  if (f.depth < 1) throw BadMember{"member '" + where + "depth' must be at least 1"};
}

}  // namespace

// All or nothing: at the first problem the members already read are thrown away, and the result is
// the defaults with filling switched off for each format. problem is written only in that case and
// may be null.
LocalAdNetworkSettings LocalAdNetworkSettings::FromJson(std::string_view text,
                                                        std::string_view source,
                                                        std::string* problem) {
  LocalAdNetworkSettings s;
  auto fail = [&](const std::string& why) {
    if (problem) *problem = std::string(source) + ": " + why + "; no ad fills";
    LocalAdNetworkSettings empty;
    for (auto& f : empty.formats) f.fill = false;
    return empty;
  };
  json doc;
  std::string error;
  if (!engine::parseJsonText(text, doc, error, kMaxDepth))
    return fail("not valid JSON (" + error + ")");
  if (!doc.is_object()) return fail("not a JSON object");
  try {
    if (auto it = doc.find("supported_platforms"); it != doc.end()) {
      if (!it->is_array()) throw BadMember{"member 'supported_platforms' must be a list"};
      // A list in the file replaces the default platforms instead of adding to them. An empty list
      // therefore supports no platform, and Initialize throws.
      s.supported_platforms.clear();
      for (const json& p : *it) {
        std::optional<engine::RuntimePlatform> platform;
        if (p.is_string()) platform = engine::parseDevice(p.get<std::string>());
        if (!platform)
          throw BadMember{"member 'supported_platforms' holds a name that is not a platform"};
        s.supported_platforms.push_back(*platform);
      }
    }
    read(doc, "test_mode", s.test_mode, "");
    read(doc, "debug_mode", s.debug_mode, "");
    readEnum(doc, "consent", s.consent, "");
    read(doc, "manager_count", s.manager_count, "");
    if (s.manager_count < 1) throw BadMember{"member 'manager_count' must be at least 1"};
    read(doc, "interstitial_interval", s.interstitial_interval, "");
    read(doc, "first_session_delay", s.first_session_delay, "");
    readEnum(doc, "banner_size", s.banner_size, "");
    if (auto it = doc.find("default_formats"); it != doc.end()) {
      if (!it->is_array()) throw BadMember{"member 'default_formats' must be a list"};
      // Starts from none, so the file's list replaces the default formats.
      s.default_formats = AdTypeFlags::None;
      for (const json& n : *it) {
        std::optional<AdFormat> format;
        if (n.is_string()) format = ParseEnum<AdFormat>(n.get<std::string>());
        if (!format) throw BadMember{"member 'default_formats' holds a name that is not a format"};
        s.default_formats = s.default_formats | ToFlags(*format);
      }
    }
    if (auto it = doc.find("formats"); it != doc.end()) {
      if (!it->is_object()) throw BadMember{"member 'formats' must be an object"};
      for (const auto& [name, value] : it->items()) {
        auto format = ParseEnum<AdFormat>(name);
        if (!format) throw BadMember{"member 'formats' names a format that does not exist"};
        // Members that a format leaves out keep their defaults, as do formats that are not named.
        readFormat(value, EnumName(*format), s.of(*format));
      }
    }
  } catch (const BadMember& bad) {
    return fail(bad.what);
  }
  return s;
}

// A missing file is treated like a broken one: the network still works but has no ads to give. The
// problem is logged here, since FromJson just hands it back.
LocalAdNetworkSettings LocalAdNetworkSettings::Load() {
  const std::string file = std::string("Resources/") + kResourceName + ".json";
  const auto text = Host::loadResourceText(kResourceName);
  std::string problem;
  LocalAdNetworkSettings s;
  if (!text) {
    problem = file + ": missing; no ad fills";
    for (auto& f : s.formats) f.fill = false;
  } else {
    s = FromJson(*text, file, &problem);
  }
  if (!problem.empty()) engine::Log::warning("Ad network settings: " + problem);
  return s;
}

// ==== frame pump =============================================================================

namespace {

// One list for the whole process. The references are weak, so being listed does not keep a network
// alive.
std::vector<std::weak_ptr<LocalAdNetwork>>& liveNetworks() {
  static std::vector<std::weak_ptr<LocalAdNetwork>> list;
  return list;
}

// Lives as long as its engine and advances every live network once per frame.
class LocalAdPump final : public engine::System {
 public:
  // The engine gets a plain pointer to this system, so the destructor must take it back and
  // copying is ruled out.
  explicit LocalAdPump(engine::Engine& engine) : engine_(engine) { engine_.addSystem(this); }
  ~LocalAdPump() override { engine_.removeSystem(this); }
  LocalAdPump(const LocalAdPump&) = delete;
  LocalAdPump& operator=(const LocalAdPump&) = delete;
  void afterUpdate() override {
    auto& list = liveNetworks();
    std::erase_if(list, [](const auto& w) { return w.expired(); });
    // A job run by Tick may initialize another network and so add to the list; walking a copy
    // keeps the loop valid.
    const auto snapshot = list;
    const double now = engine_.time().unscaledTime;
    for (const auto& w : snapshot)
      if (auto n = w.lock()) n->Tick(now);
  }

 private:
  engine::Engine& engine_;
};

}  // namespace

// ==== network ================================================================================

double LocalAdNetwork::Impl::Now() {
  engine::Engine* e = engine::Engine::current();
  // Without an engine the time stands at zero.
  return e ? e->time().unscaledTime : 0.0;
}

// A negative delay counts as zero, and even then the job waits for a Tick. At time 100 a delay of
// 2.5 makes it due at 102.5. The id serves Cancel and also fixes the order among jobs due
// together.
uint64_t LocalAdNetwork::Impl::Schedule(double delay, std::function<void()> run) {
  const uint64_t id = nextJob++;
  jobs.push_back({Now() + std::max(0.0, delay), id, std::move(run)});
  return id;
}

void LocalAdNetwork::Impl::Cancel(uint64_t id) {
  // An id that has already run, or was never given out, matches nothing and does no harm.
  std::erase_if(jobs, [id](const Job& j) { return j.id == id; });
}

void LocalGlobalSettings::RestartInterstitialInterval() {
  lastRestart = LocalAdNetwork::Impl::Now();
}

bool LocalGlobalSettings::IsInterstitialIntervalPassed() const {
  // With an interval of 30 and a restart at 100, this is false at 129.9 and true from 130 on. An
  // interval of 0 imposes no wait.
  return LocalAdNetwork::Impl::Now() - lastRestart >= double(interstitialInterval);
}

LocalAdNetwork::LocalAdNetwork(LocalAdNetworkSettings settings)
    : config_(std::move(settings)), impl_(std::make_unique<Impl>()) {
  // The file's values are the starting point of the live settings, which others may change later;
  // config_ keeps what was read.
  impl_->settings.debugMode = config_.debug_mode;
  impl_->settings.userConsent = config_.consent;
  impl_->settings.interstitialInterval = config_.interstitial_interval;
  impl_->settings.firstSessionInterstitialDelay = config_.first_session_delay;
}

LocalAdNetwork::~LocalAdNetwork() {
  // Callers share ownership of the managers and may keep them longer than the network, so their
  // pointer to it is cleared here.
  for (auto& m : managers_) m->Detach();
}

std::shared_ptr<LocalAdNetwork> LocalAdNetwork::FromResource() {
  return std::make_shared<LocalAdNetwork>(LocalAdNetworkSettings::Load());
}

GlobalSettings& LocalAdNetwork::settings() {
  return impl_->settings;
}

MediationConfig LocalAdNetwork::config() const {
  return {config_.banner_size, config_.default_formats, config_.manager_count};
}

// Throws when the platform is not supported or the index is not configured, before anything is
// changed. The network must already be owned by a shared_ptr, as FromResource arranges, because
// weak references to it are taken here.
std::shared_ptr<MediationManager> LocalAdNetwork::Initialize(const ManagerOptions& options) {
  const auto& platforms = config_.supported_platforms;
  if (std::find(platforms.begin(), platforms.end(), Host::platform()) == platforms.end())
    throw PlatformNotSupportedException();
  if (options.managerIndex < 0 || options.managerIndex >= config_.manager_count)
    throw std::out_of_range("manager index " + std::to_string(options.managerIndex) +
                            " is not configured");
  engine::Engine::serviceOnEveryEngine<LocalAdPump>();
  auto& live = liveNetworks();
  const bool listed = std::any_of(live.begin(), live.end(),
                                  [this](const auto& w) { return w.lock().get() == this; });
  // Added once however many managers are made, or the network would be ticked several times per
  // frame.
  if (!listed) live.push_back(weak_from_this());
  auto manager = std::make_shared<LocalMediationManager>(*this, options);
  // Both vectors grow together, so the same index gives a manager and its options.
  managers_.push_back(manager);
  options_.push_back(options);
  // Start loads ads and needs weak_from_this(), which the manager's constructor cannot use yet.
  manager->Start();
  return manager;
}

std::shared_ptr<MediationManager> LocalAdNetwork::defaultManager() const {
  // The manager initialized first is the default, whatever index it was given.
  return managers_.empty() ? nullptr : managers_.front();
}

void LocalAdNetwork::OpenDebugger(int32_t managerIndex) {
  // The index counts the managers made so far, which can be fewer than the configured number.
  if (managerIndex < 0 || size_t(managerIndex) >= managers_.size()) {
    engine::Log::info("Ad network debugger: no manager " + std::to_string(managerIndex));
    return;
  }
  const auto& m = *managers_[size_t(managerIndex)];
  std::string line = "Ad network debugger: manager " + std::to_string(managerIndex);
  for (AdFormat f : {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded})
    line += ", " + EnumName(f) +
            (m.IsReadyAd(f)     ? " ready"
             : m.IsEnabledAd(f) ? " loading"
                                : " off");
  if (auto v = visibleAd()) line += ", on screen: " + EnumName(*v);
  engine::Log::info(line);
}

void LocalAdNetwork::ValidateIntegration() {
  size_t problems = 0;
  for (size_t i = 0; i < managers_.size(); ++i)
    for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded})
      if (managers_[i]->IsEnabledAd(f) && !config_.of(f).fill) {
        engine::Log::warning("Ad network integration: manager " + std::to_string(i) + " enables " +
                             EnumName(f) + ", which never fills");
        ++problems;
      }
  if (!problems)
    engine::Log::info("Ad network integration: " + std::to_string(managers_.size()) +
                      " manager(s), nothing to report");
}

const ManagerOptions* LocalAdNetwork::optionsOf(size_t index) const {
  return index < options_.size() ? &options_[index] : nullptr;
}

void LocalAdNetwork::Tick(double now) {
  // Jobs due now run in the order they were made; a job may schedule more (they wait).
  std::vector<Impl::Job> due;
  // Due jobs are moved out before the first one runs, since a job may call Schedule or Cancel and
  // change this vector. Once moved out, a job can no longer be cancelled.
  auto& jobs = impl_->jobs;
  for (auto it = jobs.begin(); it != jobs.end();) {
    if (it->due <= now) {
      due.push_back(std::move(*it));
      it = jobs.erase(it);
    } else {
      ++it;
    }
  }
  std::sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  for (auto& job : due) job.run();
}

// ---- test driver ----

void LocalAdNetwork::SetReady(AdFormat format, bool ready, size_t managerIndex) {
  if (managerIndex < managers_.size()) managers_[managerIndex]->SetReady(format, ready);
}

void LocalAdNetwork::FailNextShow(AdFormat format, std::string error) {
  // Kept until the next show of this format, which uses it up. A second call before that replaces
  // the first error.
  impl_->failNext[size_t(format)] = std::move(error);
}

// Ends the interstitial or rewarded ad on screen; false means there was none. The close button,
// the display timer and the test driver come through here, and the first to arrive wins.
bool LocalAdNetwork::Close() {
  if (!impl_->visible) return false;
  // Copied because the original is cleared on the next line, while the format and the manager are
  // still needed below.
  Impl::Visible v = *impl_->visible;
  impl_->visible.reset();
  // Otherwise the timer of an ad closed early could close the next one.
  impl_->Cancel(v.closeJob);
  impl_->views.HideFullscreen();
  auto manager = v.manager.lock();
  // The ad is gone from the screen, so the answer is still true although there is no manager left
  // to tell.
  if (!manager) return true;
  const LocalFormatSettings& f = config_.of(v.format);
  // The interval counts from the close, not from the opening.
  if (v.format == AdFormat::Interstitial) impl_->settings.RestartInterstitialInterval();
  // A reward already given through CompleteReward is not given again.
  const bool earn = v.format == AdFormat::Rewarded && f.reward && !v.rewardEarned;
  // Completed and closed go out in a single delivery, which fixes their order: a listener knows
  // about the reward when the close arrives.
  manager->Deliver([earn, format = v.format](LocalMediationManager& m) {
    if (earn) m.OnRewardedAdCompleted.Invoke();
    if (m.network()) ++m.network()->ended_;
    if (format == AdFormat::Interstitial)
      m.OnInterstitialAdClosed.Invoke();
    else
      m.OnRewardedAdClosed.Invoke();
  });
  manager->SetReady(v.format, false);  // the next one loads now
  // Enabling a format that is already enabled starts a new load because it is no longer ready. A
  // format that is switched off stays off.
  manager->SetEnableAd(v.format, manager->IsEnabledAd(v.format));
  return true;
}

// Grants the reward while the ad is still on screen, even if the settings give none at the close.
// A second call for the same ad returns false.
bool LocalAdNetwork::CompleteReward() {
  if (!impl_->visible || impl_->visible->format != AdFormat::Rewarded ||
      impl_->visible->rewardEarned)
    return false;
  impl_->visible->rewardEarned = true;
  if (auto manager = impl_->visible->manager.lock())
    manager->Deliver([](LocalMediationManager& m) { m.OnRewardedAdCompleted.Invoke(); });
  return true;
}

bool LocalAdNetwork::BannerImpression(size_t managerIndex) {
  // Reports false when the index is out of range or the manager has no banner view yet.
  if (managerIndex >= managers_.size() || !managers_[managerIndex]->banner()) return false;
  managers_[managerIndex]->banner()->Impression();
  return true;
}

std::optional<LastPageAdContent> LocalAdNetwork::LastPageContent(size_t managerIndex) const {
  if (managerIndex >= managers_.size()) return std::nullopt;
  return managers_[managerIndex]->lastPage();
}

std::optional<AdFormat> LocalAdNetwork::visibleAd() const {
  if (!impl_->visible) return std::nullopt;
  return impl_->visible->format;
}

// ==== manager ================================================================================

AdTypeFlags ToFlags(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return AdTypeFlags::Small;
    case AdFormat::Interstitial:
      return AdTypeFlags::Interstitial;
    case AdFormat::Rewarded:
      return AdTypeFlags::Rewarded;
  }
  // Reached just by a value cast from outside the enumeration.
  return AdTypeFlags::None;
}

LocalMediationManager::LocalMediationManager(LocalAdNetwork& network, ManagerOptions options)
    : network_(&network), options_(std::move(options)), enabled_(options_.enabledFormats) {}

LocalMediationManager::~LocalMediationManager() {
  // The view is shared and may outlive the manager, so its pointer back is cleared.
  if (banner_) banner_->Detach();
}

void LocalMediationManager::Detach() {
  // From here on Load and ShowAd return without doing anything, and IsReadyAd still answers from
  // its own flags.
  network_ = nullptr;
  if (banner_) banner_->Detach();
}

void LocalMediationManager::Start() {
  for (AdFormat f : {AdFormat::Interstitial, AdFormat::Rewarded})
    if (IsEnabledAd(f)) Load(f);
  // With size None no view is made now; a later GetAdView call can still create it.
  if (options_.bannerSize != AdSize::None) GetAdView(options_.bannerSize);
}

bool LocalMediationManager::IsEnabledAd(AdFormat format) const {
  return HasAll(enabled_, ToFlags(format));
}

bool LocalMediationManager::isTestAdMode() const {
  return network_ && network_->configuration().test_mode;
}

void LocalMediationManager::SetEnableAd(AdFormat format, bool enabled) {
  // The flag is updated first, as Load's job checks it when the ad arrives.
  enabled_ = enabled ? (enabled_ | ToFlags(format)) : (enabled_ & ~ToFlags(format));
  if (format == AdFormat::Banner) {
    if (!banner_) return;
    if (enabled)
      banner_->Load();
    else
      banner_->Unload();
    return;
  }
  if (!enabled) {
    ready_[size_t(format)] = false;
    // Makes a load under way outdated, so its result is dropped. Enabling again keeps an ad that
    // is ready and otherwise starts a fresh load.
    ++loadGeneration_[size_t(format)];
  } else if (!ready_[size_t(format)]) {
    Load(format);
  }
}

bool LocalMediationManager::IsReadyAd(AdFormat format) const {
  if (format == AdFormat::Banner) return banner_ && banner_->isReady();
  // A loaded ad does not count as ready while its format is switched off.
  return IsEnabledAd(format) && ready_[size_t(format)];
}

void LocalMediationManager::SetReady(AdFormat format, bool ready) {
  if (format == AdFormat::Banner) {
    // The banner cannot be made ready by hand: true starts a normal load, and false does nothing.
    if (banner_ && ready) banner_->Load();
    return;
  }
  ready_[size_t(format)] = ready;
  ++loadGeneration_[size_t(format)];  // a load under way no longer counts
}

// Puts an event off to the next frame, so listeners do not run in the middle of the code that
// caused it. If the manager is gone by then, the event is dropped.
void LocalMediationManager::Deliver(std::function<void(LocalMediationManager&)> call) {
  std::weak_ptr<LocalMediationManager> weak = weak_from_this();
  NextFrameCall::Add([weak, call = std::move(call)] {
    if (auto self = weak.lock()) call(*self);
  });
}

void LocalMediationManager::Load(AdFormat format) {
  if (!network_) return;
  const LocalFormatSettings& f = network_->configuration().of(format);
  if (!f.fill) return;  // this format never fills
  // Numbers this load. If load 4 is still waiting when load 5 starts, the job of load 4 finds 5 in
  // the counter and stops, so one ad is not announced twice.
  const uint64_t generation = ++loadGeneration_[size_t(format)];
  std::weak_ptr<LocalMediationManager> weak = weak_from_this();
  network_->impl_->Schedule(f.fill_delay, [weak, format, generation, failure = f.load_failure] {
    auto self = weak.lock();
    if (!self || self->loadGeneration_[size_t(format)] != generation) return;
    if (!self->IsEnabledAd(format)) return;
    // A failing load reports its error and ends there; no further attempt is scheduled here.
    if (failure) {
      self->Deliver([format, error = *failure](LocalMediationManager& m) {
        (format == AdFormat::Interstitial ? m.OnInterstitialAdFailedToLoad
                                          : m.OnRewardedAdFailedToLoad)
            .Invoke(error);
      });
      return;
    }
    self->ready_[size_t(format)] = true;
    self->Deliver([format](LocalMediationManager& m) {
      (format == AdFormat::Interstitial ? m.OnInterstitialAdLoaded : m.OnRewardedAdLoaded).Invoke();
    });
  });
}

// Counts one more impression. Revenue and depth are summed in the network, across its managers and
// formats: with a revenue of 0.5 and a depth of 1, the third impression carries a lifetime revenue
// of 1.5 and a depth of 3. After Detach just the format is filled in.
ImpressionData LocalMediationManager::NextImpression(AdFormat format) {
  ImpressionData d;
  d.format = format;
  if (!network_) return d;
  const LocalFormatSettings& f = network_->configuration().of(format);
  auto& impl = *network_->impl_;
  impl.lifetimeRevenue += f.revenue;
  impl.depth += f.depth;
  d.network = f.network;
  d.creativeId = f.creative_id;
  d.revenue = f.revenue;
  d.lifetimeRevenue = impl.lifetimeRevenue;
  d.impressionDepth = impl.depth;
  return d;
}

// A refusal reaches the caller as an event on the next frame, like a normal end, and is counted
// among the ended shows at the same moment.
void LocalMediationManager::FailShow(AdFormat format, const std::string& error) {
  Deliver([format, error](LocalMediationManager& m) {
    if (m.network()) ++m.network()->ended_;
    (format == AdFormat::Interstitial ? m.OnInterstitialAdFailedToShow : m.OnRewardedAdFailedToShow)
        .Invoke(error);
  });
}

// Refusals are tested in a fixed order: the test driver's error, another ad on screen, not ready,
// the interstitial interval, and the format's own "fail" setting. The first that applies is the
// one reported.
void LocalMediationManager::ShowAd(AdFormat format) {
  if (format == AdFormat::Banner || !network_) return;
  LocalAdNetwork& net = *network_;
  if (net.throwOnShow_) {
    // Cleared before the throw so that just one show is hit. That show is not counted as accepted.
    net.throwOnShow_ = false;
    throw std::runtime_error("show refused by the test driver");
  }
  auto& impl = *net.impl_;
  // Counted before the refusals, because FailShow and Close add to the matching count of ended
  // shows.
  ++net.accepted_;
  if (auto& next = impl.failNext[size_t(format)]) {
    const std::string error = *next;
    // The text was copied first, since this clears the place it came from.
    next.reset();
    return FailShow(format, error);
  }
  if (impl.visible) return FailShow(format, EnumName(AdError::AlreadyDisplayed));
  if (!IsReadyAd(format)) return FailShow(format, EnumName(AdError::NotReady));
  if (format == AdFormat::Interstitial && !impl.settings.IsInterstitialIntervalPassed())
    return FailShow(format, EnumName(AdError::IntervalNotYetPassed));
  const LocalFormatSettings& f = net.configuration().of(format);
  if (f.show_fails) {
    // The failed show uses up the loaded ad, so the next one starts loading at once.
    ready_[size_t(format)] = false;
    Load(format);
    return FailShow(format, EnumName(AdError::Internal));
  }
  // An ad can be shown once; the next load starts when this one closes.
  ready_[size_t(format)] = false;
  const ImpressionData impression = NextImpression(format);
  impl.visible = LocalAdNetwork::Impl::Visible{weak_from_this(), format};
  // With 0 seconds no timer is set, and the ad stays until something else calls Close.
  if (f.display_seconds > 0) {
    std::weak_ptr<LocalAdNetwork> weakNet = net.weak_from_this();
    impl.visible->closeJob = impl.Schedule(f.display_seconds, [weakNet] {
      if (auto n = weakNet.lock()) n->Close();
    });
  }
  std::weak_ptr<LocalAdNetwork> weakNet = net.weak_from_this();
  std::weak_ptr<LocalMediationManager> weakSelf = weak_from_this();
  // The picture's callbacks hold the network and the manager weakly, so a tap that arrives after
  // either is gone has no effect.
  impl.views.ShowFullscreen(
      format, impression,
      [weakNet] {
        if (auto n = weakNet.lock()) n->Close();
      },
      [weakSelf, format] {
        if (auto self = weakSelf.lock())
          self->Deliver([format](LocalMediationManager& m) {
            (format == AdFormat::Interstitial ? m.OnInterstitialAdClicked : m.OnRewardedAdClicked)
                .Invoke();
          });
      });
  Deliver([impression](LocalMediationManager& m) {
    (impression.format == AdFormat::Interstitial ? m.OnInterstitialAdOpening
                                                 : m.OnRewardedAdOpening)
        .Invoke(impression);
  });
}

// A manager has a single banner view. The size counts when the view is created; later calls return
// the same view whatever size they ask for.
std::shared_ptr<BannerView> LocalMediationManager::GetAdView(AdSize size) {
  if (network_ && network_->throwOnBannerView_) {
    network_->throwOnBannerView_ = false;
    throw std::runtime_error("banner view refused by the test driver");
  }
  if (!banner_) {
    banner_ = std::make_shared<LocalBannerView>(*this, size);
    if (IsEnabledAd(AdFormat::Banner)) banner_->Load();
  }
  return banner_;
}

// ==== banner view ============================================================================

void LocalBannerView::position(AdPosition position) {
  if (position == AdPosition::Undefined) return;
  position_ = position;
  // Redrawn at once if the banner is on screen; otherwise the next picture uses the new position.
  if (active_ && ready_) ShowPicture();
}

// At 320 dpi on a screen 1080 pixels wide, the scale is the smaller of 320 / 160 = 2 and 1080 /
// 360 = 3, so 2. A banner of 320 by 50 becomes 640 by 100, and centred it starts at x = (1080 -
// 640) / 2 = 220.
PixelRect LocalBannerView::rectInPixels() const {
  const float screenW = float(engine::Screen::width()), screenH = float(engine::Screen::height());
  // Density-independent points to pixels; a screen narrower than any phone's 360 points (a
  // window smaller than the device it stands for) scales down with its width.
  const float scale = std::min(engine::Screen::dpi() / 160.0f, screenW / 360.0f);
  float w = 320, h = 50;
  switch (size_) {
    case AdSize::AdaptiveBanner:
      // Divided by the scale here and multiplied by it below, which gives the full width of the
      // screen.
      w = screenW / scale;
      h = 50;
      break;
    case AdSize::Leaderboard:
      w = 728, h = 90;
      break;
    case AdSize::MediumRectangle:
      w = 300, h = 250;
      break;
    default:
      break;
  }
  // A banner larger than the screen is cut down to it, so x and y do not become negative.
  w = std::min(w * scale, screenW);
  h = std::min(h * scale, screenH);
  const int p = int(position_);
  // BottomLeft is 4, and 4 % 3 = 1 puts it at x = 0; its y is 0 as well, because y is measured
  // from the bottom edge.
  const int column = p % 3;  // centre, left, right
  const float x = column == 0 ? (screenW - w) / 2 : column == 1 ? 0 : screenW - w;
  const float y = p >= 3 ? 0 : screenH - h;
  return {x, y, w, h};
}

void LocalBannerView::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // A refresh that is waiting carries the old number and will do nothing when its time comes.
  ++generation_;
  if (!active) {
    if (owner_ && owner_->network()) owner_->network()->impl_->views.HideBanner();
    return;
  }
  // A loaded banner counts an impression each time it is switched on, not just the first time.
  if (ready_) {
    Impression();
  } else if (owner_ && owner_->network() && !loading_) {
    const auto& f = owner_->network()->configuration().of(AdFormat::Banner);
    // A banner that cannot load reports its failure on each activation, so the caller is not left
    // waiting. NoFill stands in when the settings name no error.
    if (!f.fill || f.load_failure) {
      const AdError error = f.load_failure.value_or(AdError::NoFill);
      owner_->Deliver([weak = weak_from_this(), error](LocalMediationManager&) {
        if (auto self = weak.lock()) self->OnFailed.Invoke(error);
      });
    }
  }
}

void LocalBannerView::Load() {
  // One load at a time, and none while a banner is ready. The flag is set after the fill test, so
  // a format that does not fill is not left looking as if it were loading.
  if (!owner_ || !owner_->network() || ready_ || loading_) return;
  const auto& f = owner_->network()->configuration().of(AdFormat::Banner);
  if (!f.fill) return;
  loading_ = true;
  const uint64_t generation = generation_;
  owner_->network()->impl_->Schedule(
      f.fill_delay, [weak = weak_from_this(), generation, failure = f.load_failure] {
        auto self = weak.lock();
        if (!self || !self->owner_) return;
        self->loading_ = false;
        (void)generation;
        if (failure) {
          self->owner_->Deliver([weak, error = *failure](LocalMediationManager&) {
            if (auto s = weak.lock()) s->OnFailed.Invoke(error);
          });
          return;
        }
        self->ready_ = true;
        self->owner_->Deliver([weak](LocalMediationManager&) {
          if (auto s = weak.lock()) s->OnLoaded.Invoke();
        });
        // Covers a banner switched on before it had loaded: its first impression comes now.
        if (self->active_) self->Impression();
      });
}

void LocalBannerView::Unload() {
  ready_ = false;
  loading_ = false;
  // Stops the refresh that the last impression scheduled.
  ++generation_;
  if (owner_ && owner_->network()) owner_->network()->impl_->views.HideBanner();
}

void LocalBannerView::ShowPicture() {
  // Without an owner or a network there is nothing to draw on.
  if (!owner_ || !owner_->network()) return;
  const auto& f = owner_->network()->configuration().of(AdFormat::Banner);
  owner_->network()->impl_->views.ShowBanner(rectInPixels(), "Ad  " + f.network);
}

void LocalBannerView::Impression() {
  if (!owner_ || !owner_->network()) return;
  // The impression is counted and announced even when the banner is switched off, as
  // BannerImpression allows; the picture appears just for an active one.
  const ImpressionData impression = owner_->NextImpression(AdFormat::Banner);
  if (active_) ShowPicture();
  owner_->Deliver([weak = weak_from_this(), impression](LocalMediationManager&) {
    if (auto s = weak.lock()) s->OnImpression.Invoke(impression);
  });
  ScheduleRefresh();
}

// Keeps the banner's refresh going: the impression it schedules calls it again. With an interval
// of 30, a banner switched on at 0 counts impressions at about 30 and 60 as long as it stays
// active and ready.
void LocalBannerView::ScheduleRefresh() {
  if (!owner_ || !owner_->network() || !active_ || !ready_) return;
  // Read anew for each refresh, so a changed interval applies from the next impression on. Zero or
  // less ends the refreshing.
  const int32_t interval = owner_->network()->settings().bannerRefreshInterval;
  if (interval <= 0) return;
  // The new number cancels the previous timer, so an impression made in between restarts the wait
  // instead of adding a second chain.
  const uint64_t generation = ++generation_;
  owner_->network()->impl_->Schedule(interval, [weak = weak_from_this(), generation] {
    auto self = weak.lock();
    if (self && self->generation_ == generation && self->active_ && self->ready_)
      self->Impression();
  });
}

}  // namespace Quarn::Mediation
