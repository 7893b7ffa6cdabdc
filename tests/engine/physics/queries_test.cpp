// Ray casts, sphere sweeps, overlaps and the closed-box bounds test.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine_fixture.h"

namespace engine {
namespace {

class QueryTest : public testing::EngineTest {
 protected:
  BoxCollider* box(const char* name, const Vec3& at, const Vec3& size,
                   const char* layer = "Default", bool trigger = false) {
    auto* o = create(name);
    o->setLayer(Layers::define(layer));
    o->transform().setPosition(at);
    auto* b = o->addComponent<BoxCollider>();
    b->size = size;
    b->isTrigger = trigger;
    return b;
  }
  static std::vector<std::string> names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->object().name());
    std::sort(out.begin(), out.end());
    return out;
  }
  PhysicsWorld& world() { return PhysicsWorld::get(); }
};

TEST_F(QueryTest, RayStopsAtFirstColliderOfMaskedLayers) {
  box("Sensor", {1, 0, 0}, Vec3(0.5f), "Default", true);
  box("Glass", {2, 0, 0}, Vec3(1), "Glass");
  box("WallNear", {4, 0, 0}, Vec3(1), "Wall");
  box("WallFar", {6, 0, 0}, Vec3(1), "Wall");

  struct Case {
    const char* name;
    uint32_t mask;
    QueryTriggers triggers;
    float maxDistance;
    const char* expected;  // "" for no hit
    float hitX;
  };
  const uint32_t wall = Layers::mask({"Wall"}), glass = Layers::mask({"Glass"});
  const std::vector<Case> cases = {
      {"everything", kAllLayers, QueryTriggers::Collide, 100, "Sensor", 0.75f},
      {"triggers ignored", kAllLayers, QueryTriggers::Ignore, 100, "Glass", 1.5f},
      {"walls only", wall, QueryTriggers::Collide, 100, "WallNear", 3.5f},
      {"glass or wall", wall | glass, QueryTriggers::Ignore, 100, "Glass", 1.5f},
      {"too short", wall, QueryTriggers::Collide, 3.4f, "", 0},
      {"no layer", 0, QueryTriggers::Collide, 100, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = world().raycast({0, 0, 0}, {1, 0, 0}, c.maxDistance, c.mask, c.triggers);
    if (!*c.expected) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), c.expected);
    EXPECT_NEAR(hit->point.x, c.hitX, 1e-3f);
    EXPECT_NEAR(hit->distance, c.hitX, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
  }
}

TEST_F(QueryTest, RaySeesTransformsMovedThisFrame) {
  auto* wall = box("Wall", {4, 0, 0}, Vec3(1));
  EXPECT_TRUE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
  wall->transform().setPosition({4, 5, 0});
  EXPECT_FALSE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
  wall->size = Vec3(1, 12, 1);  // grown back across the ray
  EXPECT_TRUE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
}

TEST_F(QueryTest, SphereSweepFindsEverythingAroundTheOrigin) {
  // Around a cone at the origin: near ones on every side, one below and inside reach, one
  // far away; the sweep goes straight up for a length far beyond the world.
  box("Ahead", {0, 0, 2}, Vec3(0.5f));
  box("Behind", {0, 0, -2.5f}, Vec3(0.5f));
  box("Left", {-2, 0, 0}, Vec3(0.5f), "Pets", true);
  box("Under", {1, -1, 1}, Vec3(0.5f));
  box("Above", {0, 40, 0}, Vec3(0.5f));
  box("Far", {10, 0, 0}, Vec3(0.5f));
  auto hits = world().sphereCastAll({0, 0, 0}, 3.0f, kUp, 2147483648.0f);
  std::vector<Collider*> found;
  for (auto& h : hits) found.push_back(h.collider);
  EXPECT_EQ(names(found), (std::vector<std::string>{"Above", "Ahead", "Behind", "Left", "Under"}));
  // The one met on the way up comes last.
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits.back().collider->object().name(), "Above");
  EXPECT_NEAR(hits.back().distance, 36.75f, 0.1f);

  auto solidPets = world().sphereCastAll({0, 0, 0}, 3.0f, kUp, 1.0f, Layers::mask({"Pets"}),
                                         QueryTriggers::Ignore);
  EXPECT_TRUE(solidPets.empty());
}

TEST_F(QueryTest, OverlapsOfSphereAndBox) {
  box("A", {0, 0, 0}, Vec3(1));
  box("B", {3, 0, 0}, Vec3(1), "Wall");
  auto* sphere = create("S");
  sphere->transform().setPosition({0, 0, 3});
  sphere->addComponent<SphereCollider>()->radius = 0.5f;

  EXPECT_EQ(names(world().overlapSphere({0, 0, 0}, 0.1f)), (std::vector<std::string>{"A"}));
  EXPECT_EQ(names(world().overlapSphere({1.5f, 0, 0}, 1.05f)),
            (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(world().overlapSphere({1.5f, 0, 0}, 1.05f, Layers::mask({"Wall"}))),
            (std::vector<std::string>{"B"}));
  EXPECT_TRUE(world().overlapSphere({1.5f, 0, 0}, 0.9f).empty());
  // A long box reaching from A to the sphere; turned across, it reaches neither.
  EXPECT_EQ(names(world().overlapBox({0, 0, 1.5f}, {0.3f, 0.3f, 1.1f})),
            (std::vector<std::string>{"A", "S"}));
  EXPECT_TRUE(
      world()
          .overlapBox({0, 0, 1.5f}, {0.3f, 0.3f, 1.1f}, glm::angleAxis(glm::radians(90.0f), kUp))
          .empty());
}

TEST_F(QueryTest, BoundsOfATurnedScaledBoxAreAClosedBox) {
  auto* b = box("Zone", {10, 0, 0}, {2, 2, 4});
  b->transform().setLocalScale({2, 1, 1});
  b->transform().setEulerAngles({0, 90, 0});
  const Bounds bounds = b->bounds();
  EXPECT_NEAR(bounds.extents.x, 2.0f, 1e-4f);
  EXPECT_NEAR(bounds.extents.z, 2.0f, 1e-4f);
  EXPECT_NEAR(bounds.extents.y, 1.0f, 1e-4f);

  const Bounds unit{{0, 0, 0}, {1, 1, 1}};
  struct Case {
    Vec3 p;
    bool inside;
  };
  for (const Case& c : std::vector<Case>{{{0, 0, 0}, true},
                                         {{1, 0, 0}, true},     // on a face
                                         {{1, 1, 0}, true},     // on an edge
                                         {{-1, -1, -1}, true},  // on a corner
                                         {{1.0001f, 0, 0}, false},
                                         {{0, -1.0001f, 0}, false}}) {
    EXPECT_EQ(unit.contains(c.p), c.inside) << c.p.x << "," << c.p.y << "," << c.p.z;
  }
}

}  // namespace
}  // namespace engine
