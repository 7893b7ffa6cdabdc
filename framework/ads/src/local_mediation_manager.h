/*
 * Declares an ad network that runs inside the program, with timed jobs in place of a remote
 * service. The network's state holds the job list, the ad now on screen, the running totals and
 * the on-screen pictures. Managers and banner views point back to their owners with plain
 * pointers, while jobs and callers may hold on to objects for longer. Weak pointers, generation
 * counters and the Detach calls exist to deal with that difference in lifetime.
 */
#pragma once
// The local network's managers and banner views, and the network's private state.

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "quarn/ads/local_ad_network.h"

namespace Quarn::Mediation {

// Declared early because the network's state and the banner view refer to the manager before its
// definition; a pointer or weak_ptr to an incomplete type is enough there.
class LocalMediationManager;
class LocalBannerView;

class LocalGlobalSettings final : public GlobalSettings {
 public:
  void RestartInterstitialInterval() override;
  bool IsInterstitialIntervalPassed() const override;
  // Minus infinity makes the time since the last restart infinite, so before the first restart no
  // finite interval can still be running.
  double lastRestart = -std::numeric_limits<double>::infinity();  // unscaled seconds
};

// Windowed pictures of the ads; nothing is made without a display.
class LocalAdViews {
 public:
  void ShowFullscreen(AdFormat format, const ImpressionData& impression,
                      std::function<void()> onClose, std::function<void()> onClick);
  void HideFullscreen();
  void ShowBanner(const PixelRect& rect, const std::string& label);
  void HideBanner();
  ~LocalAdViews();

 private:
  // References, not owners: the objects live in the engine and are destroyed explicitly by the
  // hide calls and the destructor. Each get() may yield null and has to be tested before use.
  engine::Ref<engine::SceneObject> canvas_, fullscreen_, banner_;
  engine::SceneObject* canvas();
};

// Defined in this header so that the managers and banner views can reach the network's private
// members.
struct LocalAdNetwork::Impl {
  struct Job {
    double due;
    uint64_t id;
    std::function<void()> run;
  };
  struct Visible {
    // Weak, so an ad on screen does not keep its manager alive. It must be locked and tested
    // before use.
    std::weak_ptr<LocalMediationManager> manager;
    AdFormat format;
    bool rewardEarned = false;
    // Zero can stand for no job, because nextJob starts at 1.
    uint64_t closeJob = 0;
  };

  LocalGlobalSettings settings;
  std::vector<Job> jobs;
  uint64_t nextJob = 1;
  std::optional<Visible> visible;
  std::array<std::optional<std::string>, 3> failNext;
  double lifetimeRevenue = 0;
  int32_t depth = 0;
  LocalAdViews views;

  static double Now();
  uint64_t Schedule(double delay, std::function<void()> run);
  void Cancel(uint64_t id);
};

class LocalBannerView final : public BannerView,
                              public std::enable_shared_from_this<LocalBannerView> {
 public:
  // The owner is taken by reference, so owner_ starts out non-null, but it is stored as a plain
  // pointer that does not keep the manager alive.
  LocalBannerView(LocalMediationManager& owner, AdSize size) : owner_(&owner), size_(size) {}

  AdSize size() const override { return size_; }
  AdPosition position() const override { return position_; }
  void position(AdPosition position) override;
  PixelRect rectInPixels() const override;
  bool isActive() const override { return active_; }
  void SetActive(bool active) override;
  bool isReady() const override { return ready_; }

  void Load();
  void Unload();
  // An impression now (delivered on the next frame).
  void Impression();
  // The banner is held through shared_ptr and may outlive its manager. After this call owner_ is
  // null, so code that uses it must test it first.
  void Detach() { owner_ = nullptr; }

 private:
  void ScheduleRefresh();
  void ShowPicture();

  LocalMediationManager* owner_;
  AdSize size_;
  AdPosition position_ = AdPosition::BottomCenter;
  bool active_ = false, ready_ = false, loading_ = false;
  // A delayed job can remember the value current when it was made and compare it on running; a
  // difference means that the job is stale.
  uint64_t generation_ = 0;  // drops loads and refreshes made before the latest change
};

class LocalMediationManager final : public MediationManager,
                                    public std::enable_shared_from_this<LocalMediationManager> {
 public:
  LocalMediationManager(LocalAdNetwork& network, ManagerOptions options);
  ~LocalMediationManager() override;

  int32_t managerIndex() const override { return options_.managerIndex; }
  void SetEnableAd(AdFormat format, bool enabled) override;
  bool IsEnabledAd(AdFormat format) const override;
  bool IsReadyAd(AdFormat format) const override;
  void ShowAd(AdFormat format) override;
  void SetAppReturnAdsEnabled(bool enabled) override { appReturn_ = enabled; }
  bool isTestAdMode() const override;
  std::shared_ptr<BannerView> GetAdView(AdSize size) override;
  void SetLastPageAdContent(const LastPageAdContent& content) override { lastPage_ = content; }

  // Starts loading every enabled format.
  void Start();
  void SetReady(AdFormat format, bool ready);
  // Empty until SetLastPageAdContent is first called; each later call replaces the stored content.
  const std::optional<LastPageAdContent>& lastPage() const { return lastPage_; }
  bool appReturnAds() const { return appReturn_; }
  const std::shared_ptr<LocalBannerView>& banner() const { return banner_; }

  // Hands `call` to the next-frame queue; it runs only while this manager still exists.
  void Deliver(std::function<void(LocalMediationManager&)> call);
  LocalAdNetwork* network() const { return network_; }
  // The impression of one shown ad of `format`: the network's totals advance.
  ImpressionData NextImpression(AdFormat format);
  void Detach();

 private:
  void Load(AdFormat format);
  void FailShow(AdFormat format, const std::string& error);

  LocalAdNetwork* network_;
  ManagerOptions options_;
  AdTypeFlags enabled_ = AdTypeFlags::None;
  std::array<bool, 3> ready_{};
  std::array<uint64_t, 3> loadGeneration_{};
  // Shared ownership lets a caller keep the banner after the manager is gone, which is why the
  // banner has a Detach of its own.
  std::shared_ptr<LocalBannerView> banner_;
  std::optional<LastPageAdContent> lastPage_;
  bool appReturn_ = false;
};

}  // namespace Quarn::Mediation
