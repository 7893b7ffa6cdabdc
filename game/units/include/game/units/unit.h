#pragma once
// Units: every creature that is not the hero. A unit owns a path-finding wrapper
// (`MoveAgent`), an animation wrapper (`UnitAnimatorHelper`) and an ability-based AI
// (`UnitAI`) that runs an ordered list of abilities.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core.h"
#include "engine/nav/nav_agent.h"
#include "game/units/ability.h"

namespace petshop {

class Unit;

class UnitAnimatorHelper {
 public:
  explicit UnitAnimatorHelper(engine::Ref<engine::Animator> a) : animator(a) {}
  engine::Ref<engine::Animator> animator;
  // Sets the animator's float parameter "MoveSpeed".
  void SetMoveSpeed(float v);
  // Plays the animator state named s.
  void Play(const std::string& s);
};

class MoveAgent : public engine::Component {
 public:
  engine::Ref<engine::NavAgent> agent;  // walks the unit on the baked navigation mesh
  float checkDist = 0.05f;              // world units: closer than this counts as reached
  Unit* unit = nullptr;                 // set by Unit::Prepare
  std::function<void()> OnReach;        // replaced by every WalkTo, never cleared

  engine::NavAgent* Agent() const { return agent.get(); }
  Unit* GetUnit() const { return unit; }
  float Speed() const;
  void SetSpeed(float v);
  int Priority() const;
  void SetPriority(int v);

  // Walks to dest; onReach runs once when the unit gets there.
  void WalkTo(const engine::Vec3& dest, std::function<void()> onReach);
  // "Idle" and a stopped agent. Leaves OnReach alone.
  void Stop();
  // Teleports the agent to the object's current position.
  void UpdatePosition();

  void update() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "MoveAgent"; }

 private:
  bool walked_ = false;  // a fresh agent's destination is not one of ours
};

class UnitAI {
 public:
  UnitAI() = default;
  // A copied unit starts with an empty AI of its own.
  UnitAI(const UnitAI&) {}
  UnitAI& operator=(const UnitAI&) = delete;

  void Prepare(Unit& u) { unit = &u; }
  // Replaces the running list: stops the current ability, builds fresh abilities from the
  // descriptions, prepares them, then picks the first available one.
  void SetActionList(const std::vector<AbilityDataPtr>& abilitiesData);
  void Update(float dt);

  const std::vector<std::unique_ptr<Ability>>& Abilities() const { return abilities_; }
  Ability* CurrentAbility() const { return currentAbility_; }
  Unit* unit = nullptr;

  // The first ability of the running list that is an `A`; null when there is none.
  template <class A>
  A* Find() const {
    for (auto& a : abilities_)
      if (auto* p = dynamic_cast<A*>(a.get())) return p;
    return nullptr;
  }

 private:
  void Stop();
  void PlayAI();
  std::vector<std::unique_ptr<Ability>> abilities_;
  Ability* currentAbility_ = nullptr;
};

class Unit : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;  // the model's animator
  engine::Ref<MoveAgent> moveAgent;

  MoveAgent* GetMoveAgent() const { return moveAgent.get(); }
  UnitAI& CurrentAI() { return ai_; }
  const UnitAI& CurrentAI() const { return ai_; }
  UnitAnimatorHelper* Animator() { return animatorHelper_ ? &*animatorHelper_ : nullptr; }

  // Links the wrappers to this unit; runs once before the first list is handed over.
  void Prepare();

  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Unit"; }

 private:
  UnitAI ai_;
  std::optional<UnitAnimatorHelper> animatorHelper_;
};

}  // namespace petshop
