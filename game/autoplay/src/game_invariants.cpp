#include "game/autoplay/game_invariants.h"

#include <map>
#include <nlohmann/json.hpp>

#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/units/spawn_zone.h"
#include "game/world/aviary.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"
#include "game/world/tomato_hub.h"

namespace petshop {

namespace {
engine::Ref<GameInvariants> g_instance;
}

GameInvariants* GameInvariants::Instance() {
  return g_instance.get();
}

GameInvariants* GameInvariants::Install() {
  if (GameInvariants* g = Instance()) return g;
  engine::Engine& eng = engine::Engine::get();
  engine::SceneObject* o = eng.createObject("GameInvariants");
  eng.markPersistent(*o);
  return o->addComponent<GameInvariants>();
}

void GameInvariants::onCreate() {
  g_instance = this;
}

void GameInvariants::onDestroy() {
  if (g_instance.get() == this) g_instance = nullptr;
}

void GameInvariants::lateUpdate() {
  sinceLook_ += engine::gameTime().deltaTime;
  // The coin baseline is taken at the first look that finds the hero and the desk: the
  // conservation holds from any moment on.
  if (sinceLook_ >= kInterval) Check();
}

const std::vector<std::string>& GameInvariants::Check() {
  sinceLook_ = 0;
  ++looks_;
  checkCoins();
  checkPets();
  return problems_;
}

void GameInvariants::report(std::string problem) {
  if (problems_.size() < kKeep) problems_.push_back(std::move(problem));
}

// ---- coins ------------------------------------------------------------------------------------

void GameInvariants::checkCoins() {
  PlayerController* hero = PlayerController::Instance();
  Kassa* kassa = Kassa::Instance();
  if (!hero || !kassa) return;
  int64_t paid = 0;
  if (Level* level = Level::Instance())
    for (const auto& a : level->Aviaries())
      if (a) paid += a->SpendToBuild;
  for (TomatoHub* hub : engine::Engine::get().findAll<TomatoHub>(true)) paid += hub->SpendToBuild;
  // Coins flying from the desk to the hero are in his balance already.
  int64_t onDesk = 0;
  if (CoinPile* pile = kassa->GetCoinPile())
    for (engine::SceneObject* item : pile->AllItems())
      if (Coin* c = item->getComponent<Coin>(); c && !c->InFly()) onDesk += c->Value;
  const int64_t held = hero->Balance() + paid + onDesk;
  const int64_t now = held - kassa->CoinsReceived();
  if (!started_) {
    started_ = true;
    baseline_ = now;
    return;
  }
  if (now != baseline_)
    report("coins: balance " + std::to_string(hero->Balance()) + " + paid " + std::to_string(paid) +
           " + on the desk " + std::to_string(onDesk) + " = " + std::to_string(held) +
           ", but the start and the desk's takings make " +
           std::to_string(baseline_ + kassa->CoinsReceived()) + " (at " +
           std::to_string(engine::gameTime().time) + " s)");
}

// ---- pets -------------------------------------------------------------------------------------

void GameInvariants::checkPets() {
  engine::Engine& eng = engine::Engine::get();
  std::map<const Pet*, std::vector<std::string>> places;
  auto count = [&](const Pet* p, std::string where) {
    if (p && !p->object().destroying()) places[p].push_back(std::move(where));
  };
  for (SpawnZone* z : eng.findAll<SpawnZone>(true))
    for (Pet* p : z->Pets()) count(p, "spawn zone " + z->object().name());
  if (PlayerController* hero = PlayerController::Instance())
    for (const auto& p : hero->FollowPets) count(p.get(), "the hero's followers");
  if (Level* level = Level::Instance())
    for (const auto& a : level->Aviaries())
      if (a)
        for (const auto& p : a->Pets) count(p.get(), "aviary " + a->object().name());
  for (Buyer* b : eng.findAll<Buyer>(true)) count(b->Pet.get(), "buyer " + b->object().name());

  for (Pet* p : eng.findAll<Pet>(true)) {
    if (p->object().destroying()) continue;
    const auto it = places.find(p);
    const size_t n = it == places.end() ? 0 : it->second.size();
    if (n == 1) continue;
    std::string where;
    if (it != places.end())
      for (const std::string& w : it->second) where += (where.empty() ? "" : ", ") + w;
    report("pets: '" + p->object().path() + "' is in " + std::to_string(n) + " places" +
           (where.empty() ? "" : " (" + where + ")") + " at " +
           std::to_string(engine::gameTime().time) + " s");
  }
}

// ---- report -----------------------------------------------------------------------------------

void GameInvariants::AddToReport(nlohmann::ordered_json& report) {
  GameInvariants* g = Instance();
  if (g) g->Check();
  report["invariant_checks"] = g ? g->Looks() : 0;
  report["invariant_problems"] = g ? g->Problems() : std::vector<std::string>{};
}

}  // namespace petshop
