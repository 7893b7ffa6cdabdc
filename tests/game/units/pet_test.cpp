// Pets in a small world of their own: the taming timer and indicator, the trailing stack, the
// flight from the hero, and spawn zones keeping their population.

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/ui/caprure_indicator.h"
#include "game/ui/game_ui_types.h"
#include "game/units/ai_zone.h"
#include "game/units/generic_abilities.h"
#include "game/units/pet.h"
#include "game/units/pet_abilities.h"
#include "game/units/pet_model.h"
#include "game/units/pet_world.h"
#include "game/units/spawn_zone.h"
#include "game/units/units_types.h"
#include "game/world/aviary.h"
#include "game/world/cone_vision.h"
#include "physics_shapes.h"

namespace petshop {
namespace {

using engine::Vec3;

// A hero and a level reduced to what pets ask of them.
struct FakeWorld : PetWorld {
  bool hero = true;
  Vec3 heroPos{0, 0, 0};
  bool canTame = true, canFire = true;
  // The line behind the hero, in order: index 0 walks right behind him, and each later pet follows
  // the one before it.
  std::vector<Pet*> follow;
  std::set<PetType> open;
  std::map<PetType, int> firstAviary;
  std::vector<Pet*> firedAt;
  // Starts minus stops, so it is back at 0 once each FireStart has been paired with a FireStop.
  int fireCount = 0;

  bool HeroExists() const override { return hero; }
  Vec3 HeroPosition() const override { return heroPos; }
  bool CanTame() const override { return canTame; }
  bool CanFireTomato() const override { return canFire; }
  void FireStart() override { ++fireCount; }
  void FireStop() override { --fireCount; }
  // Nothing in the fake sets canFire back, so after one shot a pet that stays in view sees a hero
  // who is still firing. The draining check in the aiming test depends on this.
  void FireTomato(Pet& p) override {
    firedAt.push_back(&p);
    canFire = false;  // firing in progress
  }
  // A pet outside the line gets -1. Passing an index below 0 or past the end to FollowPet gives
  // null, so looking up the predecessor of index 0 is harmless here.
  int FollowIndex(const Pet& p) const override {
    auto it = std::find(follow.begin(), follow.end(), &p);
    return it == follow.end() ? -1 : int(it - follow.begin());
  }
  Pet* FollowPet(int i) const override {
    return i >= 0 && size_t(i) < follow.size() ? follow[size_t(i)] : nullptr;
  }
  const AIZone* NearAviaryZone() const override { return nullptr; }
  int FirstAviaryIndex(PetType t) const override {
    auto it = firstAviary.find(t);
    return it == firstAviary.end() ? -1 : it->second;
  }
  bool HasOpenAviary(PetType t) const override { return open.count(t) > 0; }
  // One point answers for whichever aviary is asked about, so a test moves the landing place by
  // setting this field.
  Vec3 aviaryPos{0, 0, 0};
  Vec3 AviaryPosition(Aviary&) const override { return aviaryPos; }
  void RemoveFromAviary(Aviary&, Pet&) override {}
  Aviary* BuyerAviary(Buyer&) const override { return nullptr; }
  engine::SceneObject* BuyerPetHolder(Buyer&) const override { return nullptr; }
  Vec3 BuyerPosition(Buyer&) const override { return Vec3(0); }
};

class PetTest : public engine::testing::EngineTest {
 protected:
  // An eighth of a second is exact in binary, so timers add up without rounding drift: 8 frames
  // make 1 s, and the 0.75 s used to let a pet grow in is 6 frames.
  float dt() const override { return 0.125f; }
  void SetUp() override {
    EngineTest::SetUp();
    engine().time().maximumDeltaTime = 1;
    // The installed world is a member of this fixture, so TearDown has to uninstall it before the
    // fixture is destroyed.
    PetWorld::Install(&world);
    wait = std::make_shared<AbilityData_Wait>();
    wait->animation = "Idle";
    auto* coneObj = create("FireCone");
    fireCone = coneObj->addComponent<ConeVision>();
    fireCone->setEnabled(false);  // the tests say who is seen
    pickupCone = create("PickupCone")->addComponent<ConeVision>();
    pickupCone->setEnabled(false);
  }
  void TearDown() override {
    PetWorld::Install(nullptr);
    EngineTest::TearDown();
  }
  // A pet with an agent and an indicator; grown in after `grow` frames.
  Pet* makePet(Vec3 at, PetType type = PetType::Cat) {
    auto* o = create("Pet");
    o->transform().setPosition(at);
    auto* nav = o->addComponent<engine::NavAgent>();
    auto* move = o->addComponent<MoveAgent>();
    move->agent = nav;
    auto* ind = create("Indicator", o)->addComponent<CaprureIndicator>();
    ind->captureGO = create("Ring", &ind->object());
    ind->lockGO = create("Lock", &ind->object());
    auto* pet = o->addComponent<Pet>();
    pet->type = type;
    pet->moveAgent = move;
    // The three lists share one ability data object. They are filled before the pet's first step,
    // so a test can still replace them after makePet returns.
    pet->waitAbilities = {wait};
    pet->startAbilities = {wait};
    pet->followAbilities = {wait};
    return pet;
  }
  static CaprureIndicator* indicatorOf(Pet* p) {
    return p->object().getComponentInChildren<CaprureIndicator>(true);
  }
  bool ringShown(Pet* p) { return indicatorOf(p)->captureGO->activeSelf(); }
  bool lockShown(Pet* p) { return indicatorOf(p)->lockGO->activeSelf(); }

  FakeWorld world;
  std::shared_ptr<AbilityData_Wait> wait;
  ConeVision* fireCone = nullptr;
  ConeVision* pickupCone = nullptr;
};

// The scale of 2 is set before the first step, which makes it the size the pet grows towards. Six
// frames of 0.125 s are enough to reach it, which is why other tests here begin with
// stepSeconds(0.75).
TEST_F(PetTest, GrowsInWithoutOvershootThenWaitsWild) {
  Pet* pet = makePet({0, 0, 0});
  pet->transform().setLocalScale(Vec3(2));
  std::vector<float> scale;
  for (int i = 0; i < 6; ++i) {
    step();
    scale.push_back(pet->transform().localScale().x);
  }
  EXPECT_LT(scale.front(), 2);
  // is_sorted accepts equal neighbours, so the pet may reach full size early and stay there. The
  // check on the first sample rules out a pet that simply starts at full size.
  EXPECT_TRUE(std::is_sorted(scale.begin(), scale.end())) << "grows, never shrinks back";
  EXPECT_LE(*std::max_element(scale.begin(), scale.end()), 2.0f) << "clamped: no overshoot";
  EXPECT_FLOAT_EQ(scale.back(), 2);
  // A wild pet's priority lies in 10 to 99, clear of the low numbers that pets in the hero's line
  // take from their index.
  const int prio = pet->GetMoveAgent()->Priority();
  EXPECT_GE(prio, 10);
  EXPECT_LE(prio, 99);
  EXPECT_FLOAT_EQ(pet->fireTimer, pet->firePrepareTime);
  EXPECT_FALSE(pet->IsTamed);
}

TEST_F(PetTest, AimingFillsTheRingThenFiresOnce) {
  Pet* pet = makePet({0, 0, 3});
  // Without an open aviary for its type the pet would show the lock and its timer would not run.
  world.open.insert(PetType::Cat);
  stepSeconds(0.75);
  ASSERT_TRUE(pet->IsVisible(*fireCone));
  EXPECT_FALSE(pet->IsVisible(*pickupCone)) << "pets ignore the gathering cone";

  pet->OnVisionEnter(*fireCone);
  EXPECT_EQ(fireCone->VisibleCount, 1);
  EXPECT_EQ(world.fireCount, 1);
  // Holds the time left after each frame, not the time spent: it begins at 0.875, is 1 - 4 * 0.125
  // = 0.5 at index 3, and reaches 0 at the last entry.
  std::vector<float> fill;
  for (int i = 0; i < 8; ++i) {
    step();
    fill.push_back(pet->fireTimer);
  }
  // 1 s of preparation at 1/8 s a frame: the timer runs out on the eighth frame.
  EXPECT_NEAR(fill[3], 0.5f, 1e-5f);
  EXPECT_EQ(world.firedAt, std::vector<Pet*>{pet});
  EXPECT_FALSE(ringShown(pet)) << "full ring is hidden";

  // While the hero fires the preparation drains back; no second shot.
  step(4);
  // The timer climbs from 0 by 4 * 0.125 = 0.5. The ring is shown again because it is now only
  // partly full.
  EXPECT_NEAR(pet->fireTimer, 0.5f, 1e-5f);
  EXPECT_TRUE(ringShown(pet));
  EXPECT_EQ(world.firedAt.size(), 1u);
}

TEST_F(PetTest, LeavingDrainsAndReenteringStartsAFullPreparation) {
  Pet* pet = makePet({0, 0, 3});
  world.open.insert(PetType::Cat);
  stepSeconds(0.75);
  pet->OnVisionEnter(*fireCone);
  // Four frames take the timer from 1 to 0.5. The two frames after leaving then add 0.25, which
  // gives the 0.75 checked below.
  step(4);  // half aimed
  pet->OnVisionLeave(*fireCone);
  EXPECT_EQ(fireCone->VisibleCount, 0);
  EXPECT_EQ(world.fireCount, 0);
  step(2);
  EXPECT_NEAR(pet->fireTimer, 0.75f, 1e-5f) << "climbs back at one second per second";
  // Ten frames would add 1.25 and carry 0.75 up to 2, so the result of exactly 1 shows the clamp
  // at work.
  step(10);
  EXPECT_FLOAT_EQ(pet->fireTimer, 1) << "never above the preparation time";

  pet->OnVisionEnter(*fireCone);
  // Six frames leave 0.25 s. No frame passes between the leave and the entry that follow, so the
  // timer can't climb back by itself: the jump to 1 has to come from the calls.
  step(6);
  pet->OnVisionLeave(*fireCone);
  pet->OnVisionEnter(*fireCone);
  EXPECT_FLOAT_EQ(pet->fireTimer, 1) << "every entry starts over";
  EXPECT_TRUE(world.firedAt.empty());
}

TEST_F(PetTest, WithoutAnOpenAviaryTheLockShowsAndNothingIsFired) {
  Pet* pet = makePet({0, 0, 3});
  stepSeconds(0.75);
  // The fake hero is able to tame, so the refusal comes from the missing aviary: world.open is
  // empty in this test.
  EXPECT_FALSE(pet->CanTame());
  pet->OnVisionEnter(*fireCone);
  // 20 frames are 2.5 s, more than twice the preparation time, so a timer that ran at all would
  // have fired by now.
  step(20);
  EXPECT_TRUE(lockShown(pet));
  EXPECT_FLOAT_EQ(pet->fireTimer, 1) << "the timer stays put";
  EXPECT_TRUE(world.firedAt.empty());
  pet->OnVisionLeave(*fireCone);
  step();
  EXPECT_FALSE(lockShown(pet));

  world.canTame = false;  // no tomato, or the line is full: not seen at all
  EXPECT_FALSE(pet->IsVisible(*fireCone));

  // Removed while looked at: the cone and the hero's gun forget it.
  world.canTame = true;
  pet->OnVisionEnter(*fireCone);
  // Destruction has to undo what the entry did, although no leave call is made; otherwise both
  // counters would stay at 1. The pet pointer is dead from here on, so the checks use the cone and
  // the world.
  engine().destroyImmediate(&pet->object());
  EXPECT_EQ(fireCone->VisibleCount, 0);
  EXPECT_EQ(world.fireCount, 0);
}

TEST_F(PetTest, TamingMovesThePetOutOfItsZoneAndOutOfSight) {
  Pet* pet = makePet({0, 0, 3});
  stepSeconds(0.75);
  // The tamed flag is set by TameStart already, so the pet stops being a target before TameEnd is
  // called.
  pet->TameStart();
  EXPECT_TRUE(pet->IsTamed);
  EXPECT_FALSE(pet->IsVisible(*fireCone));
  pet->TameEnd();
  step();
  EXPECT_FALSE(ringShown(pet)) << "a tamed pet's ring is empty";
}

TEST_F(PetTest, TrailingStackAimsAtThePredecessorWithPrioritiesInLineOrder) {
  auto stack = std::make_shared<AbilityData_FollowHeroStack>();
  std::vector<Pet*> pets;
  for (float x : {3.0f, 5.0f, 8.0f}) {
    Pet* p = makePet({x, 0, 0});
    // The stack ability stands before the wait, so the pet trails when it has to move and has the
    // wait to fall back on.
    p->followAbilities = {stack, wait};
    pets.push_back(p);
  }
  stepSeconds(0.75);
  // Right after taming the first pet is not in the line yet: it aims at the hero.
  pets[0]->TameEnd();
  // FollowIndex gives -1 while the line is empty. The target lies 0.7 short of the hero on the
  // pet's own side: from x = 3 towards the hero at 0, that is x = 0.7.
  EXPECT_EQ(pets[0]->GetMoveAgent()->Agent()->destination(), Vec3(0.7f, 0, 0));

  // The whole line is set before the TameEnd calls, so each pet finds its index and its
  // predecessor when it picks a destination.
  world.follow = pets;
  for (Pet* p : pets) p->TameEnd();
  // Each target is 0.7 from where the predecessor stands now, not from where it is heading: 0 +
  // 0.7, 3 + 0.7 and 5 + 0.7. No frame has passed since the growth, so the pets are still at 3, 5
  // and 8.
  const std::vector<Vec3> want{{0.7f, 0, 0}, {3.7f, 0, 0}, {5.7f, 0, 0}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(
        glm::distance(pets[size_t(i)]->GetMoveAgent()->Agent()->destination(), want[size_t(i)]), 0,
        1e-5f)
        << "pet " << i;
    EXPECT_EQ(pets[size_t(i)]->GetMoveAgent()->Priority(), i);
  }

  // Within dist ± distDelta of its predecessor a pet stays put.
  pets[1]->transform().setPosition({3.75f, 0, 0});
  // A separate instance lets the test ask IsAvail directly, without running the pet's AI. The
  // predecessor stands at x = 3, so the gaps tried are 0.75, close enough to 0.7 to stay, and
  // 0.85, too far.
  auto a = stack->CreateImplementation(stack, *pets[1]);
  EXPECT_FALSE(a->IsAvail());
  pets[1]->transform().setPosition({3.85f, 0, 0});
  EXPECT_TRUE(a->IsAvail());
}

TEST_F(PetTest, JumpsIntoTheAviaryOnAnArcThenLivesThere) {
  Pet* pet = makePet({0, 0, 0});
  // A second wait object, distinct from the fixture's shared one, so the final pointer comparison
  // can tell the aviary list from the other lists.
  auto sit = std::make_shared<AbilityData_Wait>();
  sit->animation = "Sit";
  pet->aviaryAbilities = {sit};
  auto tint = std::make_shared<engine::Material>();
  pet->tamedMaterial = tint;
  // The renderer starts with one material. The tamed look is added as a second entry by TameEnd
  // and removed by ToAviary, so the body's own material has to survive both steps.
  auto* body = pet->object().addComponent<engine::MeshRenderer>();
  body->setMaterial(std::make_shared<engine::Material>());
  pet->mainRenderer = body;
  stepSeconds(0.75);
  pet->TameEnd();
  EXPECT_EQ(body->materials.size(), 2u) << "the tamed look is added";

  auto* pen = create("Pen");
  pen->setActive(false);  // only its place matters here
  Aviary* av = pen->addComponent<Aviary>();
  world.aviaryPos = {4, 0, 0};
  pet->ToAviary(av);
  EXPECT_EQ(body->materials.size(), 1u) << "and taken off again";
  stepSeconds(0.25);
  // The landing point is one above the aviary's position, at (4, 1, 0). Half way along the
  // straight line the height is 0.5, and the arc adds 1, which gives 1.5.
  const Vec3 mid = pet->transform().position();
  EXPECT_NEAR(mid.x, 2, 0.3f);
  EXPECT_NEAR(mid.y, 1.5f, 0.1f) << "half way along, one unit above the line";
  // Together with the first quarter second this makes 0.625 s, by which time the jump has ended
  // and the next ability has been chosen.
  stepSeconds(0.375);
  EXPECT_NEAR(glm::distance(pet->transform().position(), Vec3(4, 1, 0)), 0, 1e-4f);
  EXPECT_EQ(pet->CurrentAI().CurrentAbility()->dataPtr(), sit) << "the aviary list runs";
}

TEST_F(PetTest, WildPetFleesWhileTheHeroIsCloseThenWandersAgain) {
  auto* zoneObj = create("Zone");
  testing::addBoxCollider(*zoneObj, {10, 1, 10});
  auto* aiZone = zoneObj->addComponent<AIZone>();
  auto* zone = zoneObj->addComponent<SpawnZone>();
  // Set before the first step: 20 units is far beyond the alarm distance of 3, so the pet's first
  // choice is not to flee.
  world.heroPos = {20, 0, 0};
  auto run = std::make_shared<AbilityData_PetRunAway>();
  run->alarmDist = 3;
  run->speed = 4;
  auto walk = std::make_shared<AbilityData_PetWalkZone>();
  walk->speed = 1;
  Pet* pet = makePet({0, 0, 0});
  // The order is the priority: fleeing stands before walking, so it wins when the hero is near,
  // and waiting comes last.
  pet->startAbilities = {run, walk, wait};
  // The link to the zone is what gives the pet points to walk and flee to, so it is made before
  // the pet takes its first step.
  pet->SetSpawnZone(zone);
  step();
  stepSeconds(0.75);
  // Compares by the shared data object, which tells which entry of the list is running, not merely
  // which kind of ability it is.
  auto current = [&] { return pet->CurrentAI().CurrentAbility()->dataPtr(); };
  const auto& points = aiZone->Points();
  auto isZonePoint = [&](Vec3 p) {
    return std::find(points.begin(), points.end(), p) != points.end();
  };
  ASSERT_EQ(current(), walk) << "hero far away: calm wandering";
  EXPECT_TRUE(isZonePoint(pet->GetMoveAgent()->Agent()->destination()));

  // A pet still near the origin is now about 2 units from the hero, inside the alarm distance of
  // 3.
  world.heroPos = {-2, 0, 0};  // the hero runs up from the west
  stepSeconds(0.25);
  ASSERT_EQ(current(), run) << "the wander ends at its next check";
  // The expected point is computed from the running ability's own free points, so the check
  // doesn't depend on which points the pet had to choose from. The cast to Ability_PetRunAway
  // relies on the assertion just above it.
  EXPECT_EQ(pet->GetMoveAgent()->Agent()->destination(),
            Ability_PetRunAway::FleePoint(
                static_cast<Ability_PetRunAway*>(pet->CurrentAI().CurrentAbility())->FreePoints(),
                pet->transform().position(), world.heroPos));
  // Checks the direction on its own, since the comparison above uses the same function as the
  // ability and would share its mistakes.
  EXPECT_GT(pet->GetMoveAgent()->Agent()->destination().x, 0) << "away from the hero";

  world.heroPos = {20, 0, 0};
  stepSeconds(0.25);
  EXPECT_EQ(current(), walk) << "out of range: back to wandering";
}

TEST(PetRunAwayTest, FleePointLiesMostDirectlyAwayFromTheHero) {
  const Vec3 hero(0, 0, 0), pet(1, 0, 0);
  // Angles are taken at the hero, against the line from hero to pet, here the +x axis. In the
  // first case the points lie at 90, about 11 and 180 degrees, so (5, 0, 1) wins. In the second
  // the last two are both at 0 degrees and the earlier one is kept.
  struct Case {
    std::vector<Vec3> free;
    Vec3 want;
  } cases[] = {
      {{{0, 0, 5}, {5, 0, 1}, {-5, 0, 0}}, {5, 0, 1}},  // smallest angle wins, not nearest
      {{{0, 0, 5}, {5, 0, 0}, {9, 0, 0}}, {5, 0, 0}},   // a tie: the earlier point
      {{{0, 0, 0}, {0, 0, -4}}, {0, 0, 0}},             // a point on the hero counts as 0 degrees
      {{}, {0, 0, 0}},                                  // nowhere to go: the origin
  };
  // Exact comparison works because the function hands back one of the given points unchanged, or
  // the origin for an empty list.
  for (const Case& c : cases) EXPECT_EQ(Ability_PetRunAway::FleePoint(c.free, pet, hero), c.want);
}

// Builds on PetTest for the installed world and the 0.125 s frame, and adds the type registrations
// that pets built from templates need.
class SpawnZoneTest : public PetTest {
 protected:
  void SetUp() override {
    PetTest::SetUp();
    engine::registerNavTypes();
    RegisterUnitsTypes();
    RegisterFeedbackTypes();  // the pets' indicators
  }
  // The kind is pasted into the pet's type field as text, so it must be spelled exactly like the
  // enum name, including case: "Cat" but "dog". The "#nav" and "#move" values refer to the
  // components with those ids.
  std::shared_ptr<const engine::Template> petTemplate(const char* kind) {
    engine::DataJson root = engine::DataJson::parse(R"({
      "name": "Pet",
      "components": [
        {"type": "NavAgent", "id": "nav"},
        {"type": "MoveAgent", "id": "move", "fields": {"agent": "#nav"}},
        {"type": "Pet", "fields": {"type": ")" + std::string(kind) +
                                                    R"(", "moveAgent": "#move"}}
      ]})");
    return std::make_shared<engine::Template>(std::string("pets/") + kind, kind, root);
  }
  // Adds the AIZone before the SpawnZone, the usual order; the first test below builds its zone by
  // hand to try the reverse.
  SpawnZone* makeZone(std::vector<SpawnData> table) {
    auto* o = create("Zone");
    testing::addBoxCollider(*o, {6, 1, 6});
    o->addComponent<AIZone>();
    auto* z = o->addComponent<SpawnZone>();
    z->spawnData = std::move(table);
    return z;
  }
  static int count(const SpawnZone& z, PetType t) {
    auto pets = z.Pets();
    return int(std::count_if(pets.begin(), pets.end(), [&](Pet* p) { return p->Type() == t; }));
  }
};

TEST_F(SpawnZoneTest, StartsFullOnZonePointsEvenWhenAddedBeforeItsZone) {
  auto cat = petTemplate("Cat"), dog = petTemplate("dog");
  EXPECT_EQ(SpawnZone::TemplateKind(*dog), PetType::dog);
  auto* o = create("Zone");
  testing::addBoxCollider(*o, {6, 1, 6});
  auto* z = o->addComponent<SpawnZone>();  // starts before the zone builds its points
  // The second dog row has a count of 0 and must add nothing, so the zone ends up with 3 cats and
  // 2 dogs.
  z->spawnData = {{cat, 3}, {dog, 2}, {dog, 0}};
  o->addComponent<AIZone>();
  step(2);  // the zone's start routine waits one frame for the points
  EXPECT_EQ(count(*z, PetType::Cat), 3);
  EXPECT_EQ(count(*z, PetType::dog), 2);
  const auto& points = z->GetAIZone()->Points();
  ASSERT_FALSE(points.empty());
  // The positions are compared exactly, which holds only while the pets still stand where they
  // were placed. Steps added before this loop could break it.
  for (Pet* p : z->Pets()) {
    EXPECT_EQ(p->GetSpawnZone(), z);
    EXPECT_EQ(p->object().parent(), &z->object());
    EXPECT_NE(std::find(points.begin(), points.end(), p->transform().position()), points.end());
  }
}

TEST_F(SpawnZoneTest, TopUpsRefillTheKindThatLacksMost) {
  auto cat = petTemplate("Cat"), dog = petTemplate("dog");
  SpawnZone* z = makeZone({{cat, 3}, {dog, 2}});
  step(2);
  // Two dogs tamed away: the bag holds only dogs, one per missing pet.
  for (int i = 0; i < 2; ++i)
    for (Pet* p : z->Pets())
      if (p->Type() == PetType::dog) {
        // Taming takes the pet out of the zone's list, so the loop stops after one and the outer
        // pass fetches the list again for the second dog.
        p->TameEnd();
        break;
      }
  // The bag holds row numbers of spawnData, one for each missing pet. Row 0 (cats) lacks none and
  // row 1 (dogs) lacks two, hence {1, 1}.
  EXPECT_EQ(z->SpawnBag(), (std::vector<size_t>{1, 1}));
  stepSeconds(1.0);
  EXPECT_EQ(count(*z, PetType::dog), 1) << "one pet per top-up";
  stepSeconds(1.0);
  EXPECT_EQ(count(*z, PetType::dog), 2);
  // Time enough for two more top-ups at the pace seen above, yet the total stays at 3 + 2 = 5.
  stepSeconds(2.0);
  EXPECT_EQ(z->Pets().size(), 5u) << "full: nothing more";
}

// The shipped pet templates: each builds a pet of its own kind, wired for the wild life, with
// a model of its own colour and an indicator over it.
TEST_F(SpawnZoneTest, EveryPetTemplateBuildsAWiredPetOfItsKind) {
  // The shipped templates also use UI and physics components, which the fixture's SetUp does not
  // register.
  engine::ui::registerTypes();
  engine::registerPhysicsTypes();
  engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");
  std::set<std::string> bodyColours;
  for (int k = 0; k < kPetTypeCount; ++k) {
    // The cast relies on the enum values running from 0 to kPetTypeCount - 1 without gaps. The
    // type's name is also the template's file name, so a new pet type needs a template of the same
    // name.
    const auto kind = PetType(k);
    const std::string name(PetTypeName(kind));
    auto tpl = engine::Template::load("templates/pets/" + name);
    ASSERT_TRUE(tpl) << name;
    // The kind is read from the template itself, before an instance exists, and must agree with
    // what the built pet reports below.
    EXPECT_EQ(SpawnZone::TemplateKind(*tpl), kind);
    engine::SceneObject* o = tpl->instantiate();
    ASSERT_TRUE(o) << name;
    Pet* pet = o->getComponent<Pet>();
    ASSERT_TRUE(pet) << name;
    EXPECT_EQ(pet->Type(), kind);
    ASSERT_TRUE(pet->GetMoveAgent() && pet->GetMoveAgent()->Agent()) << name;
    // The wild list must be flee, walk, wait in this order, the same order the flight test uses;
    // with walking first, a pet would not put fleeing ahead of it.
    ASSERT_EQ(pet->startAbilities.size(), 3u) << name;
    EXPECT_TRUE(std::dynamic_pointer_cast<const AbilityData_PetRunAway>(pet->startAbilities[0]))
        << name;
    EXPECT_TRUE(std::dynamic_pointer_cast<const AbilityData_PetWalkZone>(pet->startAbilities[1]))
        << name;
    EXPECT_TRUE(std::dynamic_pointer_cast<const AbilityData_Wait>(pet->startAbilities[2])) << name;
    EXPECT_GT(
        std::dynamic_pointer_cast<const AbilityData_PetRunAway>(pet->startAbilities[0])->alarmDist,
        1)
        << name;
    EXPECT_FALSE(pet->waitAbilities.empty() || pet->followAbilities.empty() ||
                 pet->aviaryAbilities.empty())
        << name;
    const CaprureIndicator* ind = o->getComponentInChildren<CaprureIndicator>(true);
    ASSERT_TRUE(ind) << name;
    EXPECT_TRUE(ind->valueImg && ind->lockGO && ind->levelText) << name;
    ASSERT_TRUE(pet->mainRenderer) << name << ": the model's body";
    const auto& colours = pet->mainRenderer->mesh->colors();  // the body's first piece
    const engine::Color m = pet->mainRenderer->material()->color;
    // White is the neutral factor: a mesh without vertex colours leaves the material's colour as
    // it is.
    const engine::Color v = colours.empty() ? engine::Color::white() : colours.front();
    const engine::Color c(m.r * v.r, m.g * v.g, m.b * v.b, m.a * v.a);
    // Channels are cut to whole steps of 0 to 255, so 0.5 becomes 127, and colours that differ by
    // less than a step may count as the same. Alpha is left out of the key.
    bodyColours.insert(std::to_string(int(c.r * 255)) + "," + std::to_string(int(c.g * 255)) + "," +
                       std::to_string(int(c.b * 255)));
  }
  // The set drops duplicates, so two kinds with the same body colour would leave it smaller than
  // the number of kinds.
  EXPECT_EQ(bodyColours.size(), size_t(kPetTypeCount)) << "every kind has a body colour of its own";
}

}  // namespace
}  // namespace petshop
