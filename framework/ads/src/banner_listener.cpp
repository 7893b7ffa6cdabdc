/*
 * Keeps components informed of where the banner ad sits and how large it is. While enabled, a
 * BannerListener is subscribed to the ads manager's events; whichever one fires, UpdateBanner
 * reads the present state afresh and passes a size in pixels and an anchor to BannerUpdated.
 * BannerPannelCollider turns these into a world-space box over the banner.
 */
#include "quarn/ads/banner_listener.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/shell/get_screen.h"

namespace Quarn {

using Mediation::AdPosition;

// Anchors are shares of the screen counted from its bottom left corner, so y is 1 at the top.
engine::Vec2 BannerAnchor(AdPosition position) {
  switch (position) {
    case AdPosition::TopCenter:
      return {0.5f, 1};
    case AdPosition::TopLeft:
      return {0, 1};
    case AdPosition::TopRight:
      return {1, 1};
    case AdPosition::BottomCenter:
      return {0.5f, 0};
    case AdPosition::BottomLeft:
      return {0, 0};
    case AdPosition::BottomRight:
      return {1, 0};
    default:
      return {0, 0};
  }
}

// ==== BannerListener =========================================================================

namespace {
// One identity per listener and event, so that the disable step takes back what the enable
// step added.
engine::Action<void(bool)> enabledAction(BannerListener* l) {
  // The lambda holds the bare pointer, so onDisable has to take the delegate back before the
  // listener is destroyed.
  return engine::Action<void(bool)>::keyed(l, 1, [l](bool) { l->UpdateBanner(); });
}
engine::Action<void()> bannerAction(BannerListener* l, uint64_t key) {
  return engine::Action<void()>::keyed(l, key, [l] { l->UpdateBanner(); });
}
}  // namespace

void BannerListener::BannerUpdated(engine::Vec2, engine::Vec2) {}

void BannerListener::UpdateBanner() {
  if (AdsManager::GetBannerVisible())
    BannerUpdated(AdsManager::GetBannerSizeInPX(), BannerAnchor(AdsManager::GetAdPos()));
  else
    BannerUpdated({0, 0}, {0.5f, 0});
}

void BannerListener::onEnable() {
  // The events only tell of later changes, so the present state is passed on first.
  UpdateBanner();
  AdsManager::OnAdsEnabled().Add(enabledAction(this));
  AdsManager::OnBannerHidden().Add(bannerAction(this, 2));
  AdsManager::OnBannerShown().Add(bannerAction(this, 3));
}

void BannerListener::onDisable() {
  AdsManager::OnAdsEnabled().Remove(enabledAction(this));
  AdsManager::OnBannerHidden().Remove(bannerAction(this, 2));
  AdsManager::OnBannerShown().Remove(bannerAction(this, 3));
}

// ==== BannerPannelCollider ===================================================================

void BannerPannelCollider::onCreate() {
  collider2d = object().getComponent<engine::BoxCollider>();
  mainCamera = GetScreen::FindCamera();
}

void BannerPannelCollider::BannerUpdated(engine::Vec2 size, engine::Vec2 anchor) {
  engine::BoxCollider* box = collider2d.get();
  if (!box) return;
  engine::Vec2 world{0, 0};
  engine::Vec3 position{0, 0, 0};
  if (const engine::Camera* cam = mainCamera.get()) {
    // Subtracting the world point of pixel (0, 0) leaves a length that does not depend on where
    // the camera stands.
    const engine::Vec3 origin = cam->screenToWorldPoint({0, 0, 0});
    world = engine::Vec2(cam->screenToWorldPoint({size.x, size.y, 0}) - origin);
    position = cam->screenToWorldPoint(
        {anchor.x * float(engine::Screen::width()), anchor.y * float(engine::Screen::height()), 0});
  }
  const float w = world.x, h = world.y;
  // The margin is a share of the height on both axes: w 4, h 1 and margin 0.5 give 4.5 by 1.5.
  box->size = {w + h * margin, h + h * margin, kDepth};
  // Shifts the box from the screen edge inwards: anchor (1, 1) with w 4 and h 1 gives (-2, -0.5),
  // and an anchor x of 0.5 gives no shift.
  box->center = {(1 - 2 * anchor.x) * w / 2, (1 - 2 * anchor.y) * h / 2, 0};
  transform().setPosition({position.x, position.y, 0});
}

void RegisterBannerTypes() {
  engine::registerComponent<BannerPannelCollider>(
      "BannerPannelCollider", [](auto& t) { t.field("margin", &BannerPannelCollider::margin); });
}

}  // namespace Quarn
