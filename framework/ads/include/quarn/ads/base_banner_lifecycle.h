#pragma once
// The banner lifecycle: decides, scene by scene, whether the small banner shows and where.
// It hides the banner while the screen fades between scenes, applies the scene's rules again
// once the next scene is fully visible, lets code force the banner on, off or to a position
// until the next transition, and yields to every view of higher order in the ordered-views
// stack (it asks for the lowest order there is).
//
//   class MyLifecycle : public SmallBannerAdLifecycle {
//     bool IsVisibleOnScene(const std::string& scene) override { return scene != "Shop"; }
//   };
//   BaseBannerLifecycle::Create<MyLifecycle>();  // takes over from the active one
//   AdsManager::HideSmallBanner();               // hidden until the next transition
//
// Exactly one lifecycle is active: the ads manager's bannerLifecycle(), which owns it. One
// that is no longer active shows nothing (IsAllowedToShow answers false). A destroyed
// lifecycle leaves the screen-fade receivers; the ordered-views stack finds it gone and
// drops it. Main thread only. Every reason for not showing is logged on the ADS channel.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "quarn/ads/ads_manager.h"
#include "quarn/ads/banner_lifecycle.h"
#include "quarn/ads/mediation.h"
#include "quarn/scenes/fade_callback_receiver.h"
#include "quarn/shell/ordered_views.h"

namespace Quarn {

class BaseBannerLifecycle : public IBannerLifecycle,
                            public IFadeCallbackReceiver,
                            public IOrderedView {
 public:
  // visibleByAPI: the code's override until the end of the scene.
  static constexpr int32_t kNoOverride = 0, kForcedVisible = 1, kForcedHidden = 2;

  ~BaseBannerLifecycle() override;
  BaseBannerLifecycle(const BaseBannerLifecycle&) = delete;
  BaseBannerLifecycle& operator=(const BaseBannerLifecycle&) = delete;

  // Makes a `T` that takes over from the active lifecycle (its state, its place among the
  // ordered views and among the screen-fade receivers) and becomes the active one.
  template <class T, class... Args>
  static std::shared_ptr<T> Create(Args&&... args) {
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    made->TakeOver(made);
    return made;
  }

  // ---- the ads manager's entry points ----
  void Show() override;
  void Hide() override;
  // Throws std::invalid_argument naming `position` when it is no banner position.
  void SetPositionInternal(Mediation::AdPosition position) override;
  void RefreshForCurrentScene() override;
  void RestoreImpression() override;
  bool IsVisible() const override { return visibleNow_; }
  // Hides the banner (not as an override: the next scene's rules decide again).
  void OnBannersDisabled() override;

  // The decisions for a scene (logged when the banner may not show).
  bool IsVisible(const std::string& scene);
  // The forced position, else the scene's; with no scene, the banner view's present one.
  Mediation::AdPosition GetPosition(const std::string& scene);

  // ---- virtual operations ----
  // Lifecycles of exactly one class are one view to the ordered-views stack.
  bool Equals(const IOrderedView& other) const override;
  std::size_t GetHashCode() const;
  void OnScreenBeganToGetDark() override;
  void OnScreenBecameFullyVisible() override;
  void OnVisibilityChanged(bool visible) override;
  virtual bool IsVisibleOnScene(const std::string& scene_name);
  // The lowest order there is: every other ordered view outranks the banner.
  virtual int32_t GetVisibleOrder();
  virtual Mediation::AdPosition GetPositionOnScene(const std::string& scene_name);
  // Undefined: hide the banner during fades. A defined position switches the banner view on
  // there directly, outside the ordered views.
  virtual Mediation::AdPosition GetPositionOnScreenFade();
  virtual void OnPositionChanged(Mediation::AdPosition position);

  // ---- state ----
  int32_t visibleByAPI() const { return visibleByAPI_; }
  Mediation::AdPosition positionByAPI() const { return positionByAPI_; }
  bool visibleNow() const { return visibleNow_; }
  bool shouldVisible() const { return shouldVisible_; }
  bool screenIsFaded() const { return screenIsFaded_; }
  // The checks before asking the ordered views for a place, in order; the first that fails
  // logs its reason.
  bool IsAllowedToShow();

 protected:
  // Registers with the screen fade; not active until made so (Create does).
  BaseBannerLifecycle();

  // Moves the banner view and tells OnPositionChanged.
  void SetPositionNative(Mediation::AdPosition position);
  // Asks the ordered views for the banner's place; they answer through OnVisibilityChanged.
  void ShowInternal();
  // Leaves the ordered views and switches the banner view off.
  void HideInternal();

 private:
  void TakeOver(std::shared_ptr<BaseBannerLifecycle> self);

  int32_t visibleByAPI_ = kNoOverride;
  Mediation::AdPosition positionByAPI_ = Mediation::AdPosition::Undefined;
  bool visibleNow_ = false;
  bool shouldVisible_ = false;
  bool screenIsFaded_ = false;
};

// The framework's default lifecycle, made by the ads manager on first use.
class SmallBannerAdLifecycle : public BaseBannerLifecycle {
 public:
  SmallBannerAdLifecycle() = default;
};

}  // namespace Quarn
