/*
 * Gathers figures of a play session for the run report. Each frame lateUpdate compares the hero's
 * balance with the last reading and notes the ids of tamed pets, pets held by buyers and buyers
 * who have given money; AddToReport writes the totals. Open aviaries, wild pets and the tutorial
 * step are read from the level when the report is made.
 */
#include "game/autoplay/play_stats.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "game/ui/tutorial.h"
#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/world/aviary.h"
#include "game/world/level.h"
#include "game/world/level_objects.h"
#include "game/world/player_controller.h"

namespace petshop {

namespace {
engine::Ref<PlayStats> g_instance;
}

PlayStats* PlayStats::Instance() {
  return g_instance.get();
}

PlayStats* PlayStats::Install() {
  if (PlayStats* s = Instance()) return s;
  engine::Engine& eng = engine::Engine::get();
  engine::SceneObject* o = eng.createObject("PlayStats");
  eng.markPersistent(*o);
  return o->addComponent<PlayStats>();
}

void PlayStats::onCreate() {
  g_instance = this;
}

void PlayStats::onDestroy() {
  if (g_instance.get() == this) g_instance = nullptr;
}

int PlayStats::OpenAviaries() {
  Level* level = Level::Instance();
  if (!level) return 0;
  int n = 0;
  for (const auto& a : level->Aviaries())
    if (a && a->Stage() == AviaryStage::Open) ++n;
  return n;
}

std::string PlayStats::TutorialState() {
  TutorialController* tc = engine::Engine::get().findFirst<TutorialController>();
  if (!tc) return {};
  return tc->isDone ? "done" : tc->Step();
}

void PlayStats::lateUpdate() {
  if (PlayerController* hero = PlayerController::Instance()) {
    // Readings of 150, 180, 60 and 75 make 30 + 15 = 45 coins earned.
    const int b = hero->Balance();
    // The first reading is the saved balance, not earnings; later rises are collected coins
    // (paying for build places only lowers it).
    if (lastBalance_ != INT32_MIN && b > lastBalance_) coinsEarned += b - lastBalance_;
    lastBalance_ = b;
  }
  // Ids stay in the sets after a pet or buyer has left the live lists, and one seen in many frames
  // counts once.
  const LevelObjects& live = LevelObjects::get();
  for (Pet* p : live.pets.items())
    if (p->IsTamed) tamed_.insert(p->instanceId());
  petsTamed = int(tamed_.size());
  for (Buyer* b : live.buyers.items()) {
    if (Pet* p = b->Pet.get()) sold_.insert(p->instanceId());
    if (b->IsGiveMoney) served_.insert(b->instanceId());
  }
  petsSold = int(sold_.size());
  buyersServed = int(served_.size());
  buyersPeak = std::max(buyersPeak, int(live.buyers.size()));
}

void PlayStats::AddToReport(nlohmann::ordered_json& report) {
  // Without an instance the counters are written as 0, so the report keeps the same keys.
  PlayStats* s = Instance();
  report["coins_earned"] = s ? s->coinsEarned : 0;
  report["open_aviaries"] = OpenAviaries();
  report["pets_tamed"] = s ? s->petsTamed : 0;
  report["pets_sold"] = s ? s->petsSold : 0;
  report["buyers_served"] = s ? s->buyersServed : 0;
  report["buyers_peak"] = s ? s->buyersPeak : 0;
  int wild = 0;
  if (const LevelObjects* live = LevelObjects::find())
    for (const Pet* p : live->pets.items())
      if (!p->IsTamed) ++wild;
  report["wild_pets"] = wild;
  // TutorialState calls Engine::get, so it is asked only while an engine exists; an empty state is
  // written as JSON null.
  const std::string tutor = engine::Engine::current() ? TutorialState() : std::string();
  report["tutorial"] = tutor.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(tutor);
}

}  // namespace petshop
