/*
 * Loops a press-and-drag gesture on its own rect: start records the resting position, update wraps
 * an unscaled clock into a phase from 0 to 1 for PoseAt, and onDisable puts the rect back at rest.
 */
#include "game/ui/tutor_finger.h"

#include <algorithm>
#include <cmath>

#include "engine/core/display.h"
#include "engine/ui/rect_transform.h"

namespace petshop {

namespace {
float smooth(float a, float b, float x) {
  const float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
}  // namespace

TutorFinger::Pose TutorFinger::PoseAt(float p) {
  // Press (0 - 0.15), drag (0.15 - 0.65), hold and lift (0.65 - 0.8), back in the air.
  Pose pose;
  // A rise multiplied by a fall: at p = 0.4 press is 1, so scale is 0.85, while travel is 0.5,
  // half of drag.
  const float press = smooth(0.0f, 0.15f, p) * (1 - smooth(0.65f, 0.8f, p));
  pose.scale = 1 - 0.15f * press;
  pose.travel = smooth(0.15f, 0.65f, p) * (1 - smooth(0.8f, 1.0f, p));
  return pose;
}

void TutorFinger::start() {
  if (auto* rt = engine::ui::rectOf(object())) {
    home_ = rt->anchoredPosition;
    homeSet_ = true;
  }
}

void TutorFinger::update() {
  if (!engine::Display::shown() || !homeSet_ || period <= 0) return;
  clock_ = std::fmod(clock_ + engine::gameTime().unscaledDeltaTime, period);
  const Pose pose = PoseAt(clock_ / period);
  if (auto* rt = engine::ui::rectOf(object())) rt->anchoredPosition = home_ + drag * pose.travel;
  transform().setLocalScale({pose.scale, pose.scale, 1});
}

void TutorFinger::onDisable() {
  clock_ = 0;
  // Without a recorded home there is no position to go back to.
  if (!homeSet_) return;
  if (auto* rt = engine::ui::rectOf(object())) rt->anchoredPosition = home_;
  transform().setLocalScale({1, 1, 1});
}

}  // namespace petshop
