#pragma once
// The framework's advertising: creates the mediation manager some seconds after start, keeps
// the enabled formats in step with it, shows interstitial and rewarded ads, turns the
// network's callbacks into these events, keeps AdsInterop's full-screen flag, mutes the ads'
// sound with the game, remembers the network that served each format last and feeds
// impressions to the revenue milestones.
//
//   AdsManager::OnInterstitialClosed() += [] { resume(); };
//   AdsManager::ShowInterstitial();  // closed follows in every case, never inside this call
//   if (!AdsManager::ShowRewardedVideoAd()) ...;  // refused: the rewarded close still follows
//
// A close event's listener may ask for the next ad at once; the full-screen flag then stays
// up from one ad to the next. Everything is static and main-thread only. Before the manager exists
// (the first seconds of a run, or the whole run when creation failed) every show is refused, the
// banner stays off and GetBannerSizeInPX() is (0, 0).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/types.h"
#include "quarn/ads/banner_lifecycle.h"
#include "quarn/ads/mediation.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class AdsManager {
 public:
  using Manager = std::shared_ptr<Mediation::MediationManager>;
  using BannerViewPtr = std::shared_ptr<Mediation::BannerView>;
  using LifecyclePtr = std::shared_ptr<IBannerLifecycle>;

  static constexpr const char* kLastActiveNetworkPref = "LastActiveNetwork";  // + format name
  static constexpr const char* kRoutineName = "AdsManager.AwakeManager";
  static constexpr float kCreateDelay = 5;  // scaled seconds after the first scene
  // Mediation extras of the main manager.
  static constexpr const char* kDataProcessingExtra = "DataProcessingOptions";
  static constexpr const char* kAdvertiserTrackingExtra = "AdvertiserTrackingEnabled";

  // ---- showing ----
  // On the main manager; when refused, OnInterstitialClosed follows on the next frame.
  static void ShowInterstitial();
  // True when taken; when refused, the rewarded close follows on the next frame.
  static bool ShowRewardedVideoAd();
  // Interstitial or rewarded on `manager` (see the .cpp for the outcomes; a show that the
  // network throws from is refused); true: taken.
  static bool ShowInternal(Mediation::AdFormat format, const Manager& manager);
  static void ResetLastInterstitialTime();

  // ---- interstitial pacing ----
  // Runs of this installation that made the manager; the first is the first session.
  static constexpr const char* kSessionsPref = "quarnAdsSessions";
  // Remote values, whole seconds from 0 to a day, that replace the network's own pacing
  // (GlobalSettings' interstitialInterval and firstSessionInterstitialDelay) once ready.
  static constexpr const char* kIntervalConfigKey = "QuarnAdsInterstitialInterval";
  static constexpr const char* kFirstSessionDelayConfigKey = "QuarnAdsFirstSessionDelay";
  // While `hold` answers true no interstitial is shown (the game holds them back during its
  // tutorial); the request is refused like one the network cannot serve.
  static void SetInterstitialHold(std::function<bool()> hold);
  // Why an interstitial would be refused now: the game's hold, the first seconds of a first
  // session, or the interval since the last one; "" when nothing holds it back.
  static std::string InterstitialHeldBack();
  // This run is the installation's first (known once the manager exists).
  static bool IsFirstSession();

  // ---- state ----
  // Every format of `types` is enabled (so None always is).
  static bool IsAdsEnabled(AdTypeFlags types);
  // The stored "LastActiveNetwork" text of the format, or "".
  static std::string GetInfoLastActiveAd(Mediation::AdFormat type);
  static const Manager& current();
  static const Manager& promo();  // interstitials only, when all ads are disabled
  static const BannerViewPtr& bannerView();

  // ---- banner ----
  static bool GetBannerVisible();
  // The banner view's position, or bottom-centre without one.
  static Mediation::AdPosition GetAdPos();
  // The banner view's size in screen pixels, or (0, 0) without one.
  static engine::Vec2 GetBannerSizeInPX();
  static void HideSmallBanner();
  static void ShowSmallBanner();
  static void SetBannerPosition(Mediation::AdPosition position);
  static void RefreshSmallBannerForCurrentScene();
  // Switches the banner view: OnBannerShown and on, or OnBannerHidden and off.
  static void SetBannerActiveInternal(bool active);
  // The active lifecycle; made with the default factory on first use.
  static const LifecyclePtr& bannerLifecycle();
  // The active lifecycle as it is, without making one.
  static IBannerLifecycle* bannerLifecycleIfAny();
  static void SetBannerLifecycle(LifecyclePtr lifecycle);
  // What the first use makes when no lifecycle was set (SmallBannerAdLifecycle by default).
  static void SetDefaultBannerLifecycle(std::function<LifecyclePtr()> factory);
  // The size the manager's banner view is made with; chosen at creation when unset.
  static std::optional<Mediation::AdSize> bannerSize();
  static void bannerSize(Mediation::AdSize size);

  // ---- events ----
  static SafeEvent<bool>& OnAdsEnabled();  // the new AllowAdditionalAd
  static SafeEvent<>& OnBannerShown();
  static SafeEvent<>& OnBannerHidden();
  static SafeEvent<>& OnInterstitialShown();
  static SafeEvent<>& OnInterstitialClosed();
  static SafeEvent<>& OnRewardedShown();
  static SafeEvent<>& OnRewardedComplete();
  static SafeEvent<>& OnRewardedClosed();

  // ---- start-up and creation ----
  // Registers AwakeManager as a start-up routine after the first scene (idempotent).
  static void RegisterStartupRoutine();
  // Forces the ADS channel to the network's debug mode and schedules CreateManager.
  static void AwakeManager();
  // Creates the mediation manager and everything that hangs on it; on any failure nothing
  // stays half made (no manager, no subscriptions).
  static void CreateManager();
  // The last-page cross-promotion's set-up, run at creation when ads are enabled outside test
  // mode. Until one is installed the call is only logged.
  static void SetLastPageAdInit(std::function<void()> init);

  // Back to the state before first use (tests).
  static void Reset();
};

}  // namespace Quarn
