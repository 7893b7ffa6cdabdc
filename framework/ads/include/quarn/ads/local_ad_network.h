#pragma once
// The local ad network: the mediation interface served by house ads, configured by the
// resource "AdNetworkSettings.json". Each format fills after a delay (or never), may fail to
// load or to show, and pays a set revenue per impression. In a window a full-screen ad is an
// overlay above the service canvas with a close button, and the banner is a strip at its
// position; without a window nothing is drawn and an ad closes after its display seconds.
//
//   {"supported_platforms": ["android", "ios"], "test_mode": false, "debug_mode": false,
//    "consent": "Undefined", "manager_count": 1, "interstitial_interval": 60,
//    "first_session_delay": 180,
//    "formats": {"Interstitial": {"fill": true, "fill_delay": 2, "display_seconds": 5,
//                                 "network": "HouseAds", "creative_id": "shop-1",
//                                 "revenue": 0.01}}}
//
// Per format: "fill" (bool), "fill_delay" (seconds, >= 0), "load_failure" (an AdError name:
// every load fails with it), "show" ("close" or "fail"), "display_seconds" (>= 0; 0: only the
// close button ends the ad), "reward" (bool, rewarded: the reward is earned before the close),
// "network", "creative_id", "revenue" (US dollars per impression, >= 0), "depth" (impressions
// one shown ad counts for, >= 1). A missing or broken file logs one line naming the file and
// the member (never a value) and the network fills nothing. The configuration is never logged.
//
// Timing: the delays count unscaled seconds; each callback is handed to the next-frame queue,
// so it never runs inside the call that caused it. A test steps frames and drives the network
// with the operations under "test driver".

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/application.h"
#include "quarn/ads/mediation.h"

namespace Quarn::Mediation {

struct LocalFormatSettings {
  bool fill = false;
  float fill_delay = 1;                 // unscaled seconds from a load to ready
  std::optional<AdError> load_failure;  // every load of the format fails with it
  bool show_fails = false;              // "show": "fail"
  float display_seconds = 5;            // 0: the close button only
  bool reward = true;                   // rewarded: completes before the close
  std::string network = "HouseAds";
  std::string creative_id;
  double revenue = 0;  // US dollars per impression
  int32_t depth = 1;   // impressions one shown ad counts for
};

struct LocalAdNetworkSettings {
  static constexpr const char* kResourceName = "AdNetworkSettings";

  std::vector<engine::RuntimePlatform> supported_platforms{engine::RuntimePlatform::Android,
                                                           engine::RuntimePlatform::IPhonePlayer};
  bool test_mode = false;
  bool debug_mode = false;
  ConsentStatus consent = ConsentStatus::Undefined;
  int32_t manager_count = 1;
  int32_t interstitial_interval = 0;  // seconds
  int32_t first_session_delay = 0;    // seconds of a first session without interstitials
  AdTypeFlags default_formats =
      AdTypeFlags::Small | AdTypeFlags::Interstitial | AdTypeFlags::Rewarded;
  AdSize banner_size = AdSize::Banner;
  std::array<LocalFormatSettings, 3> formats;  // by AdFormat number

  const LocalFormatSettings& of(AdFormat format) const { return formats[size_t(format)]; }
  LocalFormatSettings& of(AdFormat format) { return formats[size_t(format)]; }

  // Settings from JSON text. On a problem: `problem` says what (naming `source` and the
  // member, never a value) and the result fills nothing.
  static LocalAdNetworkSettings FromJson(std::string_view text, std::string_view source,
                                         std::string* problem);
  // The resource, with the one-line report of a missing or broken file.
  static LocalAdNetworkSettings Load();
};

class LocalMediationManager;
class LocalBannerView;
class LocalGlobalSettings;

class LocalAdNetwork final : public AdNetwork, public std::enable_shared_from_this<LocalAdNetwork> {
 public:
  static constexpr const char* kCanvasName = "AdNetworkCanvas";
  static constexpr int kCanvasSortingOrder = 32767;  // above the service canvas

  explicit LocalAdNetwork(LocalAdNetworkSettings settings);
  ~LocalAdNetwork() override;
  // The network configured by the resource.
  static std::shared_ptr<LocalAdNetwork> FromResource();

  // ---- AdNetwork ----
  std::string version() const override { return "local-1.0"; }
  GlobalSettings& settings() override;
  MediationConfig config() const override;
  std::shared_ptr<MediationManager> Initialize(const ManagerOptions& options) override;
  std::shared_ptr<MediationManager> defaultManager() const override;
  // One log line on the manager's state (readiness, the ad on screen); never the settings.
  void OpenDebugger(int32_t managerIndex) override;
  // One log line per manager that lacks a format its builder enabled from the start.
  void ValidateIntegration() override;

  const LocalAdNetworkSettings& configuration() const { return config_; }
  // Every manager made, in order (index 0 is the first).
  const std::vector<std::shared_ptr<LocalMediationManager>>& managers() const { return managers_; }
  // The extras the manager at `index` was made with.
  const ManagerOptions* optionsOf(size_t index) const;

  // ---- test driver ----
  // Makes the format ready (loaded) or not at once, on the manager at `managerIndex`.
  void SetReady(AdFormat format, bool ready, size_t managerIndex = 0);
  // The next show of `format` fails with `error`.
  void FailNextShow(AdFormat format, std::string error = "Internal");
  // Presses the close button of the visible full-screen ad; false when none is visible.
  bool Close();
  // The visible rewarded ad earns its reward now; false when none is visible.
  bool CompleteReward();
  // The banner view of the manager at `managerIndex` reports an impression.
  bool BannerImpression(size_t managerIndex = 0);
  std::optional<LastPageAdContent> LastPageContent(size_t managerIndex = 0) const;
  // The next banner view asked for is refused with an exception.
  void ThrowOnNextBannerView() { throwOnBannerView_ = true; }
  // The next show of a full-screen ad throws instead of showing.
  void ThrowOnNextShow() { throwOnShow_ = true; }
  // The format of the full-screen ad on screen, if any.
  std::optional<AdFormat> visibleAd() const;
  // Accepted shows and ends (closed or failed callbacks delivered) so far.
  int acceptedShows() const { return accepted_; }
  int endedShows() const { return ended_; }

  // Advances timers; the engine's frame pump calls it once per frame.
  void Tick(double now);

 private:
  friend class LocalMediationManager;
  friend class LocalBannerView;
  friend class LocalGlobalSettings;
  struct Impl;
  LocalAdNetworkSettings config_;
  std::unique_ptr<Impl> impl_;
  std::vector<std::shared_ptr<LocalMediationManager>> managers_;
  std::vector<ManagerOptions> options_;
  int accepted_ = 0, ended_ = 0;
  bool throwOnBannerView_ = false;
  bool throwOnShow_ = false;
};

}  // namespace Quarn::Mediation
