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
  // A collider's own settings are compared once a frame (or on an explicit sync): a size
  // changed after this frame's first query counts from the next frame on.
  wall->size = Vec3(1, 12, 1);  // grown back across the ray
  EXPECT_FALSE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
  step();
  EXPECT_TRUE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
  wall->size = Vec3(1);
  world().sync();
  EXPECT_FALSE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
}

TEST_F(QueryTest, BodiesSharingATransformAllFollowIt) {
  // Two colliders on one object, one removed again: the one left still follows the object,
  // later in the same frame as the first query.
  auto* wall = box("Wall", {4, 0, 0}, Vec3(1));
  auto* trigger = wall->object().addComponent<SphereCollider>();
  trigger->radius = 0.5f;
  world().sync();
  EXPECT_TRUE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
  Engine::get().destroyImmediate(wall);
  wall = nullptr;
  trigger->object().transform().setPosition({4, 5, 0});
  EXPECT_FALSE(world().raycast({0, 0, 0}, {1, 0, 0}, 10).has_value());
  trigger->object().transform().setPosition({4, 0, 0});
  auto hit = world().raycast({0, 0, 0}, {1, 0, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->collider, trigger);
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

TEST_F(QueryTest, SphereSweepClosedFormsAgreeWithTheGeneralTest) {
  // Spheres, capsules and boxes, some turned, around and along the sweeps below; a mesh (the
  // general test's own) among them.
  auto place = [&](const char* name, const Vec3& at, const Vec3& eulerDegrees = Vec3(0)) {
    auto* o = create(name);
    o->transform().setPosition(at);
    o->transform().setRotation(Quat(glm::radians(eulerDegrees)));
    return o;
  };
  place("Ball", {0, 6, 0.5f})->addComponent<SphereCollider>()->radius = 0.7f;
  place("BallBeside", {2.2f, 3, 0})->addComponent<SphereCollider>()->radius = 0.5f;
  place("BallOut", {4, 3, 0})->addComponent<SphereCollider>()->radius = 0.5f;
  place("BallAround", {0, 0.2f, 0})->addComponent<SphereCollider>()->radius = 0.2f;
  auto* standing = place("Post", {0.5f, 12, -0.5f})->addComponent<CapsuleCollider>();
  standing->radius = 0.3f;
  standing->height = 3;
  auto* lying = place("Log", {1.5f, 9, 0}, {0, 30, 90})->addComponent<CapsuleCollider>();
  lying->radius = 0.4f;
  lying->height = 4;
  auto* across = place("Bar", {0, 16, 3}, {0, 0, 0})->addComponent<CapsuleCollider>();
  across->direction = 2;
  across->radius = 0.25f;
  across->height = 3;
  place("Crate", {0, 20, 0}, {0, 45, 0})->addComponent<BoxCollider>()->size = {2, 1, 2};
  place("Tilted", {-2.0f, 24, 0.3f}, {30, 10, 50})->addComponent<BoxCollider>()->size = {1, 3, 1};
  place("Wide", {0, 30, 0})->addComponent<BoxCollider>()->size = {6, 0.5f, 6};
  auto mesh = std::make_shared<TriangleMesh>();
  mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  mesh->indices = {0, 1, 2, 0, 2, 3};
  place("Floor", {0, 27, 0})->addComponent<MeshCollider>()->mesh = mesh;

  struct Case {
    Vec3 origin, direction;
    float radius, length;
  };
  const Case cases[] = {
      {{0, 0, 0}, kUp, 1.0f, 40},             // straight up through all of them
      {{0, 0, 0}, kUp, 1.8f, 40},             // wide enough to graze the ones beside
      {{0.3f, 2, 0.2f}, kUp, 0.5f, 22},       // starts inside nothing, ends in the crate
      {{-6, 24, 0}, {1, 0, 0.1f}, 0.6f, 12},  // sideways through the tilted box
      {{3, 9, 3}, {-1, 0.2f, -1}, 0.3f, 8},   // slanted across the log
      {{0, 6, 0.5f}, kUp, 0.5f, 0},           // not moving, inside the ball
  };
  PhysicsWorld& w = world();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "from " << c.origin.x << "," << c.origin.y << ","
                                      << c.origin.z << " radius " << c.radius);
    w.setGeneralSweeps(true);
    const auto general = w.sphereCastAll(c.origin, c.radius, c.direction, c.length);
    w.setGeneralSweeps(false);
    std::vector<SweepHit> closed;
    w.sphereCastAll(closed, c.origin, c.radius, c.direction, c.length);
    ASSERT_FALSE(general.empty());
    ASSERT_EQ(closed.size(), general.size());
    for (size_t i = 0; i < closed.size(); ++i) {
      SCOPED_TRACE(general[i].collider->object().name());
      EXPECT_EQ(closed[i].collider, general[i].collider);
      // The general test's contact point is reached no sooner than the first touch.
      EXPECT_LE(closed[i].distance, general[i].distance + 2e-3f);
    }
  }
  // The first touches straight up, worked out by hand: the ball's centre 1.7 away beside the
  // path at 0.5; the post's lower cap 0.71 beside; the turned crate's and the wide box's
  // undersides.
  std::vector<SweepHit> up;
  w.sphereCastAll(up, {0, 0, 0}, 1.0f, kUp, 40);
  auto at = [&](const char* name) {
    for (auto& h : up)
      if (h.collider->object().name() == name) return h.distance;
    return -1.0f;
  };
  EXPECT_NEAR(at("Ball"), 6 - std::sqrt(1.7f * 1.7f - 0.25f), 2e-3f);
  EXPECT_NEAR(at("Post"), 10.8f - std::sqrt(1.3f * 1.3f - 0.5f), 2e-3f);
  EXPECT_NEAR(at("Crate"), 18.5f, 2e-3f);
  EXPECT_NEAR(at("Wide"), 28.75f, 2e-3f);
  EXPECT_NEAR(at("BallAround"), 0, 1e-6f);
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
