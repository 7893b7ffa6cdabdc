#pragma once
// The ad mediation interface: what the framework asks of an advertising service, written as
// our own classes. One implementation is installed for the run (the local ad network by
// default, `local_ad_network.h`); the ads manager is its only everyday user.
//
//   auto builder = Mediation::Service::BuildManager();          // from the network's configuration
//   builder.WithEnabledFormats(AdTypeFlags::Interstitial).WithExtras("key", "value");
//   std::shared_ptr<MediationManager> m = builder.Initialize();  // may throw
//   m->OnInterstitialAdClosed += [] { ... };          // always on a later frame
//   if (m->IsReadyAd(AdFormat::Interstitial)) m->ShowAd(AdFormat::Interstitial);
//
// Rules every implementation keeps: callbacks come on the main thread, on a frame after the
// call that caused them (never inside it), and every show the manager accepts ends in exactly
// one closed or failed callback of its format.

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

#include "quarn/core/ads_interop.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/safe_event.h"

namespace Quarn::Mediation {

// ---- enumerations -------------------------------------------------------------------------

// The formats a manager serves, numbered as the debug panel indexes them.
enum class AdFormat : int32_t { Banner = 0, Interstitial = 1, Rewarded = 2 };

// Where the banner sits. Numbers above 2 are at the bottom; Undefined means "no choice".
enum class AdPosition : int32_t {
  TopCenter = 0,
  TopLeft = 1,
  TopRight = 2,
  BottomCenter = 3,
  BottomLeft = 4,
  BottomRight = 5,
  Undefined = 6,
};

// Banner sizes; None means "not chosen" (the builder then makes no banner of its own).
enum class AdSize : int32_t {
  None = 0,
  Banner = 1,
  AdaptiveBanner = 2,
  Leaderboard = 3,
  MediumRectangle = 4
};

enum class ConsentStatus : int32_t { Undefined = 0, Accepted = 1, Denied = 2 };
enum class Audience : int32_t { Mixed = 0, Children = 1, NotChildren = 2 };

// Why an ad could not be loaded or shown.
enum class AdError : int32_t {
  Internal = 0,
  NotReady = 1,
  NoFill = 2,
  Timeout = 3,
  NoConnection = 4,
  Configuration = 5,
  IntervalNotYetPassed = 6,
  AlreadyDisplayed = 7,
  NotForeground = 8,
};

// The bit of AdTypeFlags that stands for a format.
AdTypeFlags ToFlags(AdFormat format);

// ---- data ---------------------------------------------------------------------------------

// What the network tells about one impression.
struct ImpressionData {
  AdFormat format = AdFormat::Banner;
  std::string network;          // the network that served it
  std::string creativeId;       // may be empty
  double revenue = 0;           // this impression, US dollars
  double lifetimeRevenue = 0;   // every impression of the run so far, US dollars
  int32_t impressionDepth = 0;  // impressions so far, this one included
};

// The content of the last-page cross-promotion ad.
struct LastPageAdContent {
  std::string headline;
  std::string adText;
  std::string destinationURL;
  std::string imageURL;
  std::string iconURL;
  bool operator==(const LastPageAdContent&) const = default;
};

// A rectangle in screen pixels, origin at the bottom left.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The network's own configuration: what a new builder starts from.
struct MediationConfig {
  AdSize bannerSize = AdSize::Banner;
  AdTypeFlags defaultFormats = AdTypeFlags::Everything;
  int32_t managerCount = 1;  // managers configured; index 1 serves the promotional manager
};

// ---- global settings ----------------------------------------------------------------------

// Switches that hold for every manager of the network.
class GlobalSettings {
 public:
  virtual ~GlobalSettings() = default;

  bool callbacksOnMainThread = true;
  bool allowInterstitialWhenRewardedPaysLess = true;
  bool mutedAdSounds = false;
  bool debugMode = false;
  ConsentStatus userConsent = ConsentStatus::Undefined;
  Audience taggedAudience = Audience::Mixed;
  int32_t interstitialInterval = 0;  // seconds that must pass between two interstitials
  // Seconds from the start of an installation's first session before its first interstitial.
  int32_t firstSessionInterstitialDelay = 0;
  int32_t bannerRefreshInterval = 30;  // seconds

  // Starts the interstitial interval again from now.
  virtual void RestartInterstitialInterval() = 0;
  // Whether the interval has passed since the last interstitial (or restart).
  virtual bool IsInterstitialIntervalPassed() const = 0;
};

// ---- banner view --------------------------------------------------------------------------

class BannerView {
 public:
  virtual ~BannerView() = default;

  virtual AdSize size() const = 0;
  virtual AdPosition position() const = 0;
  virtual void position(AdPosition position) = 0;
  virtual PixelRect rectInPixels() const = 0;
  virtual bool isActive() const = 0;
  // Switches the banner on (shown, and an impression follows once loaded) or off.
  virtual void SetActive(bool active) = 0;
  virtual bool isReady() const = 0;

  SafeEvent<const ImpressionData&> OnImpression;
  SafeEvent<AdError> OnFailed;
  SafeEvent<> OnLoaded;
  SafeEvent<> OnClicked;
};

// ---- mediation manager --------------------------------------------------------------------

class MediationManager {
 public:
  virtual ~MediationManager() = default;

  virtual int32_t managerIndex() const = 0;
  virtual void SetEnableAd(AdFormat format, bool enabled) = 0;
  virtual bool IsEnabledAd(AdFormat format) const = 0;
  virtual bool IsReadyAd(AdFormat format) const = 0;
  // Interstitial or rewarded; the outcome comes as events on later frames.
  virtual void ShowAd(AdFormat format) = 0;
  virtual void SetAppReturnAdsEnabled(bool enabled) = 0;
  virtual bool isTestAdMode() const = 0;
  // The manager's banner view of `size`, made on first call.
  virtual std::shared_ptr<BannerView> GetAdView(AdSize size) = 0;
  virtual void SetLastPageAdContent(const LastPageAdContent& content) = 0;

  SafeEvent<const ImpressionData&> OnInterstitialAdOpening;
  SafeEvent<const std::string&> OnInterstitialAdFailedToShow;
  SafeEvent<> OnInterstitialAdClosed;
  SafeEvent<> OnInterstitialAdLoaded;
  SafeEvent<AdError> OnInterstitialAdFailedToLoad;
  SafeEvent<> OnInterstitialAdClicked;

  SafeEvent<const ImpressionData&> OnRewardedAdOpening;
  SafeEvent<const std::string&> OnRewardedAdFailedToShow;
  SafeEvent<> OnRewardedAdCompleted;
  SafeEvent<> OnRewardedAdClosed;
  SafeEvent<> OnRewardedAdLoaded;
  SafeEvent<AdError> OnRewardedAdFailedToLoad;
  SafeEvent<> OnRewardedAdClicked;
};

// ---- the network and its builder ----------------------------------------------------------

// Initialize refuses on a platform the network does not serve.
class PlatformNotSupportedException : public std::runtime_error {
 public:
  PlatformNotSupportedException() : std::runtime_error("platform not supported") {}
};

// What a builder hands the network.
struct ManagerOptions {
  AdTypeFlags enabledFormats = AdTypeFlags::None;
  std::map<std::string, std::string> extras;
  int32_t managerIndex = 0;
  AdSize bannerSize = AdSize::None;  // a banner the network makes by itself; None: none
};

class AdNetwork {
 public:
  virtual ~AdNetwork() = default;

  virtual std::string version() const = 0;
  virtual GlobalSettings& settings() = 0;
  virtual MediationConfig config() const = 0;
  // A new manager; throws PlatformNotSupportedException, or anything else on failure.
  virtual std::shared_ptr<MediationManager> Initialize(const ManagerOptions& options) = 0;
  // The first manager made, or null.
  virtual std::shared_ptr<MediationManager> defaultManager() const = 0;
  // Diagnostics; a network without them does nothing.
  virtual void OpenDebugger(int32_t /*managerIndex*/) {}
  virtual void ValidateIntegration() {}
  // Whether the active scene carries a banner of the network's own, which the banner
  // lifecycle must then leave alone. The local network has no such component: never.
  virtual bool SceneHasOwnBanner() const { return false; }
};

class ManagerBuilder {
 public:
  explicit ManagerBuilder(std::shared_ptr<AdNetwork> network);

  AdSize bannerSize() const { return options_.bannerSize; }
  ManagerBuilder& WithBannerSize(AdSize size);
  AdTypeFlags defaultFormats() const { return config_.defaultFormats; }
  int32_t managerCount() const { return config_.managerCount; }
  ManagerBuilder& WithEnabledFormats(AdTypeFlags formats);
  ManagerBuilder& WithExtras(const std::string& key, const std::string& value);
  ManagerBuilder& ClearExtras();
  ManagerBuilder& WithManagerIndex(int32_t index);
  const ManagerOptions& options() const { return options_; }
  // Throws PlatformNotSupportedException, or anything else the network throws.
  std::shared_ptr<MediationManager> Initialize();

 private:
  std::shared_ptr<AdNetwork> network_;
  MediationConfig config_;
  ManagerOptions options_;
};

// The network installed for the run.
class Service {
 public:
  // The installed network; the local ad network, made on first use, when none was installed.
  static const std::shared_ptr<AdNetwork>& network();
  static void Install(std::shared_ptr<AdNetwork> network);
  static GlobalSettings& settings() { return network()->settings(); }
  static ManagerBuilder BuildManager() { return ManagerBuilder(network()); }
  // Forgets the network (tests).
  static void Reset();
};

}  // namespace Quarn::Mediation

namespace Quarn {

template <>
struct EnumNames<Mediation::AdFormat> {
  using F = Mediation::AdFormat;
  static constexpr std::array<std::pair<F, std::string_view>, 3> entries{{
      {F::Banner, "Banner"},
      {F::Interstitial, "Interstitial"},
      {F::Rewarded, "Rewarded"},
  }};
};

template <>
struct EnumNames<Mediation::AdPosition> {
  using P = Mediation::AdPosition;
  static constexpr std::array<std::pair<P, std::string_view>, 7> entries{{
      {P::TopCenter, "TopCenter"},
      {P::TopLeft, "TopLeft"},
      {P::TopRight, "TopRight"},
      {P::BottomCenter, "BottomCenter"},
      {P::BottomLeft, "BottomLeft"},
      {P::BottomRight, "BottomRight"},
      {P::Undefined, "Undefined"},
  }};
};

template <>
struct EnumNames<Mediation::AdSize> {
  using S = Mediation::AdSize;
  static constexpr std::array<std::pair<S, std::string_view>, 5> entries{{
      {S::None, "None"},
      {S::Banner, "Banner"},
      {S::AdaptiveBanner, "AdaptiveBanner"},
      {S::Leaderboard, "Leaderboard"},
      {S::MediumRectangle, "MediumRectangle"},
  }};
};

template <>
struct EnumNames<Mediation::ConsentStatus> {
  using C = Mediation::ConsentStatus;
  static constexpr std::array<std::pair<C, std::string_view>, 3> entries{{
      {C::Undefined, "Undefined"},
      {C::Accepted, "Accepted"},
      {C::Denied, "Denied"},
  }};
};

template <>
struct EnumNames<Mediation::Audience> {
  using A = Mediation::Audience;
  static constexpr std::array<std::pair<A, std::string_view>, 3> entries{{
      {A::Mixed, "Mixed"},
      {A::Children, "Children"},
      {A::NotChildren, "NotChildren"},
  }};
};

template <>
struct EnumNames<Mediation::AdError> {
  using E = Mediation::AdError;
  static constexpr std::array<std::pair<E, std::string_view>, 9> entries{{
      {E::Internal, "Internal"},
      {E::NotReady, "NotReady"},
      {E::NoFill, "NoFill"},
      {E::Timeout, "Timeout"},
      {E::NoConnection, "NoConnection"},
      {E::Configuration, "Configuration"},
      {E::IntervalNotYetPassed, "IntervalNotYetPassed"},
      {E::AlreadyDisplayed, "AlreadyDisplayed"},
      {E::NotForeground, "NotForeground"},
  }};
};

}  // namespace Quarn
