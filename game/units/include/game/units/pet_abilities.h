#pragma once
// The six pet abilities: following the hero loosely or in a trailing stack, following a buyer,
// fleeing from the hero, and wandering in the spawn zone or in an aviary.

#include <memory>
#include <vector>

#include "game/units/ability.h"

namespace petshop {

class AIZone;
class Pet;

// The walking pattern shared by the pet abilities: Play walks to a target and sets isMoving;
// the reach callback clears it; IsPlay is isMoving; Stop stops the agent.
template <class D>
class PetWalkAbility : public AbilityOf<D> {
 public:
  using AbilityOf<D>::AbilityOf;
  bool IsPlay() override { return isMoving; }
  void Stop() override;

  bool isMoving = false;
  float checkTime = 0;  // seconds to the next re-check
  engine::Vec3 targetPos{0, 0, 0};

 protected:
  Pet& pet() const;
  // Walks to `target` at the data's speed; the reach callback outlives nothing it touches.
  void walk(const engine::Vec3& target);

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- data --------------------------------------------------------------------------------

class AbilityData_FollowHero : public AbilityData {
 public:
  float playerDistMin = 0.7f, playerDistMax = 1.2f;  // world units
  float speed = 3;                                   // units per second
  float moveCheckTime = 0.25f;                       // seconds
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_FollowHeroStack : public AbilityData {
 public:
  float dist = 0.7f, distDelta = 0.1f;  // world units
  float speed = 3;
  float moveCheckTime = 0.25f;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_PetFollowBuyer : public AbilityData {
 public:
  float dist = 0.7f, distDelta = 0.1f;
  float speed = 3;
  float moveCheckTime = 0.25f;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_PetRunAway : public AbilityData {
 public:
  float moveCheckTime = 0.25f;
  float speed = 0;      // authored
  float alarmDist = 0;  // authored: the hero this close makes the pet flee
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_PetWalkAviary : public AbilityData {
 public:
  float moveCheckTime = 0.25f;
  float speed = 0;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_PetWalkZone : public AbilityData {
 public:
  float moveCheckTime = 0.25f;
  float speed = 0;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

// ---- abilities -----------------------------------------------------------------------------

class Ability_FollowHero : public PetWalkAbility<AbilityData_FollowHero> {
 public:
  using PetWalkAbility::PetWalkAbility;
  bool IsAvail() override;
  void Play() override;
};

class Ability_FollowHeroStack : public PetWalkAbility<AbilityData_FollowHeroStack> {
 public:
  using PetWalkAbility::PetWalkAbility;
  bool IsAvail() override;
  void Play() override;
  // The point `dist` from the predecessor on the line towards the pet.
  static engine::Vec3 StackTarget(const engine::Vec3& predecessor, const engine::Vec3& pet,
                                  float dist);
  // Where the predecessor stands: the pet before this one in the hero's line, else the hero.
  engine::Vec3 PredecessorPosition() const;
};

class Ability_PetFollowBuyer : public PetWalkAbility<AbilityData_PetFollowBuyer> {
 public:
  using PetWalkAbility::PetWalkAbility;
  bool IsAvail() override;
  void Play() override;
};

class Ability_PetRunAway : public PetWalkAbility<AbilityData_PetRunAway> {
 public:
  using PetWalkAbility::PetWalkAbility;
  void Prepare() override;
  bool IsAvail() override;
  void Play() override;
  void Update(float dt) override;

  // The zone's points farther than alarmDist from the hero (all of them without a hero).
  std::vector<engine::Vec3> FreePoints() const;
  // Among `freePoints`, the one whose direction from the hero is closest to the direction from
  // the hero to the pet; the earlier one on a tie; the origin when there is none.
  static engine::Vec3 FleePoint(const std::vector<engine::Vec3>& freePoints,
                                const engine::Vec3& pet, const engine::Vec3& hero);

  const AIZone* zone = nullptr;
};

class Ability_PetWalkZone : public PetWalkAbility<AbilityData_PetWalkZone> {
 public:
  using PetWalkAbility::PetWalkAbility;
  void Prepare() override;
  bool IsAvail() override;
  void Play() override;
  void Update(float dt) override;

  const AIZone* zone = nullptr;
  Ability_PetRunAway* runAway = nullptr;
};

class Ability_PetWalkAviary : public PetWalkAbility<AbilityData_PetWalkAviary> {
 public:
  using PetWalkAbility::PetWalkAbility;
  void Prepare() override;
  bool IsAvail() override { return true; }
  void Play() override;
  void Update(float dt) override;

  const AIZone* zone = nullptr;
};

}  // namespace petshop
