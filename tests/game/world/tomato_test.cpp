// Tomatoes: the pickup countdown in the hero's pickup cone, and spawners growing one at a time.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/data/registry.h"
#include "engine/data/template.h"
#include "engine_fixture.h"
#include "game/world/cone_vision.h"
#include "game/world/player_controller.h"
#include "game/world/tomato.h"
#include "game/world/tomato_spawner.h"

namespace petshop {
namespace {

// Steps a tomato and its spawner through simulated time and checks modes, timers and child counts
// after each stretch. The pickup case plays the vision cone's part itself, calling the enter and
// leave methods by hand, while the frames run the countdown and the hero's holder decides whether
// there is room. The spawner case builds tomatoes from a JSON template and frees the spawner's
// place by moving the grown one out.
class TomatoTest : public engine::testing::EngineTest {
 protected:
  // At 0.05 s a frame, 0.6 s is twelve frames, and the 0.051 tolerances below allow for one frame
  // either way.
  float dt() const override { return 0.05f; }
  void SetUp() override {
    EngineTest::SetUp();
    engine().time().maximumDeltaTime = 1;
  }
  PlayerController* makeHero() {
    auto* o = create("Hero");
    auto* hero = o->addComponent<PlayerController>();
    // The holder's children are what the hero carries, so a case fills or empties his hands by
    // adding or destroying a child.
    hero->tomatoHolder = create("Holder", o);
    return hero;
  }
};

TEST_F(TomatoTest, PickupTimerRestartsOnReentryAndWaitsForRoom) {
  PlayerController* hero = makeHero();
  hero->maxTomatos = 1;
  auto* cone = create("PickupCone")->addComponent<ConeVision>();
  cone->setEnabled(false);  // the test says what is seen
  auto* fireCone = create("FireCone")->addComponent<ConeVision>();
  fireCone->setEnabled(false);
  auto* spot = create("Spot");
  spot->transform().setPosition({0, 0, 2});
  auto* tomato = create("Tomato", spot)->addComponent<Tomato>();
  step();
  EXPECT_FALSE(tomato->IsVisible(*cone)) << "still growing";
  tomato->OnGrownComplete();
  EXPECT_TRUE(tomato->IsVisible(*cone));
  EXPECT_FALSE(tomato->IsVisible(*fireCone));

  tomato->OnVisionEnter(*cone);
  EXPECT_EQ(hero->GatherCount(), 1);
  stepSeconds(0.6);
  EXPECT_NEAR(tomato->pickupTimer, 0.4f, 0.051f);
  // The tomato is a child of the spot, so its local position is the shake offset alone.
  EXPECT_LE(glm::length(tomato->transform().localPosition()), tomato->pickupDisplaceMod + 1e-6f)
      << "shakes";
  tomato->OnVisionLeave(*cone);
  stepSeconds(0.3);
  EXPECT_NEAR(tomato->pickupTimer, 0.4f, 0.051f) << "no countdown out of the cone";
  EXPECT_EQ(tomato->mode, Tomato::Mode::readyForPickup);
  EXPECT_EQ(hero->GatherCount(), 0);

  create("Carried", hero->tomatoHolder.get());  // the hero is full
  tomato->OnVisionEnter(*cone);
  EXPECT_FLOAT_EQ(tomato->pickupTimer, tomato->pickupPrepareTime) << "a new entry starts again";
  // This outlasts the prepare time of about 1 s, so only the full holder still keeps the tomato
  // back.
  stepSeconds(1.5);
  EXPECT_EQ(tomato->mode, Tomato::Mode::readyForPickup) << "no room: it waits";
  engine().destroyImmediate(hero->tomatoHolder->child(0));
  step();
  EXPECT_EQ(tomato->mode, Tomato::Mode::pickup) << "taken on the first frame with room";
  EXPECT_FALSE(tomato->IsVisible(*cone));
}

TEST_F(TomatoTest, SpawnerGrowsOneTomatoAtATime) {
  engine::registerComponent<Tomato>("Tomato");
  auto* o = create("Spawner");
  create("Leftover", o);
  auto* spawner = o->addComponent<TomatoSpawner>();
  spawner->tomatoTemplate = std::make_shared<engine::Template>(
      "test/Tomato", "test/Tomato.json",
      engine::DataJson::parse(
          R"({"name":"Tomato","scale":[2,2,2],"components":[{"type":"Tomato"}]})"));
  step(2);
  ASSERT_EQ(o->childCount(), 1u) << "the leftover is gone, one tomato grows";
  Tomato* t = o->child(0)->getComponent<Tomato>();
  ASSERT_NE(t, nullptr);
  EXPECT_FLOAT_EQ(t->transform().localScale().x, 0);
  // With the two frames before it this makes 4 s, the shortest delay plus growth; the next 2.2 s
  // reach 6.2 s, past the longest, 2 + 4.
  stepSeconds(3.9);
  EXPECT_EQ(t->mode, Tomato::Mode::grown) << "at least 1 s delay and 3 s growing";
  stepSeconds(2.2);
  EXPECT_EQ(t->mode, Tomato::Mode::readyForPickup) << "at most 2 s delay and 4 s growing";
  EXPECT_FLOAT_EQ(t->transform().localScale().x, 2);
  stepSeconds(1);
  EXPECT_EQ(o->childCount(), 1u) << "one at a time";

  t->object().setParent(nullptr, true);  // the hero takes it
  step();
  ASSERT_EQ(o->childCount(), 1u) << "the next one starts on the next frame";
  // The detached tomato is still alive, so a different address proves a new object.
  EXPECT_NE(o->child(0), &t->object());
}

}  // namespace
}  // namespace petshop
