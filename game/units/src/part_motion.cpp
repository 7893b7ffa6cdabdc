/*
 * Animates a model made of separate named parts. lateUpdate measures how fast the object moved
 * over the ground and smooths that into speed_, which pose turns into a blend between idling and
 * walking. Two counters drive the sines: clock_ runs with time, phase_ with distance covered.
 * Parts are looked up once together with their rest transforms, and each pose is built from those,
 * so nothing adds up from frame to frame.
 */
#include "game/units/part_motion.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/display.h"

namespace petshop {

namespace {

constexpr float kPi = 3.14159265f;

float radians(float degrees) {
  return degrees * kPi / 180;
}

engine::Quat turn(float degrees, const engine::Vec3& axis) {
  return glm::angleAxis(radians(degrees), axis);
}

// Visits a parent before its children and leaves out o itself.
void walk(engine::SceneObject& o, const std::function<void(engine::SceneObject&)>& visit) {
  for (engine::SceneObject* c : o.children()) {
    visit(*c);
    walk(*c, visit);
  }
}

}  // namespace

void PartMotion::start() {
  // Instances start at different points of their idle motions, so a pen of pets does not
  // breathe in step. Taken from the object's place, never from the game's random numbers.
  const engine::Vec3 p = transform().position();
  // At x = 2 and z = 1 the sum is 17.79, so the clock starts at 7.79.
  clock_ = std::fmod(std::abs(p.x * 7.31f + p.z * 3.17f), 10.0f);
}

// The local transforms found at this moment become the rest pose, and parts added later are not
// picked up.
void PartMotion::find() {
  found_ = true;
  // The sign makes pairs move in opposition: LegFL and LegBR swing together, against LegFR and
  // LegBL.
  static constexpr std::pair<std::string_view, std::pair<int, float>> kNames[] = {
      {"Body", {Body, 1}}, {"Head", {Head, 1}},  {"Tail", {Tail, 1}},   {"EarL", {Ear, 1}},
      {"EarR", {Ear, -1}}, {"LegFL", {Leg, 1}},  {"LegFR", {Leg, -1}},  {"LegBL", {Leg, -1}},
      {"LegBR", {Leg, 1}}, {"LegL", {Leg, 1}},   {"LegR", {Leg, -1}},   {"ArmL", {Arm, -1}},
      {"ArmR", {Arm, 1}},  {"WingL", {Wing, 1}}, {"WingR", {Wing, -1}},
  };
  walk(object(), [this](engine::SceneObject& o) {
    for (const auto& [name, role] : kNames)
      if (o.name() == name) {
        const engine::Transform& t = o.transform();
        parts_[role.first].push_back(
            {&o, t.localPosition(), t.localRotation(), t.localScale(), role.second});
      }
  });
}

void PartMotion::lateUpdate() {
  if (!engine::Display::shown()) return;  // nobody sees the pose: no pose work
  const float dt = engine::gameTime().deltaTime;
  if (!found_) find();
  const engine::Vec3 now = transform().position();
  if (hasLast_ && dt > 0) {
    const engine::Vec3 d = now - last_;
    const float measured = std::sqrt(d.x * d.x + d.z * d.z) / dt;
    // The cap keeps a sudden change of place from throwing the speed far off. At a dt of 0.02 a
    // fifth of the gap closes per frame; from 0.1 up, all of it.
    speed_ += (std::min(measured, fullSpeed * 3) - speed_) * std::clamp(dt * 10, 0.0f, 1.0f);
  }
  // Stored even when dt is 0, so a move made while time stands still does not count as speed
  // later.
  last_ = now;
  hasLast_ = true;
  pose(dt);
}

void PartMotion::pose(float dt) {
  clock_ += dt;
  const float pace = std::clamp(speed_ / std::max(fullSpeed, 0.01f), 0.0f, 1.0f);
  // One stepLength of travel is half a turn of phase: at speed 1 and stepLength 0.5, a second adds
  // a full 2 pi.
  phase_ = std::fmod(phase_ + dt * speed_ / std::max(stepLength, 0.05f) * kPi, 2 * kPi);
  const float swing = std::sin(phase_);
  const float idle = 1 - pace;
  const engine::Vec3 right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};

  for (Part& p : parts_[Body])
    if (engine::SceneObject* o = p.object.get()) {
      // The half-rate sine makes one hop per full phase and is back at 0 where phase_ wraps, so
      // there is no jerk. Walking bounces twice in the same span.
      const float step =
          hop ? std::max(0.0f, std::sin(phase_ * 0.5f)) * 2.5f : std::abs(std::sin(phase_));
      const float in = breath * idle * (0.5f + 0.5f * std::sin(clock_ * 2.4f));
      o->transform().setLocalPosition(p.position + up * (bob * pace * step));
      o->transform().setLocalScale(p.scale * engine::Vec3(1 + in * 0.5f, 1 + in, 1 + in * 0.5f));
      o->transform().setLocalRotation(p.rotation * turn(4 * pace * swing, forward));
    }
  for (Part& p : parts_[Leg])
    if (engine::SceneObject* o = p.object.get()) {
      // Hopping leaves out the sign, so the legs turn together.
      const float a = hop ? -stride * pace * std::max(0.0f, std::sin(phase_ * 0.5f))
                          : stride * pace * swing * p.sign;
      o->transform().setLocalRotation(p.rotation * turn(a, right));
    }
  for (Part& p : parts_[Arm])
    if (engine::SceneObject* o = p.object.get())
      o->transform().setLocalRotation(p.rotation * turn(armSwing * pace * swing * p.sign, right));
  for (Part& p : parts_[Wing])
    if (engine::SceneObject* o = p.object.get()) {
      const float flap = armSwing * pace * std::sin(phase_ * 2) + 4 * idle * std::sin(clock_ * 3);
      o->transform().setLocalRotation(p.rotation * turn(flap * p.sign, forward));
    }
  for (Part& p : parts_[Tail])
    if (engine::SceneObject* o = p.object.get()) {
      const float wag = tailWag * (0.6f + 0.4f * pace) * std::sin(clock_ * (5 + 4 * pace));
      o->transform().setLocalRotation(p.rotation * turn(wag, up));
    }
  for (Part& p : parts_[Head])
    if (engine::SceneObject* o = p.object.get()) {
      // Now and then a slow look to one side and back; a nod with each step when walking.
      const float look = lookAround * idle * std::sin(clock_ * 0.7f) *
                         std::clamp(std::sin(clock_ * 0.23f) * 2, -1.0f, 1.0f);
      const float nod = 5 * pace * std::sin(phase_ * 2);
      o->transform().setLocalRotation(p.rotation * turn(look, up) * turn(nod, right));
    }
  for (Part& p : parts_[Ear])
    if (engine::SceneObject* o = p.object.get()) {
      // The high power keeps the ear still except near the peak of the sine: 0.9 becomes about
      // 0.08, or 2 of the 25 degrees. Adding the sign inside the sine makes the two ears twitch at
      // different times.
      const float twitch = std::pow(std::max(0.0f, std::sin(clock_ * 1.3f + p.sign)), 24.0f) * 25;
      o->transform().setLocalRotation(p.rotation * turn(twitch * p.sign, forward));
    }
}

}  // namespace petshop
