#pragma once
// Scene components that follow the small banner's size and place on the screen. A listener
// is told once when enabled and again whenever ads are switched on or off and whenever the
// banner is shown or hidden; a hidden banner reads as size (0, 0) at anchor (0.5, 0).
//
//   class AdStripSpacer : public BannerListener {
//     void BannerUpdated(engine::Vec2 size, engine::Vec2 anchor) override { ... }
//   };
//
// BannerPannelCollider keeps the object's box collider over the banner, so that touches on
// the banner do not reach the world below it.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/types.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "quarn/ads/mediation.h"

namespace Quarn {

// The screen anchor of a banner position in screen fractions, (0, 0) the lower left:
// bottom-centre is (0.5, 0); anything but the six placements is (0, 0).
engine::Vec2 BannerAnchor(Mediation::AdPosition position);

class BannerListener : public engine::Component {
 public:
  // `size` in screen pixels; `anchor` as BannerAnchor gives it.
  virtual void BannerUpdated(engine::Vec2 size, engine::Vec2 anchor);
  void onEnable() override;
  void onDisable() override;
  // Tells BannerUpdated the banner's present size and anchor.
  void UpdateBanner();
  const char* typeName() const override { return "BannerListener"; }
};

class BannerPannelCollider : public BannerListener {
 public:
  static constexpr float kDepth = 0.01f;  // world units: the collider is a thin box

  float margin = 0.2f;  // both sides grow by margin x the banner's height
  engine::Ref<engine::BoxCollider> collider2d;
  engine::Ref<engine::Camera> mainCamera;

  void onCreate() override;
  // Sizes and places the collider; without a collider nothing, without a camera it shrinks
  // to nothing at the world origin.
  void BannerUpdated(engine::Vec2 size, engine::Vec2 anchor) override;
  const char* typeName() const override { return "BannerPannelCollider"; }
};

// Keeps a screen rectangle clear of the banner: while the banner shows at the bottom (or the
// top) of the screen, the rectangle's bottom (or top) edge moves in by as much of the banner
// as reaches into it, so what the rectangle takes (a joystick's touch area) starts beside
// the strip and a press on the banner never lands there.
class BannerInset : public BannerListener {
 public:
  void BannerUpdated(engine::Vec2 size, engine::Vec2 anchor) override;
  void lateUpdate() override;  // follows the layout (safe area, screen turns)
  void onDisable() override;
  const char* typeName() const override { return "BannerInset"; }
  float inset() const { return applied_; }  // canvas units, at the edge the banner is on

 private:
  void Apply();
  engine::Vec2 banner_{0, 0};  // pixels
  bool atTop_ = false;
  float applied_ = 0;  // canvas units, now taken off the edge below
  bool appliedTop_ = false;
};

// Lets scenes carry BannerPannelCollider (field "margin") and BannerInset; idempotent.
void RegisterBannerTypes();

}  // namespace Quarn
