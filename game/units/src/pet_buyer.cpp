// A pet taken by a buyer: the jump into the buyer's arms.

#include "game/units/pet.h"

#include "engine/nav/nav_agent.h"
#include "game/units/buyer.h"
#include "game/units/helper.h"
#include "game/units/pet_world.h"
#include "pet_motion.h"

namespace petshop {

using namespace pet_motion;

Buyer* Pet::BuyerFollow() const {
  return buyerFollow_.get();
}

// Without a buyer this is the pet's own position, so check BuyerFollow before relying on a
// distance to it.
engine::Vec3 Pet::BuyerFollowPosition() const {
  Buyer* b = BuyerFollow();
  return b ? PetWorld::Current().BuyerPosition(*b) : transform().position();
}

void Pet::ToBuyer(Buyer* b, std::function<void()> onComplete) {
  buyerFollow_ = b;
  // The wait list comes first, so that no walking ability competes with the jump.
  CurrentAI().SetActionList(waitAbilities);
  startRoutine(JumpBuyerCrt(buyerFollow_, std::move(onComplete)), "JumpBuyerCrt");
}

engine::Routine Pet::JumpBuyerCrt(engine::Ref<Buyer> b, std::function<void()> onComplete) {
  // If the buyer is gone, the routine ends here without calling onComplete.
  if (!b) co_return;
  if (Aviary* av = PetWorld::Current().BuyerAviary(*b))
    PetWorld::Current().RemoveFromAviary(*av, *this);
  const engine::Vec3 from = transform().position();
  setAgentFollowsObject(true);
  engine::Ref<engine::SceneObject> holder = PetWorld::Current().BuyerPetHolder(*b);
  engine::Ref<engine::SceneObject> self = &object();
  co_await Helper::Crt(kJumpTime, [self, holder, from](float t) {
    engine::SceneObject* o = self.get();
    if (!o || !holder) return;
    // The holder's position is read on each step, so the arc still ends in the arms of a buyer who
    // moves.
    o->transform().setPosition(arc(from, holder->transform().position(), t));
  });
  if (engine::SceneObject* h = holder.get()) {
    object().setParent(h, false);
    // Must follow setParent, as zero is meant relative to the holder.
    transform().setLocalPosition(engine::Vec3(0));
  }
  // From here the parent carries the pet, so the agent is switched off rather than given control
  // back as after an aviary jump.
  if (MoveAgent* m = GetMoveAgent())
    if (engine::NavAgent* a = m->Agent()) a->setEnabled(false);
  // Called last, when the pet is already attached.
  if (onComplete) onComplete();
}

}  // namespace petshop
