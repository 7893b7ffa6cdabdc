// Buyers in a small shop: the payment split, one buyer's whole life through its five
// abilities, two buyers competing for one pet, the line at the desk (and buyers held up on the
// way to it), and the emoji bubble's fade.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/data/registry.h"
#include "engine/data/template.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "engine/ui/canvas.h"
#include "engine_fixture.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/units/ai_zone.h"
#include "game/units/buyer.h"
#include "game/units/buyer_abilities.h"
#include "game/units/generic_abilities.h"
#include "game/units/pet.h"
#include "game/units/pet_world.h"
#include "game/world/aviary.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "game/world/kassa.h"
#include "game/world/level.h"

namespace petshop {
namespace {

using engine::Vec3;

// What a pet asks of the world while it jumps to a buyer.
struct BuyerWorld : PetWorld {
  bool HeroExists() const override { return false; }
  Vec3 HeroPosition() const override { return Vec3(0); }
  bool CanTame() const override { return false; }
  bool CanFireTomato() const override { return false; }
  void FireStart() override {}
  void FireStop() override {}
  void FireTomato(Pet&) override {}
  int FollowIndex(const Pet&) const override { return -1; }
  Pet* FollowPet(int) const override { return nullptr; }
  const AIZone* NearAviaryZone() const override { return nullptr; }
  int FirstAviaryIndex(PetType) const override { return 0; }
  bool HasOpenAviary(PetType) const override { return true; }
  Vec3 AviaryPosition(Aviary& av) const override { return av.transform().position(); }
  void RemoveFromAviary(Aviary& av, Pet& pet) override {
    std::erase_if(av.Pets, [&](const engine::Ref<Pet>& p) { return p.get() == &pet; });
  }
  Aviary* BuyerAviary(Buyer& b) const override { return b.Aviary.get(); }
  engine::SceneObject* BuyerPetHolder(Buyer& b) const override { return b.PetHolder(); }
  Vec3 BuyerPosition(Buyer& b) const override { return b.transform().position(); }
};

TEST(BuyerPayment, CoinsGrowByOneAndTheLastIsCut) {
  struct Case {
    int cost;
    std::vector<int> coins;
  };
  for (const Case& c : std::vector<Case>{
           {5, {1, 2, 2}}, {10, {1, 2, 3, 4}}, {12, {1, 2, 3, 4, 2}}, {1, {1}}, {0, {}}, {-3, {}}})
    EXPECT_EQ(Buyer::PaymentSplit(c.cost), c.coins) << "cost " << c.cost;
}

class BuyerTest : public engine::testing::EngineTest {
 protected:
  float dt() const override { return 0.05f; }
  void SetUp() override {
    EngineTest::SetUp();
    engine().time().maximumDeltaTime = 1;
    PlayerData::Reset();
    PetWorld::Install(&world);
    engine::registerComponent<Coin>("Coin", [](auto& t) { t.field("Value", &Coin::Value); });

    moveAviary = std::make_shared<AbilityData_BuyerMoveAviary>();
    moveAviary->waitTimeMin = moveAviary->waitTimeMax = 1;
    life = {std::make_shared<AbilityData_BuyerTakePet>(), moveAviary,
            std::make_shared<AbilityData_BuyerMoveKassa>(),
            std::make_shared<AbilityData_BuyerGiveMoney>(),
            std::make_shared<AbilityData_BuyerMoveAway>()};
    wait = std::make_shared<AbilityData_Wait>();
    wait->animation = "Idle";

    auto* lv = create("Level");
    spawnPoint = create("Spawn");
    spawnPoint->transform().setPosition({0, 0, -10});
    kassaPoint = create("KassaPoint");
    kassaPoint->transform().setPosition({5, 0, 0});
    kassaPoint->transform().setEulerAngles({0, 90, 0});
    level = lv->addComponent<Level>();
    level->buyerSpawnPoint = spawnPoint;
    level->kassaMovePoint = kassaPoint;
    level->spawnTimer = 1e9f;  // the tests make their own buyers

    auto* desk = create("Kassa");
    kassa = desk->addComponent<Kassa>();
    kassa->coinTarget = create("CoinTarget", desk);
    kassa->pile = create("Pile", desk)->addComponent<CoinPile>();
    kassa->coinTemplate = std::make_shared<engine::Template>(
        "test/Coin", "test/Coin.json",
        engine::DataJson::parse(R"({"name":"Coin","components":[{"type":"Coin"}]})"));

    auto* avObj = create("CatAviary");
    avObj->transform().setPosition({0, 0, 5});
    avObj->addComponent<GUID>()->_guid = "av-cat";
    aviary = avObj->addComponent<Aviary>();
    aviary->type = PetType::Cat;
    aviary->buildCost = 0;  // open as soon as the stages are checked
    level->aviaries = {aviary};
    step();
    ASSERT_EQ(aviary->Stage(), AviaryStage::Open);
  }
  void TearDown() override {
    PetWorld::Install(nullptr);
    EngineTest::TearDown();
  }

  Pet* penPet(int cost = 5) {
    auto* o = create("Cat");
    o->transform().setPosition(aviary->transform().position());
    auto* pet = o->addComponent<Pet>();
    pet->type = PetType::Cat;
    pet->cost = cost;
    pet->moveAgent = o->addComponent<MoveAgent>();
    pet->waitAbilities = pet->startAbilities = pet->aviaryAbilities = {wait};
    aviary->Pets.push_back(pet);
    return pet;
  }
  Buyer* makeBuyer(PetType type = PetType::Cat) {
    auto* o = create("Buyer");
    o->transform().setPosition(spawnPoint->transform().position());
    auto* b = o->addComponent<Buyer>();
    b->moveAgent = o->addComponent<MoveAgent>();
    b->petHolder = create("Hands", o);
    b->emojiGroup = create("Emoji", o)->addComponent<engine::ui::CanvasGroup>();
    b->emojiGroup->alpha = 0;
    b->startAbilities = life;
    b->Type = type;
    level->Buyers.push_back(b);
    return b;
  }
  // The walk in progress ends (the tests have no navigation mesh).
  void arrive(Buyer* b) {
    MoveAgent* m = b->GetMoveAgent();
    ASSERT_TRUE(m->OnReach) << "the buyer is not walking";
    auto reach = m->OnReach;
    m->OnReach = nullptr;
    reach();
  }
  template <class A>
  bool current(Buyer* b) {
    return dynamic_cast<A*>(b->CurrentAI().CurrentAbility()) != nullptr;
  }

  BuyerWorld world;
  std::shared_ptr<AbilityData_BuyerMoveAviary> moveAviary;
  std::vector<AbilityDataPtr> life;
  std::shared_ptr<AbilityData_Wait> wait;
  Level* level = nullptr;
  Kassa* kassa = nullptr;
  Aviary* aviary = nullptr;
  engine::SceneObject* spawnPoint = nullptr;
  engine::SceneObject* kassaPoint = nullptr;
};

TEST_F(BuyerTest, LivesThroughTheFiveAbilitiesInOrder) {
  Pet* pet = penPet(12);
  Buyer* b = makeBuyer();
  step();
  ASSERT_TRUE(current<Ability_BuyerMoveAviary>(b));
  EXPECT_FALSE(b->Aviary) << "not there yet";
  arrive(b);
  EXPECT_EQ(b->Aviary.get(), aviary);

  stepSeconds(1.05);  // looks at the aviary first
  ASSERT_TRUE(current<Ability_BuyerTakePet>(b)) << "a pet is there: taking it wins over walking on";
  EXPECT_EQ(b->Pet.get(), pet);
  EXPECT_TRUE(aviary->Pets.empty()) << "the pet leaves the aviary at once";
  stepSeconds(0.6);  // the 0.5 s jump into the buyer's hands
  EXPECT_EQ(pet->object().parent(), b->PetHolder());
  ASSERT_TRUE(current<Ability_BuyerMoveKassa>(b));
  arrive(b);
  EXPECT_TRUE(b->IsNearKassa);
  EXPECT_NEAR(glm::dot(b->transform().rotation(), kassaPoint->transform().rotation()), 1, 1e-4)
      << "faces the desk as the queue point does";

  step();
  ASSERT_TRUE(current<Ability_BuyerGiveMoney>(b));
  stepSeconds(0.9);
  EXPECT_EQ(kassa->pile->AllItems().size(), 0u) << "one second's wait before the first coin";
  stepSeconds(1.5);
  std::vector<int> values;
  for (engine::SceneObject* c : kassa->pile->AllItems())
    values.push_back(c->getComponent<Coin>()->Value);
  std::sort(values.begin(), values.end());
  EXPECT_EQ(values, (std::vector<int>{1, 2, 2, 3, 4}));
  EXPECT_EQ(kassa->Balance(), 12);
  EXPECT_TRUE(b->IsGiveMoney);
  ASSERT_TRUE(current<Ability_BuyerMoveAway>(b));

  engine::Ref<engine::SceneObject> buyerObj = &b->object(), petObj = &pet->object();
  arrive(b);
  step();
  EXPECT_FALSE(buyerObj) << "gone at the exit";
  EXPECT_FALSE(petObj) << "with its pet";
  EXPECT_TRUE(level->Buyers.empty());
}

TEST_F(BuyerTest, PaymentEndsBeforeTheLastCoinLands) {
  penPet(10);
  Buyer* b = makeBuyer();
  step();
  arrive(b);
  stepSeconds(1.6);  // the wait at the aviary and the pet's jump
  arrive(b);
  step();
  ASSERT_TRUE(current<Ability_BuyerGiveMoney>(b));
  // 1 s wait, then four coins 0.15 s apart; the last one is still in the air at the end.
  for (int i = 0; i < 100 && !b->IsGiveMoney; ++i) step();
  ASSERT_TRUE(b->IsGiveMoney);
  EXPECT_EQ(kassa->Balance(), 1 + 2 + 3) << "the 4 is still flying";
  stepSeconds(0.3);
  EXPECT_EQ(kassa->Balance(), 10);
}

TEST_F(BuyerTest, WaitsAndRewalksWithoutAnOpenAviaryOrAPet) {
  aviary->type = PetType::dog;  // no aviary of the wanted kind
  Buyer* b = makeBuyer(PetType::Cat);
  stepSeconds(0.5);
  EXPECT_FALSE(b->GetMoveAgent()->OnReach) << "no walk starts";
  aviary->type = PetType::Cat;
  step();
  ASSERT_TRUE(b->GetMoveAgent()->OnReach) << "the choice repeats every frame";
  arrive(b);
  stepSeconds(0.5);
  EXPECT_FALSE(b->GetMoveAgent()->OnReach) << "looks at the empty aviary for its wait time";
  stepSeconds(0.6);
  EXPECT_TRUE(b->GetMoveAgent()->OnReach) << "then walks to another standing place";
  EXPECT_TRUE(current<Ability_BuyerMoveAviary>(b));
}

TEST_F(BuyerTest, NoBuyerIsSentIntoTheLaneBetweenAPenAndAWall) {
  // A floor, the pen's fence on its +x side and a wall 0.83 m beyond it: the lane between
  // them fits one walker, and the ring of standing places round the pen has a side in it.
  const int ground = engine::Layers::define("Ground");
  auto solid = [&](const char* name, const Vec3& at, const Vec3& size) {
    auto* o = create(name);
    o->setLayer(ground);
    o->transform().setPosition(at);
    o->addComponent<engine::BoxCollider>()->size = size;
  };
  solid("Floor", {0, -0.1f, 0}, {40, 0.2f, 40});
  solid("Fence", {1.56f, 0.3f, 5}, {0.12f, 0.6f, 3.1f});
  solid("Wall", {2.7f, 0.6f, 5}, {0.5f, 1.2f, 12});
  engine::NavBuildSettings nav;
  nav.agentRadius = 0.3f;
  nav.agentHeight = 1.8f;
  nav.voxelSize = 0.1f;
  engine::NavSystem::get().add(engine::buildNavMesh(nav, engine::collectNavSources(1u << ground),
                                                    engine::Bounds{{0, 0, 0}, Vec3(5000)}));

  auto* ring = create("Around", &aviary->object());
  auto* box = ring->addComponent<engine::BoxCollider>();
  box->isTrigger = true;
  box->size = {4.8f, 1, 4.8f};
  auto* zone = ring->addComponent<AIZone>();
  zone->gridSize = 0.5f;
  zone->gridType = GridType::Border;
  aviary->aroundZone = zone;
  step();
  int inLane = 0;
  for (const Vec3& p : zone->Points()) inLane += p.x > 1.8f;
  ASSERT_EQ(inLane, 3) << "the ring has a side in the lane";

  for (int i = 0; i < 30; ++i) {
    Buyer* b = makeBuyer();
    step();
    ASSERT_TRUE(b->StandSpot.has_value());
    EXPECT_LT(b->StandSpot->x, 1.8f) << "buyer " << i;
  }
}

TEST_F(BuyerTest, TwoBuyersOnePetTheFirstChosenTakesIt) {
  Pet* pet = penPet();
  Buyer* first = makeBuyer();
  Buyer* second = makeBuyer();
  step();
  arrive(second);  // the second one gets there first, so its wait ends first
  stepSeconds(0.3);
  arrive(first);
  EXPECT_TRUE(first->ShowEmoji() == false && second->ShowEmoji() == false) << "a pet is there";
  stepSeconds(0.8);
  EXPECT_EQ(second->Pet.get(), pet);
  EXPECT_FALSE(first->HasPet());
  EXPECT_TRUE(first->ShowEmoji()) << "the pet left the list at once";
  stepSeconds(0.5);
  EXPECT_FALSE(first->HasPet());
  EXPECT_TRUE(current<Ability_BuyerMoveAviary>(first)) << "goes on waiting and re-walking";
  EXPECT_TRUE(current<Ability_BuyerMoveKassa>(second));
}

TEST_F(BuyerTest, TheSecondAtTheDeskWaitsBehindTheFirstAndStepsUpWhenItHasPaid) {
  penPet();
  penPet();
  Buyer* first = makeBuyer();
  Buyer* second = makeBuyer();
  step();
  arrive(first);
  arrive(second);
  stepSeconds(1.7);  // the look at the pen and the pet's jump
  ASSERT_TRUE(current<Ability_BuyerMoveKassa>(first));
  ASSERT_TRUE(current<Ability_BuyerMoveKassa>(second));
  EXPECT_EQ(level->KassaQueueIndex(first), -1) << "in line only once it gets there";
  arrive(first);  // the end of an empty line is the desk itself
  EXPECT_EQ(level->KassaQueueIndex(first), 0);
  EXPECT_TRUE(first->IsNearKassa);
  step();  // the second heads for the new end of the line
  arrive(second);
  EXPECT_EQ(level->KassaQueueIndex(second), 1);
  // The point faces +x (the desk), so the line runs back along -x.
  const Vec3 behind = level->KassaQueueSlot(1);
  EXPECT_NEAR(glm::distance(behind, Vec3(5 - level->kassaQueueSpacing, 0, 0)), 0, 1e-4f);
  step();
  EXPECT_FALSE(second->IsNearKassa);
  EXPECT_TRUE(current<Ability_BuyerMoveKassa>(second)) << "waits in line";
  EXPECT_FALSE(second->GetMoveAgent()->OnReach);

  for (int i = 0; i < 100 && !first->IsGiveMoney; ++i) step();
  step();
  ASSERT_TRUE(current<Ability_BuyerMoveAway>(first));
  EXPECT_EQ(level->KassaQueueIndex(first), -1) << "a buyer who has paid leaves the line";
  EXPECT_EQ(level->KassaQueueIndex(second), 0);
  step();
  arrive(second);  // the step up to the desk
  EXPECT_TRUE(second->IsNearKassa);
  EXPECT_NEAR(glm::dot(second->transform().rotation(), kassaPoint->transform().rotation()), 1,
              1e-4);
}

// The crowd can hold a buyer up for good: far away behind a pen, or a little short of the
// desk's place. Neither may keep the line from the desk.
TEST_F(BuyerTest, ABuyerHeldUpKeepsNobodyFromTheDesk) {
  penPet();
  penPet();
  Buyer* stuck = makeBuyer();
  Buyer* next = makeBuyer();
  step();
  arrive(stuck);
  arrive(next);
  stepSeconds(1.7);
  ASSERT_TRUE(current<Ability_BuyerMoveKassa>(stuck));
  ASSERT_TRUE(current<Ability_BuyerMoveKassa>(next));

  // The first to take a pet never gets near: the next one reaches the line first and is served.
  arrive(next);
  EXPECT_EQ(level->KassaQueueIndex(next), 0);
  EXPECT_TRUE(next->IsNearKassa);
  for (int i = 0; i < 100 && !next->IsGiveMoney; ++i) step();
  EXPECT_TRUE(next->IsGiveMoney);
  EXPECT_EQ(level->KassaQueueIndex(stuck), -1);

  // Then it comes, but stands still 0.4 short of the desk's place: first in line, it pays.
  const Vec3 desk = level->KassaQueueSlot(0);
  const Vec3 back = glm::normalize(level->KassaQueueSlot(1) - desk);
  stuck->transform().setPosition(desk + back * 0.4f);
  stepSeconds(0.5);
  EXPECT_EQ(level->KassaQueueIndex(stuck), 0);
  EXPECT_FALSE(stuck->IsNearKassa) << "not while it may still be stepping up";
  stepSeconds(1);
  EXPECT_TRUE(stuck->IsNearKassa);
  for (int i = 0; i < 100 && !stuck->IsGiveMoney; ++i) step();
  EXPECT_TRUE(stuck->IsGiveMoney);
}

TEST_F(BuyerTest, EmojiFadesInAtAnEmptyAviaryAndOutWithAPet) {
  Buyer* b = makeBuyer();
  step();
  arrive(b);
  ASSERT_TRUE(b->ShowEmoji());
  stepSeconds(0.5);
  EXPECT_NEAR(b->emojiGroup->alpha, 0.5f, 0.06f) << "one second to fade in";
  stepSeconds(1);
  EXPECT_FLOAT_EQ(b->emojiGroup->alpha, 1);

  penPet();
  arrive(b);          // the next standing place
  stepSeconds(1.05);  // it takes the pet as soon as its wait is over
  ASSERT_TRUE(b->HasPet());
  EXPECT_FALSE(b->ShowEmoji());
  const float a = b->emojiGroup->alpha;
  EXPECT_LT(a, 1);
  stepSeconds(1);
  EXPECT_FLOAT_EQ(b->emojiGroup->alpha, 0);
}

}  // namespace
}  // namespace petshop
