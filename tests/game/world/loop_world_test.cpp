// The shop loop's places in small scenes: the aviary unlock chain and its saved payments, a
// full aviary feeding the displays, the message bus, and tomato beds.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/data/registry.h"
#include "engine/data/template.h"
#include "engine/ui/world_label.h"
#include "engine_fixture.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/units/generic_abilities.h"
#include "game/units/pet.h"
#include "game/world/animal_place.h"
#include "game/world/aviary.h"
#include "game/world/level.h"
#include "game/world/messenger.h"
#include "game/world/player_controller.h"
#include "game/world/tomato_hub.h"

namespace petshop {
namespace {

using engine::Vec3;
using S = AviaryStage;

// Small scenes are built by the helpers below and stay unloaded until the first step(), which
// reads the stored payments from PlayerData and sets the stages. Tests therefore write to Vars
// before that step and check stages, labels and visible parts after it. The player data, message
// handlers and analytics sink are shared between tests, so they are reset around each one. Most
// scenes push the level's spawn timer far out, which leaves only the objects made here.
class LoopWorldTest : public engine::testing::EngineTest {
 protected:
  float dt() const override { return 0.05f; }
  void SetUp() override {
    EngineTest::SetUp();
    engine().time().maximumDeltaTime = 1;
    PlayerData::Reset();
    Messenger::Handlers().clear();
    CustomGameAnalytics::ListenToWorld();
    CustomGameAnalytics::SetSink([this](const std::string& e) { events.push_back(e); });
  }
  void TearDown() override {
    // The sink writes to events in this fixture, so it must be gone before the fixture is
    // destroyed.
    CustomGameAnalytics::SetSink({});
    Messenger::Handlers().clear();
    EngineTest::TearDown();
  }
  engine::SceneObject* shown(engine::SceneObject* parent, const char* name) {
    return create(name, parent);
  }

  // Makes an aviary that costs 10 unless the test changes buildCost. The guid is the key of its
  // saved payment, and prev is the aviary that must be open before this one can be built, or null
  // for the first in the chain. All four parts start active, so a stage shows itself by what it
  // hides.
  Aviary* makeAviary(const std::string& guid, Aviary* prev, PetType type = PetType::Cat) {
    auto* o = create("Aviary " + guid);
    o->addComponent<GUID>()->_guid = guid;
    auto* av = o->addComponent<Aviary>();
    av->type = type;
    av->prevAviary = prev;
    av->model = create("Model", o);
    av->buildPlace = create("BuildPlace", o);
    av->lockPlace = create("Lock", o);
    av->iconPlace = create("Price", o);
    av->costText = create("Cost", o)->addComponent<engine::ui::WorldLabel>();
    return av;
  }
  // Gives one letter for each active part, in the fixed order M, B, L, I, so expected strings must
  // keep that order. It reads each part's own flag and ignores whether a parent is inactive.
  static std::string shownParts(const Aviary* av) {
    std::string s;
    for (auto [obj, c] : {std::pair{av->model.get(), 'M'},
                          {av->buildPlace.get(), 'B'},
                          {av->lockPlace.get(), 'L'},
                          {av->iconPlace.get(), 'I'}})
      if (obj->activeSelf()) s += c;
    return s;
  }
  PlayerController* makeHero() {
    auto* o = create("Hero");
    auto* hero = o->addComponent<PlayerController>();
    hero->tomatoHolder = create("Holder", o);
    return hero;
  }

  std::vector<std::string> events;
};

// ---- aviaries -------------------------------------------------------------------------------

TEST_F(LoopWorldTest, ChainOpensOneAviaryAfterAnother) {
  auto* level = create("Level")->addComponent<Level>();
  level->spawnTimer = 1e9f;
  Aviary* a = makeAviary("a", nullptr);
  Aviary* b = makeAviary("b", a);
  Aviary* c = makeAviary("c", b);
  level->aviaries = {a, b, c};
  EXPECT_EQ(a->Stage(), S::None);
  step();
  // Only a has no predecessor to wait for, so it alone can be built. c waits for b, which is
  // itself closed.
  EXPECT_EQ((std::vector{a->Stage(), b->Stage(), c->Stage()}),
            (std::vector{S::Build, S::Closed, S::Closed}));
  EXPECT_EQ(shownParts(a), "BI") << "a plot with its price sign";
  EXPECT_EQ(shownParts(b), "BL") << "a plot with the lock";
  EXPECT_EQ(a->costText->text, "10<sprite index=0>");

  // The payment and the stage are set separately: the payment brings the label to 10 - 10 = 0,
  // while the stage is what b looks at. CheckAviaryStages then moves the chain by one link, and c
  // stays closed because b is only up for building.
  a->SpendToBuild = 10;
  a->SetStage(S::Open);
  level->CheckAviaryStages();
  EXPECT_EQ((std::vector{a->Stage(), b->Stage(), c->Stage()}),
            (std::vector{S::Open, S::Build, S::Closed}));
  EXPECT_EQ(shownParts(a), "M");
  EXPECT_EQ(shownParts(b), "BI");
  EXPECT_EQ(a->costText->text, "0<sprite index=0>");
}

TEST_F(LoopWorldTest, PaidOffBeforeARestartOpensWhateverItsPredecessor) {
  PlayerData::Instance().Vars.Set("c", "10");
  PlayerData::Instance().Vars.Set("b", "4");
  auto* level = create("Level")->addComponent<Level>();
  level->spawnTimer = 1e9f;
  Aviary* a = makeAviary("a", nullptr);
  Aviary* b = makeAviary("b", a);
  Aviary* c = makeAviary("c", b);
  level->aviaries = {a, b, c};
  step();
  // c has 10 of 10 stored and opens although b before it is closed. b has 4 of 10, so it still
  // waits for a, but its label already shows the remaining 6.
  EXPECT_EQ((std::vector{a->Stage(), b->Stage(), c->Stage()}),
            (std::vector{S::Build, S::Closed, S::Open}));
  EXPECT_EQ(b->costText->text, "6<sprite index=0>");
  b->SpendToBuild = 7;
  b->StoreData();
  EXPECT_EQ(PlayerData::Instance().Vars["b"], "7");
}

TEST_F(LoopWorldTest, SaveBeforeTheFirstFrameKeepsWhatIsStored) {
  PlayerData::Instance().Vars.Set("a", "10");
  PlayerData::Instance().Vars.Set("bed", "7");
  auto* level = create("Level")->addComponent<Level>();
  level->spawnTimer = 1e9f;
  Aviary* a = makeAviary("a", nullptr);
  level->aviaries = {a};
  auto* bedObj = create("Bed");
  bedObj->addComponent<GUID>()->_guid = "bed";
  auto* bed = bedObj->addComponent<TomatoHub>();
  bed->startMode = TomatoHubMode::Build;
  // Nothing has been loaded yet, so writing the current amounts here would replace the stored 10
  // and 7. The checks after the step show that both survive.
  a->StoreData();  // the application loses focus while the level is still loading
  bed->StoreData();
  step();
  EXPECT_EQ(a->SpendToBuild, 10);
  EXPECT_EQ(a->Stage(), S::Open);
  EXPECT_EQ(bed->SpendToBuild, 7);
}

TEST_F(LoopWorldTest, StagesWaitForEveryAviaryToLoad) {
  auto* level = create("Level")->addComponent<Level>();
  Aviary* a = makeAviary("a", nullptr);
  Aviary* b = makeAviary("b", a);
  level->aviaries = {a, b};
  // Only a is marked as loaded and no frame runs to load b, so the check must leave even a, which
  // has no predecessor, without a stage.
  a->IsLoaded = true;
  level->CheckAviaryStages();
  EXPECT_EQ(a->Stage(), S::None);
  EXPECT_EQ(shownParts(a), "MBLI") << "a fresh aviary keeps what the scene shows";
}

TEST_F(LoopWorldTest, FullAviaryLeavesFollowingPetsWithTheHeroAndDisplaysCount) {
  // The layer has to exist before its index is looked up for the trigger below.
  engine::Layers::define("Aviary");
  auto wait = std::make_shared<AbilityData_Wait>();
  auto* level = create("Level")->addComponent<Level>();
  level->spawnTimer = 1e9f;
  Aviary* av = makeAviary("cats", nullptr);
  // With nothing to pay, the aviary opens in the first frame.
  av->buildCost = 0;
  av->capacity = 2;
  level->aviaries = {av};
  auto* trigger = create("Trigger", &av->object());
  trigger->setLayer(engine::Layers::index("Aviary"));
  auto makeDisplay = [&](PetType t) {
    auto* o = create("Display");
    auto* d = o->addComponent<AnimalPlace>();
    d->type = t;
    return d;
  };
  AnimalPlace* catDisplay = makeDisplay(PetType::Cat);
  AnimalPlace* dogDisplay = makeDisplay(PetType::dog);
  PlayerController* hero = makeHero();
  step();
  ASSERT_TRUE(av->IsOpen());

  std::vector<Pet*> pets;
  for (PetType t : {PetType::Cat, PetType::dog, PetType::Cat, PetType::Cat}) {
    auto* p = create("Pet")->addComponent<Pet>();
    p->type = t;
    // One shared ability fills both lists, so a pet has something to run both before and after its
    // delivery.
    p->waitAbilities = p->aviaryAbilities = {wait};
    pets.push_back(p);
    hero->FollowPets.push_back(p);
  }
  step();
  // Called directly, so no collider or physics step is needed. The pets come as cat, dog, cat, cat
  // with room for two: the first and third go in, the dog is of the wrong type, and the last cat
  // finds the aviary full.
  hero->OnEnterTrigger(*trigger);
  ASSERT_EQ(av->Pets.size(), 2u);
  EXPECT_EQ(av->Pets[0].get(), pets[0]);
  EXPECT_EQ(av->Pets[1].get(), pets[2]);
  EXPECT_TRUE(av->IsFull());
  ASSERT_EQ(hero->FollowPets.size(), 2u) << "the dog and the third cat stay with the hero";
  EXPECT_EQ(hero->FollowPets[0].get(), pets[1]);
  EXPECT_EQ(hero->FollowPets[1].get(), pets[3]);
  EXPECT_EQ(hero->NearAviary(), av);
  // Each delivered cat counts once, and the dog display ignores them. The two deliveries still
  // make only one event.
  EXPECT_EQ(catDisplay->Count(), 2);
  EXPECT_EQ(dogDisplay->Count(), 0);
  EXPECT_EQ(events, std::vector<std::string>{"Collection Zone_Cat"})
      << "once, at the first delivery";
}

// ---- the message bus ----------------------------------------------------------------------

TEST(Messenger, EqualCallbacksOnceInOrderOfAdding) {
  // This test has no fixture, so it clears the shared handlers itself, both here and at the end.
  Messenger::Handlers().clear();
  std::vector<int> calls;
  struct Listener {
    std::vector<int>* calls;
    int id;
    void On(const PetGainData&) { calls->push_back(id); }
  } one{&calls, 1}, two{&calls, 2};
  using CB = Messenger::Callback<PetGainData>;
  Messenger::Send(PetGainData{});  // no list yet: nothing happens
  Messenger::AddListener<PetGainData>(CB::bind(&two, &Listener::On));
  Messenger::AddListener<PetGainData>(CB::bind(&one, &Listener::On));
  // Equal to the first callback, since object and method match. It is neither added again nor
  // moved to the back, so the calls are 2, 1 and not 2, 1, 2 or 1, 2.
  Messenger::AddListener<PetGainData>(CB::bind(&two, &Listener::On));
  Messenger::Send(PetGainData{});
  EXPECT_EQ(calls, (std::vector{2, 1}));
  // One removal is enough, because the repeated add left no second entry. The next send adds only
  // a 1.
  Messenger::RemoveListener<PetGainData>(CB::bind(&two, &Listener::On));
  Messenger::Send(PetGainData{});
  EXPECT_EQ(calls, (std::vector{2, 1, 1}));
  // The callbacks point at the local listeners, which are about to go out of scope.
  Messenger::Handlers().clear();
}

// ---- tomato beds ----------------------------------------------------------------------------

TEST_F(LoopWorldTest, BedStartModeAndCostLabel) {
  struct Case {
    TomatoHubMode startMode;
    const char* saved;
    TomatoHubMode mode;
    const char* label;
  };
  using M = TomatoHubMode;
  // A bed costs 10 and its label shows what is left to pay. A bed that starts open stays open even
  // with 7 owing, while one that starts as a plot opens only when fully paid: 10 of 10 opens it, 9
  // of 10 leaves 1 to pay.
  const std::vector<Case> cases{{M::Open, "", M::Open, "10<sprite index=0>"},
                                {M::Open, "3", M::Open, "7<sprite index=0>"},
                                {M::Build, "10", M::Open, "0<sprite index=0>"},
                                {M::Build, "9", M::Build, "1<sprite index=0>"},
                                {M::Build, "", M::Build, "10<sprite index=0>"}};
  std::vector<TomatoHub*> beds;
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string guid = "bed" + std::to_string(i);
    // A case with no saved text writes no entry at all, as in a new game.
    if (*cases[i].saved) PlayerData::Instance().Vars.Set(guid, cases[i].saved);
    auto* o = create(guid);
    o->addComponent<GUID>()->_guid = guid;
    auto* bed = o->addComponent<TomatoHub>();
    bed->startMode = cases[i].startMode;
    bed->model = create("Model", o);
    bed->buildPlace = create("BuildPlace", o);
    bed->costText = create("Cost", o)->addComponent<engine::ui::WorldLabel>();
    beds.push_back(bed);
  }
  step();
  for (size_t i = 0; i < cases.size(); ++i) {
    TomatoHub* bed = beds[i];
    EXPECT_EQ(bed->Mode(), cases[i].mode) << "case " << i;
    // Exactly one of the model and the plot is visible, depending on the mode.
    EXPECT_EQ(bed->model->activeSelf(), cases[i].mode == M::Open) << "case " << i;
    EXPECT_EQ(bed->buildPlace->activeSelf(), cases[i].mode == M::Build) << "case " << i;
    EXPECT_EQ(bed->costText->text, cases[i].label) << "case " << i;
  }
}

}  // namespace
}  // namespace petshop
