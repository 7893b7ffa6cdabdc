/*
 * Tells scene components how much of the screen the ad banner takes. A listener reads the banner's
 * state from AdsManager when enabled and again on the enabled, hidden and shown events, then
 * passes size and anchor to BannerUpdated. One component keeps them and shifts an edge of its
 * rectangle in lateUpdate; another fits a box collider at once. A hidden banner arrives as size
 * zero.
 */
#include "quarn/ads/banner_listener.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/data/registry.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/shell/get_screen.h"

namespace Quarn {

using Mediation::AdPosition;

// Anchors are fractions of the screen from its bottom left; a position without a case counts as
// bottom left.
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
  return engine::Action<void(bool)>::keyed(l, 1, [l](bool) { l->UpdateBanner(); });
}
engine::Action<void()> bannerAction(BannerListener* l, uint64_t key) {
  return engine::Action<void()>::keyed(l, key, [l] { l->UpdateBanner(); });
}
}  // namespace

void BannerListener::BannerUpdated(engine::Vec2, engine::Vec2) {}

// Visibility is asked of the lifecycle, not of the view, because AdsManager raises the shown event
// before it activates the view.
void BannerListener::UpdateBanner() {
  if (AdsManager::GetBannerVisible())
    BannerUpdated(AdsManager::GetBannerSizeInPX(), BannerAnchor(AdsManager::GetAdPos()));
  else
    BannerUpdated({0, 0}, {0.5f, 0});
}

void BannerListener::onEnable() {
  // The events tell only of later changes, so a banner already on screen must be read here.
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

// ==== BannerInset ============================================================================

// Placed once a frame, after the layout has shown where the edges are: a change heard
// between layouts would measure an edge that has not moved yet.
void BannerInset::BannerUpdated(engine::Vec2 size, engine::Vec2 anchor) {
  banner_ = size;
  atTop_ = anchor.y > 0.5f;
}

void BannerInset::lateUpdate() {
  Apply();
}

void BannerInset::onDisable() {
  // Without the base call the handlers would stay subscribed, holding a pointer to this object.
  BannerListener::onDisable();
  banner_ = {0, 0};
  if (auto* rt = object().getComponent<engine::ui::RectTransform>(); rt && applied_ > 0) {
    engine::Vec2 lo = rt->offsetMin(), hi = rt->offsetMax();
    if (appliedTop_)
      hi.y += applied_;
    else
      lo.y -= applied_;
    rt->setOffsetMin(lo);
    rt->setOffsetMax(hi);
  }
  // Enabling again then starts from the restored offsets.
  applied_ = 0;
}

void BannerInset::Apply() {
  auto* rt = object().getComponent<engine::ui::RectTransform>();
  if (!rt) return;
  const engine::ui::Canvas* canvas = engine::ui::rootCanvasOf(object());
  const float scale = canvas ? canvas->scaleFactor() : 1.0f;  // pixels per canvas unit
  // The edges as they are without the inset, in screen pixels from the bottom.
  const engine::ui::Rect r = rt->rect();
  // The applied inset is taken out, or each frame would measure its own result. With scale 2, a
  // 150 px bottom banner and an edge at 40 px, need is (150 - 40) / 2 = 55; next frame the edge is
  // at 150 px, 150 - 55 * 2 gives 40 again, and need stays 55.
  const float bottom = rt->localToScreen(r.min()).y - (appliedTop_ ? 0 : applied_) * scale;
  const float top = rt->localToScreen(r.max()).y + (appliedTop_ ? applied_ : 0) * scale;
  float need = 0;
  if (banner_.y > 0)
    need = atTop_ ? std::max(0.0f, top - (float(engine::Screen::height()) - banner_.y)) / scale
                  : std::max(0.0f, banner_.y - bottom) / scale;
  // Differences under a quarter of a canvas unit on the same side do not rewrite the offsets.
  if (std::abs(need - applied_) < 0.25f && atTop_ == appliedTop_) return;
  engine::Vec2 lo = rt->offsetMin(), hi = rt->offsetMax();
  // The old inset leaves by the side it was applied to, which may not be the banner's side now.
  if (appliedTop_)
    hi.y += applied_;
  else
    lo.y -= applied_;
  if (atTop_)
    hi.y -= need;
  else
    lo.y += need;
  rt->setOffsetMin(lo);
  rt->setOffsetMax(hi);
  applied_ = need;
  appliedTop_ = atTop_;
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
    const engine::Vec3 origin = cam->screenToWorldPoint({0, 0, 0});
    world = engine::Vec2(cam->screenToWorldPoint({size.x, size.y, 0}) - origin);
    position = cam->screenToWorldPoint(
        {anchor.x * float(engine::Screen::width()), anchor.y * float(engine::Screen::height()), 0});
  }
  const float w = world.x, h = world.y;
  // The margin is a share of the height on both axes: w 6, h 1 and margin 0.2 give 6.2 by 1.2.
  box->size = {w + h * margin, h + h * margin, kDepth};
  // The object sits on the anchor point, so the box shifts inwards by half the banner: anchor (1,
  // 1) gives (-w / 2, -h / 2).
  box->center = {(1 - 2 * anchor.x) * w / 2, (1 - 2 * anchor.y) * h / 2, 0};
  transform().setPosition({position.x, position.y, 0});
}

void RegisterBannerTypes() {
  engine::registerComponent<BannerInset>("BannerInset", [](auto&) {});
  engine::registerComponent<BannerPannelCollider>(
      "BannerPannelCollider", [](auto& t) { t.field("margin", &BannerPannelCollider::margin); });
}

}  // namespace Quarn
