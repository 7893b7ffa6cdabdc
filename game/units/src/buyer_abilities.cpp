#include "game/units/buyer_abilities.h"

#include <algorithm>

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

// Live pets of an aviary (entries of destroyed pets are skipped).
std::vector<Pet*> livePets(const Aviary& av) {
  std::vector<Pet*> out;
  for (const auto& p : av.Pets)
    if (p) out.push_back(p.get());
  return out;
}

}  // namespace

// ---- to an aviary, and waiting there -------------------------------------------------------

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
  const auto spot = around ? Helper::Random(around->Points()) : std::nullopt;
  // A pen without standing places: stand at the pen itself.
  const engine::Vec3 target = spot ? *spot : aviary->transform().position();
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
  const Level* level = Level::Instance();
  engine::SceneObject* point = level ? level->KassaMovePoint() : nullptr;
  if (!point) {
    engine::Log::warning("Buyer '" + buyer().object().name() +
                         "': the level has no kassaMovePoint");
    return;
  }
  walk(point->transform().position(), dataExt->speed, [this] {
    isMoving = false;
    Buyer& b = buyer();
    b.IsNearKassa = true;
    if (const Level* l = Level::Instance())
      if (engine::SceneObject* p = l->KassaMovePoint())
        b.transform().setRotation(p->transform().rotation());
  });
  isMoving = true;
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
  const Level* level = Level::Instance();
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
