#pragma once
// The finger that shows a new player how to walk: it presses where the joystick appears,
// drags along `drag` (canvas units) and lifts again, over and over. Its object is a screen
// rectangle; the press squeezes it a little. Only moves while there is a display.

#include "engine/core.h"

namespace petshop {

class TutorFinger : public engine::Component {
 public:
  engine::Vec2 drag{0, 120};  // canvas units from where the finger presses
  float period = 1.8f;        // seconds of one press, drag and lift

  // Where the finger is at phase p of its loop (0 to 1): the share of `drag` covered and its
  // scale (1 in the air, smaller while pressing).
  struct Pose {
    float travel = 0;
    float scale = 1;
  };
  static Pose PoseAt(float p);

  void start() override;
  void update() override;
  void onDisable() override;
  const char* typeName() const override { return "TutorFinger"; }

 private:
  engine::Vec2 home_{0, 0};
  bool homeSet_ = false;
  float clock_ = 0;
};

}  // namespace petshop
