/*
 * Watches a running game for two rules: coins are neither made nor lost, and a pet sits in exactly
 * one place. A look gathers beds, zones, buyers and pets into found_, then checks coins and pets
 * over those lists. Timed looks from lateUpdate take the lists kept by LevelObjects, while Check
 * walks the whole scene. Problems pile up in problems_ across looks, and AddToReport makes a full
 * look before writing them out.
 */
#include "game/autoplay/game_invariants.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/units/spawn_zone.h"
#include "game/world/aviary.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/level_objects.h"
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
  // Clears the slot only while it still points here: a newer instance may have taken it over in
  // onCreate.
  if (g_instance.get() == this) g_instance = nullptr;
}

void GameInvariants::lateUpdate() {
  sinceLook_ += engine::gameTime().deltaTime;
  // The coin baseline is taken at the first look that finds the hero and the desk: the
  // conservation holds from any moment on.
  if (sinceLook_ >= kInterval) look(false);
}

// The returned list also holds what earlier timed looks reported. It is a reference to the member,
// so later looks can add to it.
const std::vector<std::string>& GameInvariants::Check() {
  look(true);
  return problems_;
}

void GameInvariants::look(bool everything) {
  // Full looks restart the clock too, so the next timed look comes a whole kInterval after a
  // Check.
  sinceLook_ = 0;
  ++looks_;
  if (everything) {
    const engine::Engine& eng = engine::Engine::get();
    found_.beds = eng.findAll<TomatoHub>(true);
    found_.zones = eng.findAll<SpawnZone>(true);
    found_.buyers = eng.findAll<Buyer>(true);
    found_.pets = eng.findAll<Pet>(true);
  } else {
    // The scene walks above cost milliseconds in a crowded level; the lists hold the same
    // objects while they are enabled.
    const LevelObjects& lists = LevelObjects::get();
    found_.beds.assign(lists.beds.items().begin(), lists.beds.items().end());
    found_.zones.assign(lists.zones.items().begin(), lists.zones.items().end());
    found_.buyers.assign(lists.buyers.items().begin(), lists.buyers.items().end());
    found_.pets.assign(lists.pets.items().begin(), lists.pets.items().end());
  }
  checkCoins();
  checkPets();
}

void GameInvariants::report(std::string problem) {
  if (problems_.size() < kKeep) problems_.push_back(std::move(problem));
}

// ---- coins ------------------------------------------------------------------------------------

void GameInvariants::checkCoins() {
  PlayerController* hero = PlayerController::Instance();
  Kassa* kassa = Kassa::Instance();
  // Without the hero or the desk the sum has a gap, which would read as lost coins.
  if (!hero || !kassa) return;
  int64_t paid = 0;
  if (Level* level = Level::Instance())
    for (const auto& a : level->Aviaries())
      if (a) paid += a->SpendToBuild;
  for (const TomatoHub* hub : found_.beds) paid += hub->SpendToBuild;
  // Coins flying from the desk to the hero are in his balance already.
  int64_t onDesk = 0;
  if (CoinPile* pile = kassa->GetCoinPile())
    for (engine::SceneObject* item : pile->AllItems())
      if (Coin* c = item->getComponent<Coin>(); c && !c->InFly()) onDesk += c->Value;
  const int64_t held = hero->Balance() + paid + onDesk;
  // Takings raise held and CoinsReceived alike, so the difference stays put. With balance 100,
  // paid 50, 20 on the desk and 20 received, now is 170 - 20 = 150; after 30 more coins reach the
  // desk it is 200 - 50 = 150. Paying 40 for a bed only moves 40 from balance to paid. Losing a
  // coin worth 5 gives 145.
  const int64_t now = held - kassa->CoinsReceived();
  // The baseline is set once and not moved after a mismatch, so messages show the total drift
  // since the start.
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

namespace {
// Calls f(pet, name) for every place a pet is kept in; name() gives the place's name.
template <class F>
void forEachPlace(const std::vector<SpawnZone*>& zones, const std::vector<Buyer*>& buyers, F&& f) {
  // Empty slots and pets being destroyed do not count as placed; checkPets skips the dying ones
  // too, so both sides agree.
  auto count = [&](const Pet* p, const auto& name) {
    if (p && !p->object().destroying()) f(p, name);
  };
  for (const SpawnZone* z : zones)
    for (Pet* p : z->Pets()) count(p, [z] { return "spawn zone " + z->object().name(); });
  if (PlayerController* hero = PlayerController::Instance())
    for (const auto& p : hero->FollowPets)
      count(p.get(), [] { return std::string("the hero's followers"); });
  if (Level* level = Level::Instance())
    for (const auto& a : level->Aviaries())
      if (a)
        for (const auto& p : a->Pets)
          count(p.get(), [&a] { return "aviary " + a->object().name(); });
  for (const Buyer* b : buyers) count(b->Pet.get(), [b] { return "buyer " + b->object().name(); });
}
}  // namespace

// Counts how often a pet's pointer occurs in the sorted list of placed pets: 0 means it is
// nowhere, 2 that it is held twice, even within one place. Sorting once makes each count a binary
// search.
void GameInvariants::checkPets() {
  placed_.clear();
  forEachPlace(found_.zones, found_.buyers,
               [&](const Pet* p, const auto&) { placed_.push_back(p); });
  std::sort(placed_.begin(), placed_.end());
  for (const Pet* p : found_.pets) {
    if (p->object().destroying()) continue;
    const auto [first, last] = std::equal_range(placed_.begin(), placed_.end(), p);
    const auto n = size_t(last - first);
    if (n == 1) continue;
    // Named only for a pet out of place: a look over a thousand pets builds no text.
    std::string where;
    // A pet that is nowhere matches nothing here, so where stays empty and the message drops the
    // brackets.
    forEachPlace(found_.zones, found_.buyers, [&](const Pet* q, const auto& name) {
      if (q == p) where += (where.empty() ? "" : ", ") + name();
    });
    report("pets: '" + p->object().path() + "' is in " + std::to_string(n) + " places" +
           (where.empty() ? "" : " (" + where + ")") + " at " +
           std::to_string(engine::gameTime().time) + " s");
  }
}

// ---- report -----------------------------------------------------------------------------------

void GameInvariants::AddToReport(nlohmann::ordered_json& report) {
  GameInvariants* g = Instance();
  // Checked before Looks is read, so the count includes this last look.
  if (g) g->Check();
  report["invariant_checks"] = g ? g->Looks() : 0;
  report["invariant_problems"] = g ? g->Problems() : std::vector<std::string>{};
}

}  // namespace petshop
