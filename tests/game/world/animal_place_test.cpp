// Collection displays: the first material comes off until the first pet, counts restore
// quietly and grow with deliveries of their own kind.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/display.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/world_label.h"
#include "engine_fixture.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/world/animal_place.h"
#include "game/world/display_figure.h"
#include "game/world/messenger.h"

namespace petshop {
namespace {

// The player data, the messenger's handlers and the analytics sink are static and outlast a single
// test, so each test starts from cleared ones and clears the last two again. The tests build
// displays in code and run a frame so that they load their counts. They then send PetGainData in
// place of a real delivery and read the outcome from counts, materials and the recorded events.
class AnimalPlaceTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerData::Reset();
    Messenger::Handlers().clear();
    // Has to follow the clear above, which would drop a listener added before it.
    CustomGameAnalytics::ListenToWorld();
    CustomGameAnalytics::SetSink([this](const std::string& e) { events.push_back(e); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture, so it is detached before the fixture goes away.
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
    // The guid is also the key of the display's count in Vars, so each display needs its own.
    o->addComponent<GUID>()->_guid = guid;
    auto* d = o->addComponent<AnimalPlace>();
    d->type = PetType::panda;
    d->model = create("Model", o);
    auto* r = create("Body", d->model.get())->addComponent<engine::MeshRenderer>();
    // The order matters: the display takes off the front material. Both displays use the same two
    // material objects but keep separate lists, so one can go dark while the other stays lit.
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

  // Both displays are pandas, so one message raises both: 0 to 1 and 3 to 4. Only one event may
  // come of it.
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

TEST_F(AnimalPlaceTest, TheFigureAppearsWholeInPlaceOfItsGhostAtTheFirstPet) {
  engine::Display::Viewer window;
  auto* o = create("Display");
  o->addComponent<GUID>()->_guid = "figure";
  auto* d = o->addComponent<AnimalPlace>();
  d->type = PetType::Cat;
  d->model = create("Figure", o);
  // Each part has a single material, so taking the first one off leaves its list empty.
  auto part = [this](engine::SceneObject* parent) {
    return create("Part", parent)
        ->addComponent<engine::MeshRenderer>(nullptr, std::make_shared<engine::Material>());
  };
  engine::MeshRenderer* body = part(d->model.get());
  engine::MeshRenderer* ear = part(d->model.get());
  engine::MeshRenderer* tail = part(d->model.get());
  auto* look = o->addComponent<DisplayFigure>();
  look->figure = d->model;
  look->ghost = create("Ghost", o);
  step();
  EXPECT_TRUE(body->materials.empty()) << "the display darkens the body";
  EXPECT_FALSE(ear->enabled() || tail->enabled()) << "the rest of the figure goes with it";
  EXPECT_TRUE(look->ghost->activeSelf());
  Messenger::Send(PetGainData{PetType::Cat});
  // The figure and ghost are checked a frame after the message, whereas the material above is back
  // as soon as Send returns.
  step();
  EXPECT_FALSE(body->materials.empty());
  EXPECT_TRUE(ear->enabled() && tail->enabled());
  EXPECT_FALSE(look->ghost->activeSelf()) << "the grey ghost makes way";
}

}  // namespace
}  // namespace petshop
