// The character controller: sliding along walls, stopping at them, no tunnelling, ground.

#include <cmath>
#include <string>

#include "engine/physics.h"
#include "engine_fixture.h"

namespace engine {
namespace {

// Moves its controller by a fixed velocity each frame, as the hero does.
struct Walker : Component {
  Vec3 velocity{0, 0, 0};
  void update() override {
    object().getComponent<CharacterController>()->move(velocity * gameTime().deltaTime);
  }
};

class ControllerTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    solid("Floor", {0, -0.5f, 0}, {40, 1, 40});
    hero = create("Hero");
    hero->transform().setPosition({0, 1.0f + 0.05f, 0});
    controller = hero->addComponent<CharacterController>();
    controller->radius = 0.3f;
    controller->height = 2.0f;
    walker = hero->addComponent<Walker>();
  }
  BoxCollider* solid(const char* name, const Vec3& at, const Vec3& size) {
    auto* o = create(name);
    o->transform().setPosition(at);
    auto* b = o->addComponent<BoxCollider>();
    b->size = size;
    return b;
  }
  Vec3 pos() const { return hero->transform().position(); }

  SceneObject* hero = nullptr;
  CharacterController* controller = nullptr;
  Walker* walker = nullptr;
};

TEST_F(ControllerTest, SlidesAlongAWallAndStopsAtIt) {
  // A wall across x = 2 (its near face at 1.95).
  solid("Wall", {2, 1, 0}, {0.1f, 2, 40});
  walker->velocity = glm::normalize(Vec3(1, 0, 1)) * 5.0f + Vec3(0, -1, 0);
  stepSeconds(2.0);
  const float stopX = 1.95f - controller->radius;
  EXPECT_LE(pos().x, stopX + 1e-3f);
  EXPECT_GT(pos().x, stopX - 0.05f);  // right at the wall, skin apart
  // Along the wall it kept the sideways part of the motion (about 3.5 m/s for 2 s, less
  // the first stretch before the wall).
  EXPECT_GT(pos().z, 5.0f);
  EXPECT_TRUE(controller->isGrounded());
  EXPECT_NEAR(pos().y, 1.0f, 0.05f);
}

TEST_F(ControllerTest, NeverPassesAThinWallAtGameSpeeds) {
  struct Case {
    float speed, hz, thickness;
  };
  for (const Case c :
       {Case{5, 60, 0.05f}, Case{10, 50, 0.05f}, Case{10, 50, 0.01f}, Case{40, 30, 0.01f}}) {
    SCOPED_TRACE(::testing::Message()
                 << c.speed << " m/s at " << c.hz << " Hz, wall " << c.thickness);
    TearDown();
    SetUp();
    solid("Wall", {1, 1, 0}, {c.thickness, 2, 40});
    walker->velocity = {c.speed, -1, 0};
    for (int i = 0; i < int(c.hz); ++i) engine().step(1.0f / c.hz);
    EXPECT_LT(pos().x, 1.0f - controller->radius);
  }
}

TEST_F(ControllerTest, GroundedOnlyWithGroundBelow) {
  walker->velocity = {0, -1, 0};
  step(5);
  EXPECT_TRUE(controller->isGrounded());
  EXPECT_TRUE(controller->collisionFlags() & CharacterController::kBelow);
  // Off the floor's edge (it ends at x = 20) there is nothing under the capsule.
  hero->transform().setPosition({25, 1.05f, 0});
  step(1);
  EXPECT_FALSE(controller->isGrounded());
  EXPECT_LT(pos().y, 1.05f);
}

TEST_F(ControllerTest, TriggersDoNotBlockButSeeTheController) {
  // Counts what the zone hears about the hero (it also touches the floor it stands on).
  struct Counter : Component {
    std::string log;
    void onTriggerEnter(Collider& other) override { note(other, "E"); }
    void onTriggerExit(Collider& other) override { note(other, "X"); }
    void note(Collider& other, const char* what) {
      if (other.object().name() == "Hero") log += what;
    }
  };
  auto* zone = solid("Zone", {2, 1, 0}, {1, 2, 1});
  zone->isTrigger = true;
  auto* counter = zone->object().addComponent<Counter>();
  walker->velocity = {4, 0, 0};
  stepSeconds(1.0);
  EXPECT_GT(pos().x, 3.5f);
  EXPECT_EQ(counter->log, "EX");
}

TEST_F(ControllerTest, PushesOutOfAWallItWasPlacedIn) {
  solid("Wall", {0.2f, 1, 0}, {0.2f, 2, 4});
  walker->velocity = {0, 0, 0.1f};
  step(3);
  const float gap = std::abs(pos().x - 0.2f) - 0.1f;
  EXPECT_GE(gap, controller->radius - 0.01f);
}

}  // namespace
}  // namespace engine
