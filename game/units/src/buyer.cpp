/*
 * Runs a buyer from its first frame to its exit. start hands the ability list to the AI, and
 * update ticks that list and fades the emoji. The paying ability starts the coin routine, whose
 * callback sets the flag that makes the leaving ability available. That one ends in OnReachExit,
 * which removes the buyer and its pet.
 */
#include "game/units/buyer.h"

#include <algorithm>

#include "engine/nav/nav_agent.h"
#include "engine/ui/canvas.h"
#include "game/save/save_load_agent.h"
#include "game/units/pet.h"
#include "game/world/aviary.h"
#include "game/world/coin.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/level_objects.h"

namespace petshop {

// Shown only while the buyer has an aviary assigned, that aviary is empty and the buyer holds no
// pet.
bool Buyer::ShowEmoji() const {
  const petshop::Aviary* av = Aviary.get();
  return av && av->PetCount() == 0 && !HasPet();
}

// Each coin is worth one more than the one before, and the last takes the remainder: 7 becomes 1,
// 2, 3, 1. A cost of zero or less gives no coins.
std::vector<int> Buyer::PaymentSplit(int cost) {
  std::vector<int> coins;
  for (int step = 1, left = cost; left > 0; ++step) {
    const int val = std::min(step, left);
    coins.push_back(val);
    left -= val;
  }
  return coins;
}

void Buyer::StartGiveMoney(float wait, std::function<void()> onComplete) {
  startRoutine(GiveMoneyCrt(wait, std::move(onComplete)), "GiveMoneyCrt");
}

engine::Routine Buyer::GiveMoneyCrt(float wait, std::function<void()> onComplete) {
  co_await engine::seconds(wait);
  int coinTransfer = 1;
  // The cost is read once, so the total stays fixed while coins are being sent.
  int toSpend = Pet ? Pet->Cost() : 0;
  if (!Pet) engine::Log::warning("Buyer '" + object().name() + "': paying without a pet");
  while (toSpend > 0) {
    const int val = std::min(coinTransfer, toSpend);
    Kassa* kassa = Kassa::Instance();
    engine::SceneObject* target = kassa ? kassa->CoinTarget() : nullptr;
    const engine::Vec3 from = transform().position() + engine::Vec3(0, 1.5f, 0);
    if (Coin* coin = kassa ? kassa->CreateCoin(from) : nullptr) {
      coin->Value = val;
      engine::Ref<Coin> landed = coin;
      const bool last = val == toSpend;
      // The callback captures no buyer, so a coin still in the air can land after its buyer is
      // gone. The desk is looked up again on landing for the same reason.
      coin->Fly(from, target ? target->transform().position() : from, kCoinFlyTime, [landed, last] {
        Kassa* k = Kassa::Instance();
        if (landed && k) k->OnCoinAdd(*landed);
        if (last) SaveLoadAgent::RequestSave();  // the whole payment is on the desk
      });
    } else {
      // Without a desk the money has nowhere to go; the buyer still finishes its life.
      engine::Log::warning("Buyer '" + object().name() + "': no cash desk coin to pay with");
    }
    co_await engine::seconds(kCoinInterval);
    coinTransfer += 1;
    toSpend -= val;
  }
  // Runs one interval after the last coin is sent, without waiting for it to land. It also runs
  // when there was nothing to pay, so the buyer can move on.
  if (onComplete) onComplete();
}

void Buyer::OnReachExit() {
  if (Level* level = Level::Instance()) level->RemoveBuyer(this);
  if (petshop::Pet* p = Pet.get()) engine::Engine::get().destroy(&p->object());
  engine::Engine::get().destroy(&object());
}

void Buyer::onEnable() {
  LevelObjects::get().buyers.join(this);
}

void Buyer::onDisable() {
  // The lists may already be gone here, in which case there is nothing to leave.
  if (LevelObjects* o = LevelObjects::find()) o->buyers.leave(this);
}

void Buyer::start() {
  // The unit must be linked to its wrappers before the list is handed over.
  Prepare();
  CurrentAI().SetActionList(startAbilities);
}

void Buyer::update() {
  const float dt = engine::gameTime().deltaTime;
  CurrentAI().Update(dt);
  // Alpha moves by 1 per second, so a full fade takes one second.
  if (engine::ui::CanvasGroup* g = emojiGroup.get())
    g->alpha = std::clamp(g->alpha + dt * (ShowEmoji() ? 1.0f : -1.0f), 0.0f, 1.0f);
}

float Buyer::Radius() const {
  const MoveAgent* m = GetMoveAgent();
  const engine::NavAgent* a = m ? m->Agent() : nullptr;
  return a ? a->radius : 0.3f;
}

bool Buyer::HasPet() const {
  return Pet.get() != nullptr;
}

void Buyer::remapReferences(const engine::CloneMap& map) {
  Unit::remapReferences(map);
  petHolder = map.map(petHolder);
  emojiGroup = map.map(emojiGroup);
}

}  // namespace petshop
