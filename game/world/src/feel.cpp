#include "game/world/feel.h"

#include <cmath>
#include <memory>

#include "engine/core/display.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"

namespace petshop {

namespace {
constexpr float kTau = 6.28318530718f;
}

void Bobbing::start() {
  home_ = transform().localPosition();
  homeSet_ = true;
}

void Bobbing::update() {
  if (!engine::Display::shown() || !homeSet_ || period <= 0) return;
  const float s = std::sin(kTau * engine::gameTime().unscaledTimeF() / period);
  transform().setLocalPosition(home_ + axis * (amplitude * s));
}

void Bobbing::onDisable() {
  if (homeSet_) transform().setLocalPosition(home_);
}

namespace Feel {

engine::Vec3 PopCurve(float t, float strength) {
  if (t <= 0 || t >= 1) return engine::Vec3(1);
  // Up on the first third, then a damped swing below rest and back; the width moves against
  // the height, so it stretches going up and squashes as it lands.
  const float up = t < 0.35f ? std::sin(t / 0.35f * kTau / 4)
                             : std::cos((t - 0.35f) / 0.65f * kTau * 0.75f) * (1 - t) / 0.65f;
  const float h = 1 + strength * up;
  const float w = 1 - strength * 0.5f * up;
  return {w, h, w};
}

namespace {

void PopOne(engine::SceneObject& visual, float strength, float seconds) {
  // A pop already running ends at the resting scale, which the new one starts from.
  engine::Tween::kill(visual, true);
  const engine::Vec3 rest = visual.transform().localScale();
  engine::Ref<engine::SceneObject> ref = visual.ref();
  engine::Tween::value(0, 1, seconds, [ref, rest, strength](float t) {
    if (engine::SceneObject* o = ref.get())
      o->transform().setLocalScale(rest * PopCurve(t, strength));
  }).setTarget(visual);
}

// A collider must keep its size whatever is shown: a part that holds one is not scaled, its
// children without one are.
void PopParts(engine::SceneObject& o, float strength, float seconds) {
  if (!o.getComponentInChildren<engine::Collider>(true)) {
    PopOne(o, strength, seconds);
    return;
  }
  for (engine::SceneObject* child : o.children()) PopParts(*child, strength, seconds);
}

}  // namespace

void Pop(engine::SceneObject& visual, float strength, float seconds) {
  if (!engine::Display::shown() || seconds <= 0) return;
  PopParts(visual, strength, seconds);
}

}  // namespace Feel

}  // namespace petshop
