/*
 * Ties a unit's animation, walking and behaviour together. Unit::Prepare links the move agent, the
 * AI and the animator helper to the unit. The AI then runs one ability at a time from its list,
 * while MoveAgent steers the navigation agent, switches between the run and idle animations and
 * calls back on arrival.
 */
#include "game/units/unit.h"

#include <glm/geometric.hpp>

namespace petshop {

// ---- UnitAnimatorHelper ------------------------------------------------------------------

void UnitAnimatorHelper::SetMoveSpeed(float v) {
  // Checked first because an animator may lack this parameter.
  if (auto* a = animator.get(); a && a->hasParameter("MoveSpeed")) a->setFloat("MoveSpeed", v);
}

void UnitAnimatorHelper::Play(const std::string& s) {
  if (auto* a = animator.get()) a->play(s);
}

// ---- MoveAgent -----------------------------------------------------------------------------

float MoveAgent::Speed() const {
  return agent ? agent->speed : 0.0f;
}
void MoveAgent::SetSpeed(float v) {
  if (agent) agent->speed = v;
}
int MoveAgent::Priority() const {
  return agent ? agent->avoidancePriority : 0;
}
void MoveAgent::SetPriority(int v) {
  if (agent) agent->avoidancePriority = v;
}

void MoveAgent::WalkTo(const engine::Vec3& dest, std::function<void()> onReach) {
  OnReach = std::move(onReach);
  walked_ = true;
  if (auto* a = agent.get()) {
    a->setStopped(false);
    a->setDestination(dest);
  }
  if (unit && unit->Animator()) unit->Animator()->Play("Run");
}

void MoveAgent::Stop() {
  if (unit && unit->Animator()) unit->Animator()->Play("Idle");
  if (auto* a = agent.get()) a->setStopped(true);
}

void MoveAgent::UpdatePosition() {
  if (auto* a = agent.get()) a->warp(transform().position());
}

void MoveAgent::update() {
  engine::NavAgent* a = agent.get();
  // A fresh agent has no destination of ours yet: nothing to reach.
  if (!a || !walked_ || !a->isActiveAndEnabled() || a->isStopped()) return;
  const engine::Vec3 pos = unit ? unit->transform().position() : transform().position();
  if (glm::distance(a->destination(), pos) < checkDist) {
    // Stopping comes before the callback, so a walk begun inside OnReach isn't halted straight
    // away. The stopped agent also keeps arrival from being reported again next frame.
    Stop();
    if (OnReach) OnReach();
  }
}

void MoveAgent::remapReferences(const engine::CloneMap& map) {
  agent = map.map(agent);
}

// ---- UnitAI --------------------------------------------------------------------------------

void UnitAI::SetActionList(const std::vector<AbilityDataPtr>& abilitiesData) {
  // currentAbility_ points into abilities_, so it must be stopped and reset before the list is
  // cleared.
  Stop();
  abilities_.clear();
  for (const AbilityDataPtr& d : abilitiesData)
    if (d && unit) abilities_.push_back(d->CreateImplementation(d, *unit));
  for (auto& a : abilities_) a->Prepare();
  PlayAI();
}

void UnitAI::Update(float dt) {
  if (!currentAbility_) return;
  currentAbility_->Update(dt);
  // If nothing is available, the finished ability stays current and the search runs again on the
  // next update.
  if (!currentAbility_->IsPlay()) PlayAI();
}

void UnitAI::Stop() {
  if (!currentAbility_) return;
  currentAbility_->Stop();
  currentAbility_ = nullptr;
}

void UnitAI::PlayAI() {
  // List order is priority: the first available ability wins, even if it has just finished.
  for (auto& a : abilities_) {
    if (!a->IsAvail()) continue;
    currentAbility_ = a.get();
    a->Play();
    return;
  }
}

// ---- Unit ----------------------------------------------------------------------------------

void Unit::Prepare() {
  if (auto* m = moveAgent.get()) m->unit = this;
  ai_.Prepare(*this);
  animatorHelper_.emplace(animator);
}

void Unit::remapReferences(const engine::CloneMap& map) {
  // Points a copied unit at the matching components of its own copy.
  animator = map.map(animator);
  moveAgent = map.map(moveAgent);
}

}  // namespace petshop
