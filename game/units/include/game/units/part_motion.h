#pragma once
// Moves a model's parts so that it looks alive: while it walks the legs swing, the arms swing
// the other way and the body bobs, all scaled by its speed; standing, it breathes, wags its
// tail and looks around now and then. The parts are found by name among this object's
// descendants (Body, Head, Tail, EarL/EarR, LegFL/LegFR/LegBL/LegBR, LegL/LegR, ArmL/ArmR,
// WingL/WingR); missing ones are skipped. Only the picture moves: nothing runs without a
// display, and no collider or agent is touched, so a run plays the same either way.
//
//   {"name": "Model", "components": [{"type": "ModelView", "fields": {"model": "Models/dog"}},
//                                    {"type": "PartMotion", "fields": {"stride": 40}}]}

#include <vector>

#include "engine/core.h"

namespace petshop {

class PartMotion : public engine::Component {
 public:
  // ---- authored ----
  float stride = 35;         // degrees a leg swings each way at full speed
  float armSwing = 30;       // degrees an arm or wing swings each way at full speed
  float bob = 0.05f;         // metres the body rises at each step at full speed
  float stepLength = 0.45f;  // metres walked per swing of a leg there and back
  float fullSpeed = 2;       // metres per second at which the swings are at their widest
  float breath = 0.03f;      // share the body grows by when breathing in
  float tailWag = 20;        // degrees the tail wags each way
  float lookAround = 14;     // degrees the head turns when looking around
  bool hop = false;          // both legs together, with a higher bounce (kangaroos)

  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "PartMotion"; }

 private:
  struct Part {
    engine::Ref<engine::SceneObject> object;
    engine::Vec3 position{0, 0, 0};
    engine::Quat rotation{1, 0, 0, 0};
    engine::Vec3 scale{1, 1, 1};
    float sign = 1;  // which way it swings (left and right, front and back alternate)
  };
  enum Role { Body, Head, Tail, Ear, Leg, Arm, Wing, kRoles };
  void find();
  void pose(float dt);

  std::vector<Part> parts_[kRoles];
  bool found_ = false;
  engine::Vec3 last_{0, 0, 0};
  bool hasLast_ = false;
  float speed_ = 0;  // smoothed metres per second
  float phase_ = 0;  // radians of the walk cycle
  float clock_ = 0;  // seconds, for the idle motions
};

}  // namespace petshop
