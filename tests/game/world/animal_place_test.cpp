// Collection displays: the first material comes off until the first pet, counts restore
// quietly and grow with deliveries of their own kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/world_label.h"
#include "engine_fixture.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/world/animal_place.h"
#include "game/world/messenger.h"

namespace petshop {
namespace {

class AnimalPlaceTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerData::Reset();
    Messenger::Handlers().clear();
    CustomGameAnalytics::SetSink([this](const std::string& e) { events.push_back(e); });
  }
  void TearDown() override {
    CustomGameAnalytics::SetSink({});
    Messenger::Handlers().clear();
    EngineTest::TearDown();
  }
  std::vector<std::string> events;
};

TEST_F(AnimalPlaceTest, DisplayTakesItsMaterialOffUntilTheFirstPet) {
  auto lit = std::make_shared<engine::Material>();
  auto base = std::make_shared<engine::Material>();
  auto makeDisplay = [&](const std::string& guid) {
    auto* o = create("Display");
    o->addComponent<GUID>()->_guid = guid;
    auto* d = o->addComponent<AnimalPlace>();
    d->type = PetType::panda;
    d->model = create("Model", o);
    auto* r = create("Body", d->model.get())->addComponent<engine::MeshRenderer>();
    r->materials = {lit, base};
    d->counterText = create("Count", o)->addComponent<engine::ui::WorldLabel>();
    return std::pair{d, r};
  };
  PlayerData::Instance().Vars.Set("restored", "3");
  auto [fresh, freshR] = makeDisplay("fresh");
  auto [restored, restoredR] = makeDisplay("restored");
  restored->StoreData();  // a save before its first frame keeps the stored count
  step();
  EXPECT_EQ(freshR->materials, (std::vector{base})) << "shown without its first material";
  EXPECT_EQ(fresh->counterText->text, "0");
  EXPECT_EQ(restored->counterText->text, "3");
  EXPECT_EQ(restoredR->materials.front(), lit) << "lit at once";
  EXPECT_TRUE(events.empty()) << "a restore sends nothing";

  Messenger::Send(PetGainData{PetType::panda});
  EXPECT_EQ(freshR->materials.front(), lit);
  EXPECT_EQ(restored->Count(), 4);
  EXPECT_EQ(events, std::vector<std::string>{"Collection Zone_panda"});
  fresh->object().setActive(false);
  Messenger::Send(PetGainData{PetType::panda});
  EXPECT_EQ(fresh->Count(), 1) << "a disabled display stops listening";
  fresh->StoreData();
  EXPECT_EQ(PlayerData::Instance().Vars["fresh"], "1");
}

}  // namespace
}  // namespace petshop
