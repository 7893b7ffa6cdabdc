/*
 * Decides where pets walk: after the hero, along the line, after a buyer, away from the hero, or
 * around a zone or aviary. IsAvail tells whether a walk is needed, Play picks the target and
 * passes it to walk, and the Update overrides recheck at intervals set by checkTime. The isMoving
 * flag is raised by walk and cleared by the agent's callback or by an Update. Prepare must run
 * before the zone abilities are used, since it stores the zone they read.
 */
#include "game/units/pet_abilities.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "game/units/ai_zone.h"
#include "game/units/helper.h"
#include "game/units/pet.h"
#include "game/units/pet_world.h"
#include "game/units/spawn_zone.h"
#include "game/units/unit.h"

namespace petshop {

namespace {

// Very short vectors give zero instead of a division by almost nothing, so an offset built on the
// result simply vanishes.
engine::Vec3 normalizedOrZero(const engine::Vec3& v) {
  const float l = glm::length(v);
  return l <= 0.00001f ? engine::Vec3(0) : v / l;
}

engine::Vec3 positionOf(const Unit& u) {
  return u.transform().position();
}

const AIZone* spawnZoneOf(const Pet& p) {
  SpawnZone* z = p.GetSpawnZone();
  return z ? z->GetAIZone() : nullptr;
}

}  // namespace

// ---- the walking pattern -----------------------------------------------------------------

template <class D>
Pet& PetWalkAbility<D>::pet() const {
  // The cast is unchecked: the factories take any Unit, but these abilities must be given a Pet.
  return static_cast<Pet&>(*this->unit);
}

template <class D>
void PetWalkAbility<D>::Stop() {
  if (MoveAgent* m = this->unit->GetMoveAgent()) m->Stop();
}

template <class D>
void PetWalkAbility<D>::walk(const engine::Vec3& target) {
  MoveAgent* m = this->unit->GetMoveAgent();
  // Leaves before isMoving is raised, as no callback would come to clear it.
  if (!m) return;
  targetPos = target;
  // The agent keeps the callback after this ability is gone (a list switch); the token
  // tells the callback whether there is still a flag to clear.
  std::weak_ptr<bool> token = alive_;
  m->WalkTo(target, [this, token] {
    if (!token.expired()) isMoving = false;
  });
  isMoving = true;
  m->SetSpeed(this->dataExt->speed);
}

// The template bodies live in this source file, so a new walking ability needs its own line here
// or it will not link.
template class PetWalkAbility<AbilityData_FollowHero>;
template class PetWalkAbility<AbilityData_FollowHeroStack>;
template class PetWalkAbility<AbilityData_PetFollowBuyer>;
template class PetWalkAbility<AbilityData_PetRunAway>;
template class PetWalkAbility<AbilityData_PetWalkAviary>;
template class PetWalkAbility<AbilityData_PetWalkZone>;

// ---- factories -----------------------------------------------------------------------------

#define PETSHOP_ABILITY_FACTORY(Name)                                                             \
  std::unique_ptr<Ability> AbilityData_##Name::CreateImplementation(AbilityDataPtr data, Unit& u) \
      const {                                                                                     \
    return std::make_unique<Ability_##Name>(std::move(data), u);                                  \
  }
// The name is pasted into both the data class and the ability class, so the two must share the
// same ending.
PETSHOP_ABILITY_FACTORY(FollowHero)
PETSHOP_ABILITY_FACTORY(FollowHeroStack)
PETSHOP_ABILITY_FACTORY(PetFollowBuyer)
PETSHOP_ABILITY_FACTORY(PetRunAway)
PETSHOP_ABILITY_FACTORY(PetWalkAviary)
PETSHOP_ABILITY_FACTORY(PetWalkZone)
#undef PETSHOP_ABILITY_FACTORY

// ---- FollowHero ----------------------------------------------------------------------------

bool Ability_FollowHero::IsAvail() {
  if (!PetWorld::Current().HeroExists()) return false;
  const float d = glm::distance(positionOf(*unit), PetWorld::Current().HeroPosition());
  // Both too near and too far call for a move. With limits 2 and 5, a pet at 1 or 6 moves and one
  // at 3 stays.
  return d < dataExt->playerDistMin || d > dataExt->playerDistMax;
}

void Ability_FollowHero::Play() {
  const engine::Vec3 r = engine::gameRandom().insideUnitSphere();
  // Dropping the height leaves a flat vector no longer than 1, which supplies both the direction
  // and the random part of the distance.
  const engine::Vec3 h(r.x, 0, r.z);
  // Lands in the ring between the two limits: with 2 and 5 and a flat length of 0.5, the target is
  // 2 + 0.5 * 3 = 3.5 from the hero.
  const engine::Vec3 target = PetWorld::Current().HeroPosition() +
                              normalizedOrZero(h) * dataExt->playerDistMin +
                              h * (dataExt->playerDistMax - dataExt->playerDistMin);
  walk(target);
  checkTime = dataExt->moveCheckTime;
}

// ---- FollowHeroStack -----------------------------------------------------------------------

engine::Vec3 Ability_FollowHeroStack::StackTarget(const engine::Vec3& predecessor,
                                                  const engine::Vec3& pet, float dist) {
  // The point at dist from the predecessor, on the pet's side. With the predecessor at 0, the pet
  // at 6 on the x axis and dist 2, the target is x 2. If both share one spot, it is the
  // predecessor's position.
  return predecessor + dist * normalizedOrZero(pet - predecessor);
}

engine::Vec3 Ability_FollowHeroStack::PredecessorPosition() const {
  const int i = PetWorld::Current().FollowIndex(pet());
  // The first in line, a pet outside the line and one behind an empty slot all follow the hero
  // directly.
  if (i > 0)
    if (Pet* before = PetWorld::Current().FollowPet(i - 1)) return positionOf(*before);
  return PetWorld::Current().HeroPosition();
}

bool Ability_FollowHeroStack::IsAvail() {
  if (!PetWorld::Current().HeroExists()) return false;
  const float d = glm::distance(PredecessorPosition(), positionOf(*unit));
  // The tolerance keeps the pet from shuffling over tiny changes: with dist 2 and distDelta 0.5 it
  // rests between 1.5 and 2.5.
  return std::abs(d - dataExt->dist) > dataExt->distDelta;
}

void Ability_FollowHeroStack::Play() {
  // The target is fixed when the walk starts; a predecessor that moves on is followed by a later
  // Play.
  walk(StackTarget(PredecessorPosition(), positionOf(*unit), dataExt->dist));
  checkTime = dataExt->moveCheckTime;
  // Pets outside the line keep the priority they have.
  if (const int i = PetWorld::Current().FollowIndex(pet()); i >= 0)
    unit->GetMoveAgent()->SetPriority(i);
}

// ---- PetFollowBuyer ------------------------------------------------------------------------

bool Ability_PetFollowBuyer::IsAvail() {
  // Needed because BuyerFollowPosition returns the pet's own position when there is no buyer,
  // which would read as a distance of 0.
  if (!pet().BuyerFollow()) return false;
  const float d = glm::distance(pet().BuyerFollowPosition(), positionOf(*unit));
  return std::abs(d - dataExt->dist) > dataExt->distDelta;
}

void Ability_PetFollowBuyer::Play() {
  const engine::Vec3 buyer = pet().BuyerFollowPosition();
  // Same rule as StackTarget, with the buyer as the predecessor.
  walk(buyer + dataExt->dist * normalizedOrZero(positionOf(*unit) - buyer));
  if (const int i = PetWorld::Current().FollowIndex(pet()); i >= 0)
    unit->GetMoveAgent()->SetPriority(i);
}

// ---- PetRunAway ----------------------------------------------------------------------------

void Ability_PetRunAway::Prepare() {
  // Stored once, so a later SetSpawnZone has no effect here until Prepare runs again.
  zone = spawnZoneOf(pet());
}

std::vector<engine::Vec3> Ability_PetRunAway::FreePoints() const {
  std::vector<engine::Vec3> out;
  if (!zone) return out;
  // With no hero there is nothing to avoid, so the whole zone is free.
  if (!PetWorld::Current().HeroExists()) return zone->Points();
  const engine::Vec3 hero = PetWorld::Current().HeroPosition();
  for (const engine::Vec3& p : zone->Points())
    if (glm::distance(p, hero) > dataExt->alarmDist) out.push_back(p);
  return out;
}

engine::Vec3 Ability_PetRunAway::FleePoint(const std::vector<engine::Vec3>& freePoints,
                                           const engine::Vec3& pet, const engine::Vec3& hero) {
  // Picks the point whose direction from the hero is closest to the pet's own, so the pet keeps
  // running away instead of past the hero. With the hero at the origin and the pet at (1,0,0), the
  // point (5,0,1) is about 11 degrees off and beats (0,0,5) at 90.
  const engine::Vec3 d = pet - hero;
  const float ld = glm::length(d);
  float best = 0;
  const engine::Vec3* chosen = nullptr;
  for (const engine::Vec3& p : freePoints) {
    const engine::Vec3 v = p - hero;
    const double prod = double(ld) * double(glm::length(v));
    float angle = 0;
    // The product is near zero when the pet or the point is on the hero; the angle then stays 0.
    // The clamp matters because rounding can push the cosine just past 1, where acos gives NaN.
    if (prod >= 1e-15)
      angle = float(glm::degrees(std::acos(std::clamp(double(glm::dot(d, v)) / prod, -1.0, 1.0))));
    // The strict comparison keeps the earliest of equal angles.
    if (!chosen || angle < best) {
      chosen = &p;
      best = angle;
    }
  }
  return chosen ? *chosen : engine::Vec3(0);
}

bool Ability_PetRunAway::IsAvail() {
  if (!PetWorld::Current().HeroExists()) return false;
  // The counterpart of the test in FreePoints: a pet standing on a free point is out of alarm
  // range while the hero stays put.
  return glm::distance(positionOf(*unit), PetWorld::Current().HeroPosition()) <= dataExt->alarmDist;
}

void Ability_PetRunAway::Play() {
  walk(FleePoint(FreePoints(), positionOf(*unit), PetWorld::Current().HeroPosition()));
  checkTime = dataExt->moveCheckTime;
}

void Ability_PetRunAway::Update(float dt) {
  checkTime -= dt;
  if (checkTime > 0) return;
  // While the hero is still near, only the timer is renewed; the target stays the one Play chose.
  if (IsAvail())
    checkTime = dataExt->moveCheckTime;
  else
    isMoving = false;  // out of range: the flight ends where it is
}

// ---- PetWalkZone ---------------------------------------------------------------------------

void Ability_PetWalkZone::Prepare() {
  zone = spawnZoneOf(pet());
  // Found only if the flight is in the same current list. The two then share one alarm distance
  // and one set of free points.
  runAway = unit->CurrentAI().Find<Ability_PetRunAway>();
  if (!runAway)
    engine::Log::warning(
        "Pet '" + unit->object().name() +
        "': a PetWalkZone list without a PetRunAway wanders over every zone point");
}

bool Ability_PetWalkZone::IsAvail() {
  // Gives way to the flight: no wandering while the hero is within alarm range.
  return zone && !zone->Points().empty() && !(runAway && runAway->IsAvail());
}

void Ability_PetWalkZone::Play() {
  // These come from the flight's own zone, so its Prepare must have run too.
  const std::vector<engine::Vec3> free =
      runAway ? runAway->FreePoints() : (zone ? zone->Points() : std::vector<engine::Vec3>{});
  // With no free point there is no walk, and the timer is left alone.
  if (auto p = Helper::Random(free)) {
    walk(*p);
    checkTime = dataExt->moveCheckTime;
  }
}

void Ability_PetWalkZone::Update(float dt) {
  checkTime -= dt;
  // The hero is looked for only when the timer runs out, so a reaction can lag by up to
  // moveCheckTime.
  if (checkTime > 0) return;
  if (IsAvail())
    checkTime = dataExt->moveCheckTime;
  else
    isMoving = false;  // the hero came close: the next choice is normally the flight
}

// ---- PetWalkAviary -------------------------------------------------------------------------

void Ability_PetWalkAviary::Prepare() {
  // This is the aviary the hero is near when Prepare runs, not one looked up from the pet. It can
  // be null, and Play then does nothing.
  zone = PetWorld::Current().NearAviaryZone();
}

void Ability_PetWalkAviary::Play() {
  if (!zone) return;
  if (auto p = Helper::Random(zone->Points())) {
    walk(*p);
    checkTime = dataExt->moveCheckTime;
  }
}

void Ability_PetWalkAviary::Update(float dt) {
  checkTime -= dt;
  if (checkTime <= 0) checkTime = dataExt->moveCheckTime;  // always available: only re-arms
}

}  // namespace petshop
