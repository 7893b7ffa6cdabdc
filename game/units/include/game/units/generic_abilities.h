#pragma once
// The two generic abilities: `Wait` (play an animation state; always available, so it is the
// fallback at the end of a list) and `Move` (an inert movement ability that is never chosen).

#include <string>

#include "game/units/ability.h"

namespace petshop {

class AbilityData_Wait : public AbilityData {
 public:
  std::string animation;  // the animator state to play
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class Ability_Wait : public AbilityOf<AbilityData_Wait> {
 public:
  using AbilityOf::AbilityOf;
  bool IsAvail() override { return true; }
  void Play() override;
};

class AbilityData_Move : public AbilityData {
 public:
  float moveCheckTime = 0.25f;  // seconds
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class Ability_Move : public AbilityOf<AbilityData_Move> {
 public:
  using AbilityOf::AbilityOf;
  bool IsAvail() override { return false; }
  bool IsPlay() override { return isMoving; }
  void Play() override {}
  // No target of its own: the zero vector, and false.
  bool CalculateMove(engine::Vec3& pos) const {
    pos = engine::Vec3(0);
    return false;
  }
  void OnReach() { isMoving = false; }

  bool isMoving = false;
  float checkTime = 0;
  engine::Vec3 targetMove{0, 0, 0};
};

}  // namespace petshop
