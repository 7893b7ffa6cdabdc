// The level: which pet kinds buyers may want, the spawn timer, and the aviary stage pass.

#include <algorithm>
#include <map>

#include "engine/data/template.h"
#include "engine/nav/nav_system.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/units/units_types.h"
#include "game/world/level.h"
#include "game/world/level_objects.h"
#include "game/world/world_types.h"
#include "world_fixture.h"

namespace petshop {
namespace {

using testing::WorldTest;

// Drives a Level built in code, with aviaries and buyers put straight into its lists, so that each
// rule can be checked without the full scene. The spawn candidates come from those lists: a kind
// appears once for each unit of its weight, and a spawn needs a candidate as well as room under
// the buyer limit. The stage pass reads the aviaries' loaded flags, payments and predecessors, and
// also builds the navigation mesh. Pets and buyers are listed a second time in the shared
// LevelObjects, which drops them when they are destroyed.
class LevelTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    level = create("Level")->addComponent<Level>();
  }
  // The buyer is added by hand and not through SpawnBuyer, so no template or spawn point is
  // needed. With `holdsPet` it gets a pet on an object of its own and no longer counts as waiting.
  Buyer* addBuyer(PetType t, bool holdsPet) {
    engine::SceneObject* o = create("Buyer");
    auto* b = o->addComponent<Buyer>();
    b->Type = t;
    if (holdsPet) b->Pet = create("Held")->addComponent<Pet>();
    level->Buyers.push_back(b);
    return b;
  }
  // `n` stand-in pets inside the aviary.
  void fill(Aviary* av, int n) {
    for (int i = 0; i < n; ++i) av->Pets.push_back(create("Pet")->addComponent<Pet>());
  }
  // Turns the candidate list into a number of occurrences per kind, which loses its order. A kind
  // that is no candidate has no key at all, so the expected maps leave it out and do not list it
  // with 0.
  std::map<PetType, int> counts() {
    std::map<PetType, int> out;
    for (PetType t : level->SpawnCandidates()) ++out[t];
    return out;
  }
  Level* level = nullptr;
};

TEST_F(LevelTest, CandidatesWeighStockPlusBonusMinusWaitingBuyers) {
  struct Case {
    const char* what;
    // Runs inside the loop, after the lists have been emptied, and not while the table is being
    // filled.
    std::function<void()> build;
    std::map<PetType, int> expected;
  };
  const Case cases[] = {
      {"no open aviary",
       [this] { level->aviaries.push_back(makeAviary("A", PetType::Cat, 10, AviaryStage::Build)); },
       {}},
      {"one empty open Cat aviary, no buyers: the bonus alone",
       [this] { level->aviaries.push_back(makeAviary("A", PetType::Cat, 10, AviaryStage::Open)); },
       {{PetType::Cat, 2}}},
      {"two Cat buyers without pets use the bonus up; a buyer holding a pet is not waiting",
       [this] {
         // No stock + 2 bonus - 2 waiting = 0, and a kind of weight 0 is no candidate.
         level->aviaries.push_back(makeAviary("A", PetType::Cat, 10, AviaryStage::Open));
         addBuyer(PetType::Cat, false);
         addBuyer(PetType::Cat, false);
         addBuyer(PetType::Cat, true);
       },
       {}},
      {"two open aviaries of one kind: stock adds up, the bonus counts once",
       [this] {
         Aviary* a = makeAviary("A", PetType::dog, 10, AviaryStage::Open);
         Aviary* b = makeAviary("B", PetType::dog, 10, AviaryStage::Open);
         fill(a, 3);
         fill(b, 3);
         level->aviaries = {a, b};
         addBuyer(PetType::dog, false);
       },
       {{PetType::dog, 3 + 3 + 2 - 1}}},
      {"pets in a closed aviary of an open kind count; a kind with no open aviary does not",
       [this] {
         Aviary* open = makeAviary("A", PetType::Cat, 10, AviaryStage::Open);
         Aviary* closed = makeAviary("B", PetType::Cat, 10, AviaryStage::Closed);
         Aviary* other = makeAviary("C", PetType::panda, 10, AviaryStage::Build);
         // With these four, Cat weighs 0 + 4 + 2 = 6. The five pandas add nothing, as their one
         // aviary is still to be built.
         fill(closed, 4);
         fill(other, 5);
         level->aviaries = {open, closed, other};
       },
       {{PetType::Cat, 6}}},
      {"more waiting buyers than stock and bonus: the kind drops out, others stay",
       [this] {
         level->aviaries = {makeAviary("A", PetType::Cat, 10, AviaryStage::Open),
                            makeAviary("B", PetType::Parrot, 10, AviaryStage::Open)};
         // Three waiting buyers against a bonus of 2 would give -1, which counts as no candidate.
         // The shortfall stays with Cat and takes nothing from Parrot's own 2.
         for (int i = 0; i < 3; ++i) addBuyer(PetType::Cat, false);
       },
       {{PetType::Parrot, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one level. Objects from earlier cases stay in the scene, but they no longer
    // count once they are off these two lists.
    level->aviaries.clear();
    level->Buyers.clear();
    c.build();
    EXPECT_EQ(counts(), c.expected);
  }
}

TEST_F(LevelTest, CandidatesKeepTheOrderOfFirstOccurrence) {
  level->aviaries = {makeAviary("A", PetType::Parrot, 10, AviaryStage::Open),
                     makeAviary("B", PetType::Cat, 10, AviaryStage::Open),
                     makeAviary("C", PetType::Parrot, 10, AviaryStage::Open)};
  // The aviaries are empty, so each kind weighs exactly this bonus of 1. Parrot then appears once
  // although two aviaries keep it, and it stands where its first aviary stands.
  level->buyerPerAviaryBonus = 1;
  EXPECT_EQ(level->SpawnCandidates(), (std::vector<PetType>{PetType::Parrot, PetType::Cat}));
}

TEST_F(LevelTest, SpawnChecksComeAfterOneSecondThenEveryIntervalEvenWithoutCandidates) {
  level->buyerSpawnTime = 2;
  // The first check is due after one second, whatever buyerSpawnTime says, so just before that the
  // timer is still positive.
  stepSeconds(0.95);
  EXPECT_GT(level->spawnTimer, 0);
  stepSeconds(0.1);
  // 0.95 + 0.1 = 1.05 s have passed, so 0.05 s of the new interval are used up and about 1.95 s
  // are left. The tolerance allows for the frame in which the reset falls.
  EXPECT_NEAR(level->spawnTimer, 2 - 0.05, 0.03) << "reset to the interval although no buyer came";
  EXPECT_TRUE(level->Buyers.empty());
}

TEST_F(LevelTest, LiveObjectsFollowTheirObjectsActiveState) {
  const auto& pets = LevelObjects::get().pets;
  // The lists are shared, so the test compares with the size found at the start and does not
  // assume an empty list.
  const size_t before = pets.size();
  Pet* a = create("A")->addComponent<Pet>();
  engine::SceneObject* held = create("Held");
  Pet* b = create("B", held)->addComponent<Pet>();
  EXPECT_EQ(pets.size(), before + 2);
  held->setActive(false);  // a parent hidden hides the pet
  EXPECT_EQ(std::count(pets.items().begin(), pets.items().end(), b), 0);
  held->setActive(true);
  EXPECT_EQ(std::count(pets.items().begin(), pets.items().end(), b), 1) << "back once";
  engine().destroyImmediate(&a->object());
  // The pet is already destroyed here, so its pointer is compared as an address and not followed.
  EXPECT_EQ(std::count(pets.items().begin(), pets.items().end(), a), 0);
  EXPECT_EQ(pets.size(), before + 1);
}

TEST_F(LevelTest, NoMoreThanMaxBuyersAreAliveAtOnce) {
  // The template below names Buyer by its type string, so the type must be known to the registry.
  // The registry is shared by the whole process and another test may have filled it already, hence
  // the check first.
  if (!engine::TypeRegistry::instance().find(typeid(Buyer)))
    engine::registerComponent<Buyer>("Buyer", [](auto&) {});
  level->aviaries = {makeAviary("A", PetType::Cat, 10, AviaryStage::Open)};
  // With a weight of 10 the candidates cannot run out in this test, so a refused spawn comes from
  // maxBuyers.
  level->buyerPerAviaryBonus = 10;
  level->buyerSpawnPoint = create("Spawn");
  level->buyerTemplate = std::make_shared<engine::Template>(
      "test/Buyer", "test/Buyer.json",
      engine::DataJson::parse(R"({"name": "Buyer", "components": [{"type": "Buyer"}]})"));
  level->maxBuyers = 3;
  // The first three calls each bring a buyer and the last two are refused.
  for (int i = 0; i < 5; ++i) level->SpawnBuyer();
  EXPECT_EQ(level->Buyers.size(), 3u) << "the stock would allow ten";
  EXPECT_EQ(LevelObjects::get().buyers.size(), 3u);
  // One leaves: the next check brings another.
  engine().destroyImmediate(&level->Buyers[0]->object());
  EXPECT_EQ(LevelObjects::get().buyers.size(), 2u);
  // Two are alive, so one more fills the limit of three and the call after it is refused.
  EXPECT_TRUE(level->SpawnBuyer());
  EXPECT_FALSE(level->SpawnBuyer());
  level->maxBuyers = 0;  // no limit: the stock decides
  EXPECT_TRUE(level->SpawnBuyer());
}

TEST_F(LevelTest, BuyersAreDressedFromTheLevelsOwnStreamNotFromTheGames) {
  RegisterUnitsTypes();
  RegisterWorldTypes();
  // The ids in shirtParts match the two children, and `run` reads those children by index, so the
  // shirt must stay first and the arm second.
  const char* dressed = R"({"name": "Buyer", "components": [{"type": "Buyer"},
      {"type": "BuyerLook", "fields": {"shirts": ["#FF0000", "#00FF00", "#0000FF"],
                                       "shirtParts": ["#shirt", "#arm"]}}],
    "children": [{"name": "Shirt", "id": "shirt", "components": [{"type": "ShapeModel"}]},
                 {"name": "Arm", "id": "arm", "components": [{"type": "ShapeModel"}]}]})";
  const char* plain = R"({"name": "Buyer", "components": [{"type": "Buyer"}]})";
  struct Run {
    std::vector<engine::Color> shirts;
    int nextGameDraw = 0;
  };
  // Spawns eight buyers on a fresh level after seeding the game's generator with the same number
  // each time, and notes their shirt colours. It then takes one more draw from that generator,
  // which shows how far the spawning has moved it on.
  auto run = [this](const char* json) {
    engine::gameRandom().setSeed(7);
    auto* l = create("Level")->addComponent<Level>();
    l->aviaries = {makeAviary("A", PetType::Cat, 10, AviaryStage::Open)};
    // Seven waiting buyers still leave a weight of 10 - 7 = 3, so the stock does not stop the
    // eighth.
    l->buyerPerAviaryBonus = 10;
    l->buyerSpawnPoint = create("Spawn");
    l->buyerTemplate = std::make_shared<engine::Template>("test/Buyer", "test/Buyer.json",
                                                          engine::DataJson::parse(json));
    Run r;
    for (int i = 0; i < 8; ++i) {
      Buyer* b = l->SpawnBuyer();
      // Plain buyers have no children to look at, so their run ends with an empty shirt list.
      if (!b || b->object().childCount() < 2) continue;
      const auto* shirt = b->object().children()[0]->getComponent<engine::MeshRenderer>();
      const auto* arm = b->object().children()[1]->getComponent<engine::MeshRenderer>();
      EXPECT_EQ(shirt->material()->color, arm->material()->color) << "one look per buyer";
      r.shirts.push_back(shirt->material()->color);
    }
    r.nextGameDraw = engine::gameRandom().range(0, 1 << 30);
    return r;
  };
  const Run first = run(dressed), again = run(dressed), undressed = run(plain);
  // A failure here ends the test, which also keeps shirts[0] below within range.
  ASSERT_EQ(first.shirts.size(), 8u);
  ASSERT_TRUE(undressed.shirts.empty());
  EXPECT_EQ(first.shirts, again.shirts) << "a seed dresses its buyers the same way";
  EXPECT_TRUE(std::any_of(first.shirts.begin(), first.shirts.end(), [&](const engine::Color& c) {
    return c != first.shirts[0];
  })) << "more than one look";
  // If dressing took its colours from the game's generator, the dressed run would be further along
  // and this next number would differ from the plain run's.
  EXPECT_EQ(first.nextGameDraw, undressed.nextGameDraw) << "the game's generator is untouched";
}

TEST_F(LevelTest, StagePassWaitsForEveryAviaryThenFollowsTheChain) {
  engine::SceneObject* ground = create("Ground");
  ground->setLayer(engine::Layers::define("Ground"));
  // The mesh needs some ground to be built from, and the ground's layer has to be among
  // navMeshLayers.
  ground->addComponent<engine::BoxCollider>()->size = {10, 1, 10};
  level->navMeshLayers = engine::Layers::mask({"Ground"});
  Aviary* a = makeAviary("A", PetType::Cat, 10);
  Aviary* b = makeAviary("B", PetType::dog, 10);
  Aviary* c = makeAviary("C", PetType::panda, 10);
  b->prevAviary = a;
  c->prevAviary = b;
  level->aviaries = {a, b, c};
  // C is left out on purpose: a single aviary that has not loaded holds back the whole pass.
  a->IsLoaded = b->IsLoaded = true;
  level->CheckAviaryStages();
  EXPECT_EQ(a->Stage(), AviaryStage::None) << "C has not restored yet";
  EXPECT_FALSE(level->navMeshDataInstance.valid()) << "no mesh before the last restore";

  c->IsLoaded = true;
  level->CheckAviaryStages();
  // A has no predecessor, so it can be bought at once. B and C wait, because the aviary before
  // each of them is not open.
  EXPECT_EQ(a->Stage(), AviaryStage::Build);
  EXPECT_EQ(b->Stage(), AviaryStage::Closed);
  EXPECT_EQ(c->Stage(), AviaryStage::Closed);
  EXPECT_TRUE(level->navMeshDataInstance.valid());
  EXPECT_EQ(engine::NavSystem::get().instanceCount(), 1u);

  // This is the whole cost of 10, and the pass itself turns the payment into the Open stage.
  a->SpendToBuild = 10;
  level->CheckAviaryStages();
  EXPECT_EQ(a->Stage(), AviaryStage::Open);
  EXPECT_EQ(b->Stage(), AviaryStage::Build) << "reads its predecessor's new stage in the same pass";
  EXPECT_EQ(c->Stage(), AviaryStage::Closed);
  EXPECT_EQ(engine::NavSystem::get().instanceCount(), 1u) << "the old mesh is replaced";

  c->SpendToBuild = 10;
  level->CheckAviaryStages();
  EXPECT_EQ(c->Stage(), AviaryStage::Open) << "a paid aviary opens whatever its predecessor";
}

TEST_F(LevelTest, AviaryStageShowsItsObjectsAndItsCost) {
  Aviary* av = makeAviary("A", PetType::Cat, 10);
  av->model = create("Model");
  av->buildPlace = create("Plot");
  av->lockPlace = create("Lock");
  av->iconPlace = create("Icon");
  av->SpendToBuild = 3;
  struct Row {
    AviaryStage stage;
    bool model, build, lock, icon;
  };
  // Closed and Build both show the plot and differ in the sign on it: a lock or the price icon.
  // Open replaces all of that with the model.
  for (Row r : {Row{AviaryStage::Closed, false, true, true, false},
                Row{AviaryStage::Build, false, true, false, true},
                Row{AviaryStage::Open, true, false, false, false}}) {
    av->SetStage(r.stage);
    SCOPED_TRACE(std::string(AviaryStageName(r.stage)));
    EXPECT_EQ(av->model->activeSelf(), r.model);
    EXPECT_EQ(av->buildPlace->activeSelf(), r.build);
    EXPECT_EQ(av->lockPlace->activeSelf(), r.lock);
    EXPECT_EQ(av->iconPlace->activeSelf(), r.icon);
  }
  // 10 - 3 = 7 coins are still owed. The text follows from cost and payment alone, so it reads the
  // same although the last stage set was Open.
  EXPECT_EQ(av->CostText(), "7<sprite index=0>");
}

}  // namespace
}  // namespace petshop
