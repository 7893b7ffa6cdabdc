#pragma once
// The five buyer abilities, in the order a buyer goes through them: walk to an aviary of the
// wanted kind (and wait there), take a pet, walk to the cash desk, pay, walk out. Their
// conditions exclude each other except the first two, so the authored list puts
// BuyerTakePet before BuyerMoveAviary.

#include <memory>
#include <vector>

#include "engine/core.h"
#include "game/units/ability.h"

namespace petshop {

class Aviary;
class Buyer;

// ---- data ----------------------------------------------------------------------------------

class AbilityData_BuyerMoveAviary : public AbilityData {
 public:
  float speed = 2;                         // units per second
  float waitTimeMin = 2, waitTimeMax = 2;  // seconds spent looking at the aviary
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_BuyerTakePet : public AbilityData {
 public:
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_BuyerMoveKassa : public AbilityData {
 public:
  float speed = 2;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_BuyerGiveMoney : public AbilityData {
 public:
  float waitTime = 1;  // seconds at the desk before the first coin
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

class AbilityData_BuyerMoveAway : public AbilityData {
 public:
  float speed = 2;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

// ---- abilities -----------------------------------------------------------------------------

// Shared by the buyer abilities: the owner as a buyer, and a token that tells a callback
// handed to the agent or a pet whether its ability still exists (a list switch drops it).
template <class D>
class BuyerAbility : public AbilityOf<D> {
 public:
  using AbilityOf<D>::AbilityOf;

 protected:
  Buyer& buyer() const;
  std::weak_ptr<bool> token() const { return alive_; }
  // Walks to `target` at `speed`; `onReach` runs on arrival while this ability exists.
  void walk(const engine::Vec3& target, float speed, std::function<void()> onReach);
  void stopAgent();

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class Ability_BuyerMoveAviary : public BuyerAbility<AbilityData_BuyerMoveAviary> {
 public:
  using BuyerAbility::BuyerAbility;
  bool IsAvail() override;
  void Play() override;
  void Update(float dt) override;
  bool IsPlay() override { return isMoving || isWait; }
  void Stop() override { stopAgent(); }

  bool isMoving = false;
  bool isWait = false;
  float waitTimer = 0;  // seconds left looking at the aviary
  engine::Ref<Aviary> aviary;

 private:
  void OnReach();
  // The standing places no other buyer holds (all of them when none is free).
  std::vector<engine::Vec3> freeSpots(const std::vector<engine::Vec3>& spots) const;
};

class Ability_BuyerTakePet : public BuyerAbility<AbilityData_BuyerTakePet> {
 public:
  using BuyerAbility::BuyerAbility;
  bool IsAvail() override;
  void Play() override;
  bool IsPlay() override { return isPlay; }

  bool isPlay = false;
};

// Walks to the desk through its queue: the buyer heads for the end of the line, takes its
// place there on reaching it, steps up whenever someone ahead has paid, and arrives when it
// reaches the front.
class Ability_BuyerMoveKassa : public BuyerAbility<AbilityData_BuyerMoveKassa> {
 public:
  using BuyerAbility::BuyerAbility;
  bool IsAvail() override;
  void Play() override;
  void Update(float dt) override;
  bool IsPlay() override { return isMoving; }
  void Stop() override { stopAgent(); }

  bool isMoving = false;
  int slot = -1;  // the place in line walked to, 0 being the desk; -1 before joining
  // First in line and standing still (slower than kStillSpeed, world units a second) this
  // long within one place of the desk counts as having reached it.
  static constexpr float kStillSpeed = 0.05f;
  static constexpr float kStallTime = 1.0f;

 private:
  void walkToLineEnd();
  void joinLine(bool atLineEnd);
  void walkToSlot(int index);
  void reachPlace();  // at the place walked to: at the desk when first in line
  int lineEnd_ = 0;   // the line's length when the walk to its end began
  engine::Vec3 lastPosition_{0};
  float stillTime_ = 0;  // seconds the first in line has stood still
};

class Ability_BuyerGiveMoney : public BuyerAbility<AbilityData_BuyerGiveMoney> {
 public:
  using BuyerAbility::BuyerAbility;
  bool IsAvail() override;
  void Play() override;
  bool IsPlay() override { return isPlay; }

  bool isPlay = false;
};

class Ability_BuyerMoveAway : public BuyerAbility<AbilityData_BuyerMoveAway> {
 public:
  using BuyerAbility::BuyerAbility;
  bool IsAvail() override;
  void Play() override;
  bool IsPlay() override { return isMoving; }

  bool isMoving = false;
};

}  // namespace petshop
