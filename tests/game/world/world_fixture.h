#pragma once
// A fresh engine with the world's layers, a wall clock the test moves by hand and an empty
// save store; helpers that build the few objects a case needs.

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/world/aviary.h"

namespace petshop::testing {

class WorldTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerData::Reset();
    for (const char* l : {"Aviary", "TomatoHub", "Kassa"}) engine::Layers::define(l);
    auto clock = std::make_unique<engine::SimulatedClock>();
    clock_ = clock.get();
    engine().setClock(std::move(clock));
    CustomGameAnalytics::ListenToWorld();
    CustomGameAnalytics::SetSink([this](const std::string& e) { events.push_back(e); });
  }
  void TearDown() override {
    CustomGameAnalytics::SetSink({});
    PlayerData::Reset();
    EngineTest::TearDown();
  }

  engine::SimulatedClock& clock() { return *clock_; }

  // An aviary with a trigger child on the "Aviary" layer (the hero finds the aviary above it).
  Aviary* makeAviary(const std::string& name, PetType type, int cost,
                     AviaryStage stage = AviaryStage::None) {
    engine::SceneObject* o = create(name);
    auto* av = o->addComponent<Aviary>();
    av->type = type;
    av->buildCost = cost;
    engine::SceneObject* trigger = create("Trigger", o);
    trigger->setLayer(engine::Layers::index("Aviary"));
    if (stage != AviaryStage::None) av->SetStage(stage);
    return av;
  }
  static engine::SceneObject& triggerOf(Aviary& av) { return *av.object().child(0); }

  std::vector<std::string> events;  // analytics event names sent

 private:
  engine::SimulatedClock* clock_ = nullptr;
};

}  // namespace petshop::testing
