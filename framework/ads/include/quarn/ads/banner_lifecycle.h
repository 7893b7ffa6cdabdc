#pragma once
// What the ads manager asks of the banner lifecycle, the object that decides scene by scene
// whether the small banner shows and where. The ads manager keeps one active lifecycle; the
// default one (BasicBannerLifecycle) is made when the manager is first used, unless a
// factory was installed first (AdsManager::SetDefaultBannerLifecycle), and a game may
// replace it at any time (AdsManager::SetBannerLifecycle).

#include <string>

#include "quarn/ads/mediation.h"

namespace Quarn {

class IBannerLifecycle {
 public:
  virtual ~IBannerLifecycle() = default;
  // Forced shown / hidden / to a position until the end of the scene.
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void SetPositionInternal(Mediation::AdPosition position) = 0;
  // Drops the overrides and applies the scene's rules again.
  virtual void RefreshForCurrentScene() = 0;
  // Applies the scene's rules (after the ads manager's creation, after a transition).
  virtual void RestoreImpression() = 0;
  // The banner is switched on now.
  virtual bool IsVisible() const = 0;
};

// Shows the banner at the bottom centre on every scene but "InitScene", honouring the
// overrides until the next refresh.
class BasicBannerLifecycle : public IBannerLifecycle {
 public:
  void Show() override;
  void Hide() override;
  void SetPositionInternal(Mediation::AdPosition position) override;
  void RefreshForCurrentScene() override;
  void RestoreImpression() override;
  bool IsVisible() const override { return visibleNow_; }

 private:
  void Apply(bool visible);
  int visibleByAPI_ = 0;  // 0: no override; 1: forced visible; 2: forced hidden
  Mediation::AdPosition positionByAPI_ = Mediation::AdPosition::Undefined;
  bool visibleNow_ = false;
};

}  // namespace Quarn
