/*
 * Represents the cash desk: it creates coins, puts received ones on its pile and adds up their
 * value. The pile holds the coins themselves, so the balance is counted from them on each call,
 * while received_ separately sums what has been added.
 */
#include "game/world/kassa.h"

#include "engine/data/template.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"

namespace petshop {

namespace {
engine::Ref<Kassa> g_instance;
}

Kassa* Kassa::Instance() {
  return g_instance.get();
}

void Kassa::onCreate() {
  g_instance = this;
}

void Kassa::onDestroy() {
  // Clears the reference only if it still points here; a desk created later may already have
  // replaced this one.
  if (g_instance.get() == this) g_instance = nullptr;
}

CoinPile* Kassa::GetCoinPile() const {
  return pile.get();
}

int Kassa::Balance() const {
  if (!pile) return 0;
  int sum = 0;
  // Items without a Coin add nothing to the sum.
  for (engine::SceneObject* item : pile->AllItems())
    if (Coin* c = item->getComponent<Coin>()) sum += c->Value;
  return sum;
}

void Kassa::OnCoinAdd(Coin& coin) {
  if (!pile) {
    engine::Log::error("Kassa '" + object().name() + "': no pile to put coins on");
    return;
  }
  pile->AddItem(coin.object());
  received_ += coin.Value;
}

Coin* Kassa::CreateCoin(engine::Vec3 position) const {
  if (!coinTemplate) return nullptr;
  engine::SceneObject* o = coinTemplate->instantiate(position, engine::Quat(1, 0, 0, 0));
  if (!o) return nullptr;
  Coin* c = o->getComponent<Coin>();
  if (!c) {
    engine::Log::error("Kassa '" + object().name() + "': coinTemplate " + coinTemplate->path() +
                       " has no Coin on its root");
    // The instance already exists at this point, so it has to be destroyed rather than just
    // dropped; the caller then gets null.
    engine::Engine::get().destroy(o);
  }
  return c;
}

void Kassa::remapReferences(const engine::CloneMap& map) {
  coinTarget = map.map(coinTarget);
  pile = map.map(pile);
}

}  // namespace petshop
