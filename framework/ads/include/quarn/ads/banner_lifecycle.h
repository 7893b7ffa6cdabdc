#pragma once
// What the ads manager asks of the banner lifecycle, the object that decides scene by scene
// whether the small banner shows and where (base_banner_lifecycle.h). The ads manager keeps
// one active lifecycle; the default one (SmallBannerAdLifecycle) is made when the manager is
// first used, unless a factory was installed first (AdsManager::SetDefaultBannerLifecycle);
// a game replaces it with BaseBannerLifecycle::Create, which takes over the state.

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
  // Banners left the enabled formats: a banner shown or asked for is hidden now.
  virtual void OnBannersDisabled() = 0;
};

}  // namespace Quarn
