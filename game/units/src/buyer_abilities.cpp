#include "game/units/buyer_abilities.h"

#include <algorithm>

#include "engine/nav.h"
#include "game/units/ai_zone.h"
#include "game/units/buyer.h"
#include "game/units/helper.h"
#include "game/units/pet.h"
#include "game/units/unit.h"
#include "game/world/aviary.h"
#include "game/world/level.h"

namespace petshop {

// ---- shared --------------------------------------------------------------------------------

template <class D>
Buyer& BuyerAbility<D>::buyer() const {
  return static_cast<Buyer&>(*this->unit);
}

template <class D>
void BuyerAbility<D>::walk(const engine::Vec3& target, float speed, std::function<void()> onReach) {
  MoveAgent* m = this->unit->GetMoveAgent();
  if (!m) return;
  std::weak_ptr<bool> alive = alive_;
  m->WalkTo(target, [alive, onReach = std::move(onReach)] {
    if (!alive.expired()) onReach();
  });
  m->SetSpeed(speed);
}

template <class D>
void BuyerAbility<D>::stopAgent() {
  if (MoveAgent* m = this->unit->GetMoveAgent()) m->Stop();
}

#define PETSHOP_BUYER_FACTORY(Name)                                                               \
  template class BuyerAbility<AbilityData_##Name>;                                                \
  std::unique_ptr<Ability> AbilityData_##Name::CreateImplementation(AbilityDataPtr data, Unit& u) \
      const {                                                                                     \
    return std::make_unique<Ability_##Name>(std::move(data), u);                                  \
  }
PETSHOP_BUYER_FACTORY(BuyerMoveAviary)
PETSHOP_BUYER_FACTORY(BuyerTakePet)
PETSHOP_BUYER_FACTORY(BuyerMoveKassa)
PETSHOP_BUYER_FACTORY(BuyerGiveMoney)
PETSHOP_BUYER_FACTORY(BuyerMoveAway)
#undef PETSHOP_BUYER_FACTORY

namespace {

constexpr float kOnFloor = 0.15f;    // a point this near the walkers' floor is on it
constexpr float kRoomBehind = 0.7f;  // floor wanted this far behind a standing place

// Live pets of an aviary (entries of destroyed pets are skipped).
std::vector<Pet*> livePets(const Aviary& av) {
  std::vector<Pet*> out;
  for (const auto& p : av.Pets)
    if (p) out.push_back(p.get());
  return out;
}

// The places of a ring round `centre` that have floor behind them. A ring point between a pen
// and a wall stands in a lane that fits one walker: buyers sent there meet head-on and
// cannot pass. All of them when none has (or there is no floor to ask).
std::vector<engine::Vec3> roomyPlaces(const std::vector<engine::Vec3>& spots,
                                      const engine::Vec3& centre) {
  engine::Engine* e = engine::Engine::current();
  const auto* nav = e ? e->findService<engine::NavSystem>() : nullptr;
  if (!nav || nav->instanceCount() == 0) return spots;
  std::vector<engine::Vec3> out;
  for (const engine::Vec3& s : spots) {
    engine::Vec3 out_ = s - centre;
    out_.y = 0;
    const float len = glm::length(out_);
    const engine::Vec3 behind = len > 1e-4f ? s + out_ * (kRoomBehind / len) : s;
    if (nav->samplePosition(behind, kOnFloor)) out.push_back(s);
  }
  return out.empty() ? spots : out;
}

// Within `reach` of each other on the floor (heights aside).
bool withinFlat(const engine::Vec3& a, const engine::Vec3& b, float reach) {
  const engine::Vec3 d = a - b;
  return d.x * d.x + d.z * d.z <= reach * reach;
}

}  // namespace

// ---- to an aviary, and waiting there -------------------------------------------------------

std::vector<engine::Vec3> Ability_BuyerMoveAviary::freeSpots(
    const std::vector<engine::Vec3>& spots) const {
  // A place is taken when another buyer stands on it or is on its way there; when the ring is
  // full the buyer squeezes in anywhere (the crowd keeps the bodies apart).
  const Buyer& self = buyer();
  const Level* level = Level::Instance();
  std::vector<engine::Vec3> out;
  for (const engine::Vec3& s : spots) {
    bool taken = false;
    if (level)
      for (const auto& other : level->Buyers) {
        if (!other || other.get() == &self || !other->StandSpot) continue;
        const float room = self.Radius() + other->Radius();
        const engine::Vec3 d = s - *other->StandSpot;
        if (d.x * d.x + d.z * d.z < room * room) taken = true;
      }
    if (!taken) out.push_back(s);
  }
  return out.empty() ? spots : out;
}

bool Ability_BuyerMoveAviary::IsAvail() {
  const Level* level = Level::Instance();
  return level && !level->Aviaries().empty() && !buyer().HasPet();
}

void Ability_BuyerMoveAviary::Play() {
  Ability::Play();
  isMoving = false;
  isWait = false;
  std::vector<Aviary*> open;
  if (const Level* level = Level::Instance())
    for (const auto& av : level->Aviaries())
      if (av && av->Stage() == AviaryStage::Open && av->Type() == buyer().Type)
        open.push_back(av.get());
  const auto chosen = Helper::Random(open);
  if (!chosen) return;  // nothing to walk to: the choice repeats next frame
  aviary = *chosen;
  const AIZone* around = aviary->AroundZone();
  const auto spot =
      around
          ? Helper::Random(freeSpots(roomyPlaces(around->Points(), aviary->transform().position())))
          : std::nullopt;
  // A pen without standing places: stand at the pen itself.
  const engine::Vec3 target = spot ? *spot : aviary->transform().position();
  buyer().StandSpot = target;
  walk(target, dataExt->speed, [this] { OnReach(); });
  isMoving = true;
}

void Ability_BuyerMoveAviary::OnReach() {
  Buyer& b = buyer();
  b.Aviary = aviary;
  if (Aviary* av = aviary.get()) {
    engine::Vec3 look = av->transform().position();
    look.y = b.transform().position().y;  // turn about the vertical axis only
    if (glm::distance(look, b.transform().position()) > 0.00001f) b.transform().lookAt(look);
  }
  isMoving = false;
  isWait = true;
  waitTimer = engine::gameRandom().range(dataExt->waitTimeMin, dataExt->waitTimeMax);
}

void Ability_BuyerMoveAviary::Update(float dt) {
  if (!isWait) return;
  waitTimer -= dt;
  if (waitTimer <= 0) isWait = false;
}

// ---- taking a pet --------------------------------------------------------------------------

bool Ability_BuyerTakePet::IsAvail() {
  const Buyer& b = buyer();
  const Aviary* av = b.Aviary.get();
  return av && av->Type() == b.Type && av->PetCount() > 0 && !b.HasPet();
}

void Ability_BuyerTakePet::Play() {
  Ability::Play();
  Buyer& b = buyer();
  Aviary* av = b.Aviary.get();
  const auto pick = av ? Helper::Random(livePets(*av)) : std::nullopt;
  if (!pick) return;
  Pet* pet = *pick;
  isPlay = true;
  // The pet leaves the aviary at once, so no other buyer can take it during its jump.
  std::erase_if(av->Pets, [pet](const engine::Ref<Pet>& p) { return !p || p.get() == pet; });
  b.Pet = pet;
  std::weak_ptr<bool> alive = token();
  pet->ToBuyer(&b, [this, alive] {
    if (!alive.expired()) isPlay = false;
  });
  if (UnitAnimatorHelper* anim = b.Animator()) anim->Play("Carry");
}

// ---- to the cash desk ----------------------------------------------------------------------

bool Ability_BuyerMoveKassa::IsAvail() {
  return buyer().HasPet() && !buyer().IsNearKassa;
}

void Ability_BuyerMoveKassa::Play() {
  Ability::Play();
  buyer().StandSpot.reset();  // the aviary's place is free again
  Level* level = Level::Instance();
  if (!level || !level->KassaMovePoint()) {
    engine::Log::warning("Buyer '" + buyer().object().name() +
                         "': the level has no kassaMovePoint");
    return;
  }
  isMoving = true;
  slot = -1;
  walkToLineEnd();
}

void Ability_BuyerMoveKassa::walkToLineEnd() {
  const Level* level = Level::Instance();
  if (!level) return;
  lineEnd_ = level->KassaQueueLength();
  walk(level->KassaQueueSlot(lineEnd_), dataExt->speed, [this] { joinLine(true); });
}

void Ability_BuyerMoveKassa::joinLine(bool atLineEnd) {
  Level* level = Level::Instance();
  if (!level) return;
  const int index = level->JoinKassaQueue(&buyer());
  if (atLineEnd && index == lineEnd_) {
    slot = index;
    stillTime_ = 0;
    reachPlace();
  } else {
    walkToSlot(index);
  }
}

void Ability_BuyerMoveKassa::Update(float dt) {
  if (!isMoving) return;
  Level* level = Level::Instance();
  if (!level) return;
  if (slot < 0) {
    // On the way: the line is joined at its end, so one held up far away keeps nobody waiting.
    const int end = level->KassaQueueLength();
    if (withinFlat(buyer().transform().position(), level->KassaQueueSlot(end),
                   level->kassaQueueSpacing))
      joinLine(false);
    else if (end != lineEnd_)
      walkToLineEnd();
    return;
  }
  const int index = level->KassaQueueIndex(&buyer());
  if (index >= 0 && index != slot) walkToSlot(index);
  if (slot != 0) return;
  // The crowd can leave an agent standing a little short of its destination for good (a
  // wall's edge, a push from the side). The first in line has nobody nearer the desk, so once
  // it stands still within one place of it, it is there: otherwise the whole line would wait.
  const engine::Vec3 at = buyer().transform().position();
  const engine::Vec3 moved = at - lastPosition_;
  lastPosition_ = at;
  const bool still = moved.x * moved.x + moved.z * moved.z < kStillSpeed * kStillSpeed * dt * dt;
  stillTime_ = still ? stillTime_ + dt : 0.0f;
  if (stillTime_ >= kStallTime &&
      withinFlat(at, level->KassaQueueSlot(0), level->kassaQueueSpacing)) {
    stopAgent();
    reachPlace();
  }
}

void Ability_BuyerMoveKassa::walkToSlot(int index) {
  const Level* level = Level::Instance();
  if (!level) return;
  slot = index;
  stillTime_ = 0;
  walk(level->KassaQueueSlot(index), dataExt->speed, [this] { reachPlace(); });
}

void Ability_BuyerMoveKassa::reachPlace() {
  Buyer& b = buyer();
  const Level* l = Level::Instance();
  engine::SceneObject* p = l ? l->KassaMovePoint() : nullptr;
  if (p) b.transform().setRotation(p->transform().rotation());
  if (slot > 0) return;  // in line: wait until the place ahead frees
  isMoving = false;
  b.IsNearKassa = true;
}

// ---- paying --------------------------------------------------------------------------------

bool Ability_BuyerGiveMoney::IsAvail() {
  return buyer().IsNearKassa && !buyer().IsGiveMoney;
}

void Ability_BuyerGiveMoney::Play() {
  Ability::Play();
  isPlay = true;
  std::weak_ptr<bool> alive = token();
  Buyer* b = &buyer();
  b->StartGiveMoney(dataExt->waitTime, [this, alive, b] {
    b->IsGiveMoney = true;
    if (!alive.expired()) isPlay = false;
  });
}

// ---- leaving -------------------------------------------------------------------------------

bool Ability_BuyerMoveAway::IsAvail() {
  return buyer().IsGiveMoney;
}

void Ability_BuyerMoveAway::Play() {
  Ability::Play();
  Level* level = Level::Instance();
  if (level) level->LeaveKassaQueue(&buyer());  // paid: the next in line steps up
  engine::SceneObject* exit = level ? level->BuyerExitPoint() : nullptr;
  if (!exit) {
    engine::Log::warning("Buyer '" + buyer().object().name() +
                         "': the level has no buyerSpawnPoint");
    return;
  }
  walk(exit->transform().position(), dataExt->speed, [this] {
    isMoving = false;
    buyer().OnReachExit();
  });
  isMoving = true;
}

}  // namespace petshop
