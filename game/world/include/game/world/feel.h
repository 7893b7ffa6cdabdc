#pragma once
// Small motions that make the shop feel alive: a marker that bobs, an object that pops when
// something happens to it. They only move what the player sees: without a display they do
// nothing, and they never touch a collider, so a headless run plays exactly as a windowed one.
//
//   Feel::Pop(pen->object());                 // a short squash and stretch
//   // scene data: {"type": "Bobbing", "fields": {"axis": [0, 1, 0], "amplitude": 0.15}}

#include "engine/core.h"

namespace petshop {

// Moves its object to and fro along `axis` (local units) around the place it started from.
class Bobbing : public engine::Component {
 public:
  engine::Vec3 axis{0, 1, 0};
  float amplitude = 0.15f;  // local units
  float period = 0.9f;      // seconds for one swing there and back

  void start() override;
  void update() override;
  void onDisable() override;
  const char* typeName() const override { return "Bobbing"; }

 private:
  engine::Vec3 home_{0};
  bool homeSet_ = false;
};

namespace Feel {

// The scale factor of a pop at normalised time t: up to 1 + strength and back to exactly 1,
// flattened a little on the way down (the squash), 1 outside [0, 1].
engine::Vec3 PopCurve(float t, float strength);

// Pops the object's visual scale around the one it has now; a pop during a pop restarts
// from the resting scale. Parts that hold a collider keep their size (their other parts pop),
// so what the physics sees never changes. Nothing without a display.
void Pop(engine::SceneObject& visual, float strength = 0.22f, float seconds = 0.28f);

}  // namespace Feel

}  // namespace petshop
