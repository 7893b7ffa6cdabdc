#pragma once
// The built-in player. It looks at the level the way a person looks at the screen (where the
// ripe tomatoes, the wild pets, the pens, the price signs and the coins on the desk are, what
// the labels say) and holds the play screen's joystick toward what to do next: buy what it
// can afford, collect the desk's coins, gather tomatoes, tame pets and walk them home.
//
//   AutoPlayer::Install();           // once the level is loading; lives across scenes

#include <string>

#include "engine/core.h"

namespace engine::ui {
class Joystick;
}

namespace petshop {

class Pet;

class AutoPlayer : public engine::Component {
 public:
  enum class Goal { Idle, Build, Collect, Deliver, Gather, Tame };

  float thinkInterval = 0.2f;   // seconds between two decisions
  float tameDistance = 1.4f;    // stands this far from a pet while the gun aims
  float gatherDistance = 0.8f;  // stands this far from a tomato while it is gathered
  float stuckTime = 1.0f;       // seconds of little progress before stepping aside
  int collectAt = 10;           // coins on the desk worth a walk when nothing else calls
  float panelReadTime = 1.5f;   // seconds a pop-up panel is looked at before its button is pressed
  // Within its stopping distance the hero turns until the target is this close to straight
  // ahead (cosine of the angle): well inside the fire cone's half opening of 17 degrees, or a
  // pet near the cone's edge is never seen and the hero waits for good.
  float aimCosine = 0.99f;

  Goal goal() const { return goal_; }
  static const char* GoalName(Goal g);
  engine::Vec3 target() const { return target_; }

  // Adds the player on a persistent object of the current engine (once).
  static AutoPlayer* Install();

  void update() override;
  void onDisable() override;
  const char* typeName() const override { return "AutoPlayer"; }

 private:
  void Think();
  void Steer(float dt);
  void Hold(engine::Vec2 stick);

  Goal goal_ = Goal::Idle;
  engine::Vec3 target_{0, 0, 0};
  float stopDistance_ = 0.2f;
  float thinkTimer_ = 0;
  float panelTimer_ = 0;
  engine::Ref<engine::ui::Joystick> joystick_;
  // Getting unstuck: progress is measured over `stuckTime`; a sidestep lasts a little while.
  engine::Vec3 lastCheckPos_{0, 0, 0};
  float lastCheckDist_ = 0;
  float progressTimer_ = 0;
  float sidestepTimer_ = 0;
  float sidestepSign_ = 1;
  int stuckCount_ = 0;
  bool trace_ = false;
  engine::Ref<Pet> chase_;  // the wild pet being approached
};

}  // namespace petshop
