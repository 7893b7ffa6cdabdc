#include "quarn/ads/ads_manager.h"

#include "engine/core/engine.h"
#include "interstitial_pacing.h"
#include "quarn/ads/base_banner_lifecycle.h"
#include "quarn/ads/revenue_level_analytics.h"
#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/startup.h"

namespace Quarn {

using Mediation::AdFormat;
using Mediation::AdPosition;
using Mediation::AdSize;
using Mediation::ImpressionData;

namespace {

constexpr QuarnDebug kChannel = QuarnDebug::ADS;

struct State {
  AdsManager::Manager current;
  AdsManager::Manager promo;
  AdsManager::BannerViewPtr bannerView;
  AdsManager::LifecyclePtr bannerLifecycle;
  SafeEvent<bool> adsEnabledEvent;
  SafeEvent<> bannerShownEvent;
  SafeEvent<> bannerHiddenEvent;
  SafeEvent<> interstitialShowEvent;
  SafeEvent<> interstitialClosedEvent;
  SafeEvent<> rewardedShowEvent;
  SafeEvent<> rewardedClosedEvent;
  SafeEvent<> rewardedCompletedEvent;
  std::optional<AdSize> bannerSize;

  std::function<AdsManager::LifecyclePtr()> lifecycleFactory;
  std::function<void()> lastPageInit;
  bool interopSubscribed = false;

  // The full-screen ad handed to the network whose end has not come yet. The flag follows it:
  // a refused request's close handling and a close whose listeners started the next ad leave
  // the flag to the ad on screen.
  std::optional<AdFormat> onScreen;
  // The ad on screen has ended and its close is being raised: a request made from the close
  // is answered, though the flag is still set while the close is raised.
  bool closing = false;
  // Rewarded ads handed to the network and rewards paid for them: one reward per shown ad,
  // however often the network reports the completion.
  uint64_t rewardedShown = 0;
  uint64_t rewardedPaid = 0;
  uint64_t bannerSwitches = 0;      // banner switches begun, to tell one made inside an event
  bool platformWithoutAds = false;  // creation was refused as not supported: a quiet no-ads run
};

// Built on first use. The address stays the same when Reset assigns a new value, and the handler
// identities below are made from that address.
State& state() {
  static State s;
  return s;
}

void log(const std::string& message) {
  QuarnDebugExtensions::Log(kChannel, message);
}

// ---- callback translation ----

void SaveImpression(const ImpressionData& data) {
  std::string network = data.network;
  if (!data.creativeId.empty()) network += "(" + data.creativeId + ")";
  Host::prefs().setString(AdsManager::kLastActiveNetworkPref + EnumName(data.format), network);
  Host::prefs().saveInBackground();
  RevenueLevelAnalytics::Collect(data);
}

void OnBannerImpression(const ImpressionData& data) {
  log("Callback Banner Ad Shown");
  SaveImpression(data);
}

void OnBannerFailed(Mediation::AdError error) {
  log("Callback Banner Ad Failed to Show with error: " + EnumName(error));
}

// Clears the flag unless another ad is on screen by now.
void ClearFullscreenFlag() {
  if (!state().onScreen) AdsInterop::isFullscreenAdVisible(false);
}

// Raises a close of the ad on screen; the flag stays set while it is raised.
void RaiseClosed(SafeEvent<>& closed) {
  State& s = state();
  s.onScreen.reset();
  const bool outer = s.closing;
  s.closing = true;
  closed.Invoke();
  s.closing = outer;
  ClearFullscreenFlag();
}

void OnInterstitialClosedCallback() {
  log("Callback Interstitial Ad Closed");
  RaiseClosed(state().interstitialClosedEvent);
}

void OnInterstitialFailed(const std::string& error) {
  QuarnDebugExtensions::Warning(kChannel, "Interstitial Ad Failed to Show: " + error);
  state().onScreen.reset();
  AdsInterop::isFullscreenAdVisible(false);
  state().interstitialClosedEvent.Invoke();
}

void GrantReward() {
  log("Callback Rewarded Ad Completed");
  state().rewardedCompletedEvent.Invoke();
}

void OnRewardedCompletedCallback() {
  State& s = state();
  if (s.rewardedPaid == s.rewardedShown) {
    QuarnDebugExtensions::Warning(kChannel,
                                  "Rewarded Ad Completed ignored: no shown ad is owed a reward");
    return;
  }
  s.rewardedPaid = s.rewardedShown;
  GrantReward();
}

void OnRewardedFailed(const std::string& error) {
  QuarnDebugExtensions::Warning(kChannel, "Rewarded Ad Failed to Show: " + error);
  state().onScreen.reset();
  AdsInterop::isFullscreenAdVisible(false);
  state().rewardedClosedEvent.Invoke();
}

// The rewarded close, of a shown ad or of a request that showed none.
void RewardedClosed(bool shown) {
  log("Callback Rewarded Ad Closed");
  // No interstitial right after a rewarded ad.
  Mediation::Service::settings().RestartInterstitialInterval();
  if (shown) return RaiseClosed(state().rewardedClosedEvent);
  state().rewardedClosedEvent.Invoke();
  ClearFullscreenFlag();
}

void OnRewardedClosedCallback() {
  RewardedClosed(true);
}

void OnEnabledAdsChanged(AdTypeFlags flags) {
  log("Call Enabled Ads Changed to " + FlagNames(flags));
  if (const auto& m = state().current) {
    m->SetEnableAd(AdFormat::Banner, HasAll(flags, AdTypeFlags::Small));
    m->SetEnableAd(AdFormat::Interstitial, HasAll(flags, AdTypeFlags::Interstitial));
    m->SetEnableAd(AdFormat::Rewarded, HasAll(flags, AdTypeFlags::Rewarded));
  }
  // A banner on screen goes at once (a "no ads" purchase), not at the next transition.
  if (!HasAll(flags, AdTypeFlags::Small))
    if (IBannerLifecycle* lifecycle = AdsManager::bannerLifecycleIfAny())
      lifecycle->OnBannersDisabled();
  state().adsEnabledEvent.Invoke(AdsInterop::AllowAdditionalAd());
}

void OnMuteChanged(bool muted) {
  log(std::string("Call Mute Sounds Changed to ") + (muted ? "True" : "False"));
  Mediation::Service::settings().mutedAdSounds = muted;
}

// ---- subscriptions, each with an identity so that it can be taken back ----

template <class... Args>
engine::Action<void(Args...)> handler(uint64_t key, void (*fn)(Args...)) {
  // A lambda has no identity to compare, so the pair of state address and key stands in for it
  // when the handler is removed. The keys 1 to 10 below must stay different from one another.
  return engine::Action<void(Args...)>::keyed(&state(), key, [fn](Args... a) { fn(a...); });
}

const auto& enabledHandler() {
  static const auto h = handler<AdTypeFlags>(1, &OnEnabledAdsChanged);
  return h;
}
const auto& muteHandler() {
  static const auto h = handler<bool>(2, &OnMuteChanged);
  return h;
}
const auto& bannerImpressionHandler() {
  static const auto h = handler<const ImpressionData&>(3, &OnBannerImpression);
  return h;
}
const auto& bannerFailedHandler() {
  static const auto h = handler<Mediation::AdError>(4, &OnBannerFailed);
  return h;
}
// Used for the opening of both interstitial and rewarded ads: their impression is recorded when
// the ad opens, with no separate log line as banners have.
const auto& openingHandler() {
  static const auto h = handler<const ImpressionData&>(5, &SaveImpression);
  return h;
}
const auto& interstitialFailedHandler() {
  static const auto h = handler<const std::string&>(6, &OnInterstitialFailed);
  return h;
}
const auto& interstitialClosedHandler() {
  static const auto h = handler<>(7, &OnInterstitialClosedCallback);
  return h;
}
const auto& rewardedFailedHandler() {
  static const auto h = handler<const std::string&>(8, &OnRewardedFailed);
  return h;
}
const auto& rewardedCompletedHandler() {
  static const auto h = handler<>(9, &OnRewardedCompletedCallback);
  return h;
}
const auto& rewardedClosedHandler() {
  static const auto h = handler<>(10, &OnRewardedClosedCallback);
  return h;
}

void SubscribeInterop(bool on) {
  // Unsubscribing only what was subscribed: a reset must not be AdsInterop's first use.
  if (state().interopSubscribed == on) return;
  state().interopSubscribed = on;
  if (on) {
    AdsInterop::OnEnabledAdsChanged().Add(enabledHandler());
    AdsInterop::OnMuteSoundsChanged().Add(muteHandler());
  } else {
    AdsInterop::OnEnabledAdsChanged().Remove(enabledHandler());
    AdsInterop::OnMuteSoundsChanged().Remove(muteHandler());
  }
}

void SubscribeBanner(Mediation::BannerView& view, bool on) {
  if (on) {
    view.OnImpression.Add(bannerImpressionHandler());
    view.OnFailed.Add(bannerFailedHandler());
  } else {
    view.OnImpression.Remove(bannerImpressionHandler());
    view.OnFailed.Remove(bannerFailedHandler());
  }
}

// The main manager gets every handler; the promotional one only the interstitial ends.
void SubscribeManager(Mediation::MediationManager& m, bool on, bool main) {
  // Generic because the events below carry different arguments. Adding and removing share one
  // list, so a handler added here cannot be forgotten on the way out.
  auto both = [on](auto& event, const auto& h) {
    if (on)
      event.Add(h);
    else
      event.Remove(h);
  };
  // These two handlers clear the full-screen flag, which ShowInternal sets for whichever manager
  // it is given. That is why the promotional manager needs them as well.
  both(m.OnInterstitialAdFailedToShow, interstitialFailedHandler());
  both(m.OnInterstitialAdClosed, interstitialClosedHandler());
  if (!main) return;
  both(m.OnInterstitialAdOpening, openingHandler());
  both(m.OnRewardedAdOpening, openingHandler());
  both(m.OnRewardedAdFailedToShow, rewardedFailedHandler());
  both(m.OnRewardedAdCompleted, rewardedCompletedHandler());
  both(m.OnRewardedAdClosed, rewardedClosedHandler());
}

// Takes back everything creation steps 5 to 12 made.
void UndoCreation() {
  // Works on a half-finished creation, since each object is checked before use. Handlers come off
  // while the pointers are still held; once the pointers are reset there is nothing left to
  // unsubscribe from. With current empty again, a later CreateManager call can make a new attempt.
  State& s = state();
  SubscribeInterop(false);
  if (s.bannerView) {
    SubscribeBanner(*s.bannerView, false);
    // Switches the view off directly instead of through SetBannerActiveInternal, so no hidden
    // event is raised.
    if (s.bannerView->isActive()) s.bannerView->SetActive(false);
  }
  if (s.current) SubscribeManager(*s.current, false, true);
  if (s.promo) SubscribeManager(*s.promo, false, false);
  s.current.reset();
  s.promo.reset();
  s.bannerView.reset();
}

void InitLastPageAd() {
  State& s = state();
  if (s.lastPageInit)
    s.lastPageInit();
  else
    log("Last page ad: no content source installed");
}

}  // namespace

// ==== showing ================================================================================

bool AdsManager::ShowInternal(AdFormat format, const Manager& manager) {
  if (format != AdFormat::Interstitial && format != AdFormat::Rewarded) return false;
  const std::string name = EnumName(format);
  State& s = state();
  if (AdsInterop::isFullscreenAdVisible() && !(s.closing && !s.onScreen)) {
    // The visible ad's own close ends the caller's wait.
    QuarnDebugExtensions::Error(kChannel,
                                "Show " + name + " failed: Fullscreen Ad already visible");
    return true;
  }
  if (format == AdFormat::Rewarded && !IsAdsEnabled(AdTypeFlags::Rewarded)) {
    // The reward is granted without an ad.
    NextFrameCall::Add([] {
      GrantReward();
      RewardedClosed(false);
    });
    return true;
  }
  if (!manager) {
    const std::string why = "Show " + name + " failed: Ads Manager bridge not created";
    // On a platform without ads (a desktop has none; its manager is never made) every request
    // ends here; that is the expected course.
    if (state().platformWithoutAds || Host::platform() == RuntimePlatform::DesktopPlayer)
      log(why);
    else
      QuarnDebugExtensions::Error(kChannel, why);
    return false;
  }
  if (format == AdFormat::Interstitial) {
    if (const std::string held = InterstitialHeldBack(); !held.empty()) {
      log("Show " + name + " failed: " + held);
      return false;
    }
  }
  if (manager->IsReadyAd(format)) {
    s.onScreen = format;
    AdsInterop::isFullscreenAdVisible(true);
    (format == AdFormat::Interstitial ? s.interstitialShowEvent : s.rewardedShowEvent).Invoke();
    log("Call Show " + name);
    if (format == AdFormat::Rewarded) ++s.rewardedShown;
    bool thrown = true;
    try {
      manager->ShowAd(format);
      thrown = false;
    } catch (const std::exception& e) {
      QuarnDebugExtensions::Exception(kChannel, "Show " + name, e);
    } catch (...) {
      QuarnDebugExtensions::Error(kChannel, "Show " + name + " failed: the ad network threw");
    }
    if (thrown) {
      // Refused: no ad is on screen, and the caller's close follows as for any refusal.
      if (format == AdFormat::Rewarded) --s.rewardedShown;
      s.onScreen.reset();
      AdsInterop::isFullscreenAdVisible(false);
      return false;
    }
    return true;
  }
  log("Show " + name + " failed. Ad not ready.");
  return false;
}

void AdsManager::ShowInterstitial() {
  // Raises only the event, without the closed handler, because the full-screen flag was not set by
  // this call. The one-frame delay means the caller has returned before its listener runs.
  if (!ShowInternal(AdFormat::Interstitial, state().current))
    NextFrameCall::Add([] { state().interstitialClosedEvent.Invoke(); });
}

bool AdsManager::ShowRewardedVideoAd() {
  if (ShowInternal(AdFormat::Rewarded, state().current)) return true;
  NextFrameCall::Add([] { RewardedClosed(false); });
  return false;
}

void AdsManager::ResetLastInterstitialTime() {
  Mediation::Service::settings().RestartInterstitialInterval();
}

// ==== state ==================================================================================

bool AdsManager::IsAdsEnabled(AdTypeFlags types) {
  return HasAll(AdsInterop::enabledAds(), types);
}

// Reads the entry written by SaveImpression; an empty text means none was recorded for this
// format.
std::string AdsManager::GetInfoLastActiveAd(AdFormat type) {
  return Host::prefs().getString(kLastActiveNetworkPref + EnumName(type), "");
}

const AdsManager::Manager& AdsManager::current() {
  return state().current;
}

const AdsManager::Manager& AdsManager::promo() {
  return state().promo;
}

const AdsManager::BannerViewPtr& AdsManager::bannerView() {
  return state().bannerView;
}

// ==== banner =================================================================================

bool AdsManager::GetBannerVisible() {
  // The getter makes the lifecycle if there is none, so a null here can only come from an
  // installed factory. The other banner calls below check for the same reason.
  const LifecyclePtr& l = bannerLifecycle();
  return l && l->IsVisible();
}

AdPosition AdsManager::GetAdPos() {
  // Before the view exists, and after UndoCreation, the answer is the bottom centre.
  return state().bannerView ? state().bannerView->position() : AdPosition::BottomCenter;
}

engine::Vec2 AdsManager::GetBannerSizeInPX() {
  // The view itself is what is measured: without one there is no banner to size.
  if (!state().bannerView) return {0, 0};
  const Mediation::PixelRect r = state().bannerView->rectInPixels();
  return {r.width, r.height};
}

void AdsManager::HideSmallBanner() {
  if (const auto& l = bannerLifecycle()) l->Hide();
}

void AdsManager::ShowSmallBanner() {
  if (const auto& l = bannerLifecycle()) l->Show();
}

void AdsManager::SetBannerPosition(AdPosition position) {
  if (const auto& l = bannerLifecycle()) l->SetPositionInternal(position);
}

void AdsManager::RefreshSmallBannerForCurrentScene() {
  if (const auto& l = bannerLifecycle()) l->RefreshForCurrentScene();
}

void AdsManager::SetBannerActiveInternal(bool active) {
  State& s = state();
  // A listener that switches the banner again from the event has the last word.
  const uint64_t serial = ++s.bannerSwitches;
  if (active && s.bannerView) {
    s.bannerShownEvent.Invoke();
    if (serial == s.bannerSwitches && s.bannerView) s.bannerView->SetActive(true);
    return;
  }
  s.bannerHiddenEvent.Invoke();
  if (serial == s.bannerSwitches && s.bannerView) s.bannerView->SetActive(false);
}

const AdsManager::LifecyclePtr& AdsManager::bannerLifecycle() {
  State& s = state();
  // An installed factory takes precedence over SmallBannerAdLifecycle. If it returns null, nothing
  // is kept and the next call asks it again.
  if (!s.bannerLifecycle)
    s.bannerLifecycle =
        s.lifecycleFactory ? s.lifecycleFactory() : std::make_shared<SmallBannerAdLifecycle>();
  return s.bannerLifecycle;
}

// Unlike bannerLifecycle, this does not create one, so it suits code that only wants to look.
IBannerLifecycle* AdsManager::bannerLifecycleIfAny() {
  return state().bannerLifecycle.get();
}

void AdsManager::SetBannerLifecycle(LifecyclePtr lifecycle) {
  // Passing null makes the next bannerLifecycle call build a default one.
  state().bannerLifecycle = std::move(lifecycle);
}

void AdsManager::SetDefaultBannerLifecycle(std::function<LifecyclePtr()> factory) {
  // Affects only a lifecycle made later; one that already exists stays in place.
  state().lifecycleFactory = std::move(factory);
}

std::optional<AdSize> AdsManager::bannerSize() {
  return state().bannerSize;
}

void AdsManager::bannerSize(AdSize size) {
  // Read when CreateManager asks for the view. Setting it later changes the stored value but does
  // not resize the existing view.
  state().bannerSize = size;
}

// ==== events =================================================================================

SafeEvent<bool>& AdsManager::OnAdsEnabled() {
  return state().adsEnabledEvent;
}
SafeEvent<>& AdsManager::OnBannerShown() {
  return state().bannerShownEvent;
}
SafeEvent<>& AdsManager::OnBannerHidden() {
  return state().bannerHiddenEvent;
}
SafeEvent<>& AdsManager::OnInterstitialShown() {
  return state().interstitialShowEvent;
}
SafeEvent<>& AdsManager::OnInterstitialClosed() {
  return state().interstitialClosedEvent;
}
SafeEvent<>& AdsManager::OnRewardedShown() {
  return state().rewardedShowEvent;
}
SafeEvent<>& AdsManager::OnRewardedComplete() {
  return state().rewardedCompletedEvent;
}
SafeEvent<>& AdsManager::OnRewardedClosed() {
  return state().rewardedClosedEvent;
}

// ==== start-up and creation ==================================================================

void AdsManager::RegisterStartupRoutine() {
  StartupRoutines::Register(kRoutineName, StartupPhase::AfterFirstScene, [] { AwakeManager(); });
}

void AdsManager::AwakeManager() {
  AwakeStatic::Done("AdsManager");
  QuarnDebugExtensions::SetEnabled(kChannel, Mediation::Service::settings().debugMode);
  // Makes the lifecycle now, so it already exists during the delay before the manager is created.
  bannerLifecycle();
  if constexpr (Host::isEditor)
    CreateManager();
  else
    DelayedCallHandler::DelayedCallScaled([] { CreateManager(); }, kCreateDelay,
                                          /*undestroyable=*/true);
}

void AdsManager::CreateManager() {
  State& s = state();
  if (s.current) return;  // made once per run
  const std::shared_ptr<Mediation::AdNetwork>& network = Mediation::Service::network();
  Mediation::GlobalSettings& settings = network->settings();
  // 1. Global settings.
  settings.RestartInterstitialInterval();
  settings.callbacksOnMainThread = true;
  settings.allowInterstitialWhenRewardedPaysLess = true;
  // 2. The builder; the network must not make a banner of its own.
  Mediation::ManagerBuilder builder(network);
  if (!s.bannerSize && builder.bannerSize() != AdSize::None) s.bannerSize = builder.bannerSize();
  builder.WithBannerSize(AdSize::None);
  if (!s.bannerSize) s.bannerSize = AdSize::Banner;
  // 3. The enabled set.
  const AdTypeFlags enabled = AdsInterop::InitAndGetAd(builder.defaultFormats(), AdTypeFlags::None);
  // 4. The manager. Tracking is allowed only by an accepted consent.
  const bool tracking = settings.userConsent == Mediation::ConsentStatus::Accepted;
  Manager manager;
  try {
    manager = builder.WithEnabledFormats(enabled & builder.defaultFormats())
                  .WithExtras(kDataProcessingExtra, "LDU")
                  .WithExtras(kAdvertiserTrackingExtra, tracking ? "1" : "0")
                  .Initialize();
    if (!manager) throw std::runtime_error("the network made no manager");
  } catch (const Mediation::PlatformNotSupportedException& e) {
    // A desktop run has no ad network: one line says so, and the game plays without adverts.
    s.platformWithoutAds = true;
    engine::Log::info(QuarnDebugExtensions::GetTag(kChannel) + e.what() + ": no adverts");
    return;
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(kChannel, "Initialization", e);
    return;
  }
  // 5 to 12 succeed or fail together: a manager without its close handlers would leave the
  // full-screen flag set for good after its first show.
  try {
    s.current = manager;
    SubscribeInterop(true);
    s.bannerView = manager->GetAdView(*s.bannerSize);
    if (!s.bannerView) throw std::runtime_error("the network made no banner view");
    SubscribeBanner(*s.bannerView, true);
    SubscribeManager(*manager, true, true);
    manager->SetAppReturnAdsEnabled(true);
    RevenueLevelAnalytics::Init();
    InterstitialPacing::Start();
    if (enabled != AdTypeFlags::None && !manager->isTestAdMode()) InitLastPageAd();
    if (const LifecyclePtr& lifecycle = bannerLifecycle()) lifecycle->RestoreImpression();
    if (builder.managerCount() >= 2 && enabled == AdTypeFlags::None) {
      s.promo = builder.WithEnabledFormats(AdTypeFlags::Interstitial)
                    .WithManagerIndex(1)
                    .ClearExtras()
                    .Initialize();
      if (s.promo) SubscribeManager(*s.promo, true, false);
    }
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(kChannel, "Initialization", e);
    UndoCreation();
  }
}

void AdsManager::SetLastPageAdInit(std::function<void()> init) {
  state().lastPageInit = std::move(init);
}

void AdsManager::Reset() {
  UndoCreation();
  state() = State{};
  InterstitialPacing::Reset();
}

}  // namespace Quarn
