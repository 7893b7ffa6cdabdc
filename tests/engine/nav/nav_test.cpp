// Navigation: building from colliders, closest points, agents walking, rebuilding under them.

#include <cmath>
#include <string>
#include <vector>

#include "engine/nav.h"
#include "engine/physics.h"
#include "engine_fixture.h"

namespace engine {
namespace {

class NavTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ground = Layers::define("Ground");
    // A 20 x 20 floor whose top is at y = 0, and a wall across its middle with room to
    // pass at both ends (x beyond +-6).
    box("Floor", {0, -0.1f, 0}, {20, 0.2f, 20});
    box("Wall", {0, 1, 0}, {12, 2, 1});
    settings.agentRadius = 0.3f;
    settings.agentHeight = 1.8f;
    settings.voxelSize = 0.1f;  // fine enough for the distances the cases check
  }
  BoxCollider* box(const char* name, const Vec3& at, const Vec3& size, int layer = -1) {
    auto* o = create(name);
    o->setLayer(layer < 0 ? ground : layer);
    o->transform().setPosition(at);
    auto* b = o->addComponent<BoxCollider>();
    b->size = size;
    return b;
  }
  std::shared_ptr<NavMeshData> build(const Vec3& origin = Vec3(0),
                                     const Quat& rotation = Quat(1, 0, 0, 0)) {
    std::string error;
    auto data = buildNavMesh(settings, collectNavSources(1u << ground),
                             Bounds{{0, 0, 0}, Vec3(5000)}, origin, rotation, &error);
    EXPECT_FALSE(data->empty()) << error;
    return data;
  }
  NavAgent* agent(const char* name, const Vec3& at, int priority = 50) {
    auto* o = create(name);
    o->transform().setPosition(at);
    auto* a = o->addComponent<NavAgent>();
    a->radius = 0.3f;
    a->speed = 3.0f;
    a->acceleration = 20.0f;
    a->avoidancePriority = priority;
    return a;
  }
  static bool insideWall(const Vec3& p) { return std::abs(p.x) < 6.0f && std::abs(p.z) < 0.5f; }
  NavSystem& nav() { return NavSystem::get(); }

  int ground = 0;
  NavBuildSettings settings;
};

TEST_F(NavTest, SourcesAreTheSolidCollidersOfTheMaskedLayers) {
  box("Elsewhere", {5, 0, 5}, Vec3(1), Layers::define("Props"));
  box("Zone", {-5, 0, 5}, Vec3(1))->isTrigger = true;
  box("Off", {-5, 0, -5}, Vec3(1))->setEnabled(false);
  const NavSources sources = collectNavSources(1u << ground);
  EXPECT_EQ(sources.sourceCount, 2u);  // floor and wall
  EXPECT_EQ(sources.indices.size(), 2u * 12 * 3);
  EXPECT_EQ(collectNavSources(0).sourceCount, 0u);
}

TEST_F(NavTest, ClosestPointsOnTheMesh) {
  auto inst = nav().add(build());
  ASSERT_TRUE(inst.valid());
  struct Case {
    const char* name;
    Vec3 query;
    float maxDistance;
    bool found;
    Vec3 expected;
  };
  const std::vector<Case> cases = {
      {"above the floor", {3, 0.5f, 4}, 1.0f, true, {3, 0, 4}},
      {"off the edge", {11, 0, 0}, 2.0f, true, {9.7f, 0, 0}},  // the edge kept a radius inside
      {"too far off the edge", {11, 0, 0}, 1.0f, false, {}},
      {"inside the wall", {2, 0, 0}, 1.0f, true, {2, 0, -0.8f}},
      {"far below", {0, -20, 0}, 5.0f, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = nav().samplePosition(c.query, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.found);
    if (!hit) continue;
    EXPECT_NEAR(hit->position.x, c.expected.x, 0.15f);
    EXPECT_NEAR(hit->position.y, c.expected.y, 0.15f);
    EXPECT_NEAR(std::abs(hit->position.z), std::abs(c.expected.z), 0.15f);
    EXPECT_NEAR(hit->distance, glm::length(hit->position - c.query), 1e-4f);
  }
  nav().remove(inst);
  EXPECT_FALSE(inst.valid());
  EXPECT_FALSE(nav().samplePosition({3, 0.5f, 4}, 1.0f).has_value());
}

TEST_F(NavTest, TheLevelsFrameOffsetAndTurnedStillFitsTheFloor) {
  // The level builds with its origin one unit down and turned by one degree about up.
  settings.agentRadius = 0.2f;
  settings.agentHeight = 1.0f;
  settings.agentSlope = 0;
  settings.agentClimb = 0;
  settings.voxelSize = 0;
  auto data = build({0, -1, 0}, quatFromEuler({0, 1, 0}));
  EXPECT_NEAR(data->bounds().min().y, 0.0f, 0.1f);
  EXPECT_NEAR(data->bounds().extents.x, 9.8f, 0.25f);
  EXPECT_TRUE(nav().add(data).valid());
  for (const Vec3 p : {Vec3(9.5f, 1, 9.5f), Vec3(-9.5f, 1, -9.5f), Vec3(0, 1, 5)}) {
    auto hit = nav().samplePosition(p, 1.5f);
    ASSERT_TRUE(hit.has_value()) << p.x << "," << p.z;
    EXPECT_NEAR(hit->position.y, 0.0f, 0.1f);
    EXPECT_NEAR(hit->position.x, p.x, 0.25f);
    EXPECT_NEAR(hit->position.z, p.z, 0.25f);
  }
}

TEST_F(NavTest, AgentWalksAroundTheWallToItsDestination) {
  nav().add(build());
  NavAgent* a = agent("Pet", {1, 0, -5});
  step(1);
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->setDestination({1, 0, 5}));
  bool crossedWall = false;
  runner().runUntil(
      [&] {
        crossedWall |= insideWall(a->transform().position());
        return a->hasPath() && a->remainingDistance() < 0.05f;
      },
      60 * 20);
  const Vec3 end = a->transform().position();
  EXPECT_LT(glm::length(end - Vec3(1, 0, 5)), 0.1f);
  EXPECT_FALSE(crossedWall);
  // The way round the end of the wall is well over the straight 10 units.
  EXPECT_GT(engine().time().time, 12.0f / a->speed);
}

TEST_F(NavTest, AgentsKeepToTheFloorOnASlopeAndOnTheFlat) {
  // A second floor, tilted by 10 degrees about z, away from the first.
  box("Ramp", {40, 0, 0}, {20, 0.2f, 6})->transform().setRotation(quatFromEuler({0, 0, 10}));
  nav().add(build());
  const float slope = std::tan(glm::radians(10.0f));
  auto rampTop = [&](float x) { return (x - 40) * slope + 0.1f / std::cos(glm::radians(10.0f)); };
  NavAgent* up = agent("Up", {32, rampTop(32), 0});
  NavAgent* flat = agent("Flat", {-8, 0, -5});
  step(1);
  ASSERT_TRUE(up->setDestination({48, rampTop(48), 0}));
  ASSERT_TRUE(flat->setDestination({8, 0, -5}));
  float worstUp = 0, worstFlat = 0;
  runner().runUntil(
      [&] {
        const Vec3 p = up->transform().position(), q = flat->transform().position();
        worstUp = std::max(worstUp, std::abs(p.y - rampTop(p.x)));
        worstFlat = std::max(worstFlat, std::abs(q.y));
        return up->remainingDistance() < 0.05f && flat->remainingDistance() < 0.05f;
      },
      60 * 10);
  EXPECT_GT(up->transform().position().x, 47.5f);
  EXPECT_GT(flat->transform().position().x, 7.5f);
  EXPECT_LT(worstUp, 0.1f);
  EXPECT_LT(worstFlat, 0.05f);
}

TEST_F(NavTest, StoppedWarpedAndStoppingShort) {
  nav().add(build());
  NavAgent* a = agent("Pet", {-8, 0, -5});
  step(1);
  a->setDestination({-8, 0, 5});
  step(30);
  const Vec3 before = a->transform().position();
  a->setStopped(true);
  step(30);
  EXPECT_LT(glm::length(a->transform().position() - before), 0.05f);
  EXPECT_TRUE(a->hasDestination());

  a->setStopped(false);
  a->stoppingDistance = 2.0f;
  stepSeconds(8.0);
  const float left = glm::length(a->transform().position() - Vec3(-8, 0, 5));
  EXPECT_GT(left, 1.5f);
  EXPECT_LT(left, 2.1f);
  EXPECT_FALSE(a->hasDestination());
  EXPECT_EQ(a->remainingDistance(), 0.0f);

  EXPECT_TRUE(a->warp({8, 1, 8}));
  EXPECT_NEAR(a->transform().position().y, 0.0f, 0.1f);
  EXPECT_NEAR(a->transform().position().x, 8.0f, 0.1f);
  EXPECT_FALSE(a->warp({100, 0, 100}));
}

TEST_F(NavTest, RebuildWhileAgentsWalk) {
  auto inst = nav().add(build());
  std::vector<NavAgent*> agents;
  std::vector<Vec3> goals;
  for (int i = 0; i < 6; ++i) {
    const float x = -7.5f + 3.0f * float(i);
    agents.push_back(agent(("Pet" + std::to_string(i)).c_str(), {x, 0, -8}));
    goals.push_back({-x, 0, 8});
  }
  step(1);
  for (size_t i = 0; i < agents.size(); ++i) ASSERT_TRUE(agents[i]->setDestination(goals[i]));
  stepSeconds(1.5);

  // Mid-walk the level changes: a new block goes up near the far side and the mesh is
  // rebuilt the way the level does it: the old data out, the new data in.
  box("NewBlock", {0, 1, 5}, {2, 2, 2});
  nav().remove(inst);
  inst = nav().add(build());
  EXPECT_EQ(nav().instanceCount(), 1u);
  for (auto* a : agents) EXPECT_TRUE(a->isOnNavMesh());

  stepSeconds(20.0);
  for (size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(agents[i]->object().name());
    const Vec3 p = agents[i]->transform().position();
    EXPECT_LT(glm::length(p - goals[i]), 0.3f);
    EXPECT_FALSE(std::abs(p.x) < 1.0f && std::abs(p.z - 5) < 1.0f);
  }
}

TEST_F(NavTest, AgentsWaitForAMeshThatComesLater) {
  NavAgent* a = agent("Early", {-8, 0, -8});
  step(1);
  EXPECT_FALSE(a->isOnNavMesh());
  EXPECT_FALSE(a->setDestination({-8, 0, 8}));
  nav().add(build());
  stepSeconds(8.0);
  EXPECT_LT(glm::length(a->transform().position() - Vec3(-8, 0, 8)), 0.3f);
}

TEST_F(NavTest, TheLessImportantAgentStepsAside) {
  // Two agents meet head on in the open; the important one keeps nearer its straight line.
  nav().add(build());
  NavAgent* vip = agent("Vip", {-8, 0, -6}, 0);
  NavAgent* other = agent("Other", {8, 0, -6}, 99);
  step(1);
  vip->setDestination({8, 0, -6});
  other->setDestination({-8, 0, -6});
  float vipOff = 0, otherOff = 0;
  for (int i = 0; i < 60 * 8; ++i) {
    step(1);
    vipOff = std::max(vipOff, std::abs(vip->transform().position().z + 6));
    otherOff = std::max(otherOff, std::abs(other->transform().position().z + 6));
  }
  EXPECT_LT(vipOff, otherOff);
  EXPECT_LT(glm::length(vip->transform().position() - Vec3(8, 0, -6)), 0.3f);
  EXPECT_LT(glm::length(other->transform().position() - Vec3(-8, 0, -6)), 0.3f);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(NavTest, DebugDrawingOnlyWhenSwitchedOn) {
  nav().add(build());
  agent("Pet", {-8, 0, -5})->setDestination({-8, 0, 5});
  DebugLines::clear();
  DebugLines::setEnabled(false);
  step(2);
  EXPECT_TRUE(DebugLines::lines().empty());
  DebugLines::setEnabled(true);
  step(1);
  // Box outlines (12 edges each) and the mesh's polygon edges and the agent's path.
  EXPECT_GT(DebugLines::lines().size(), 2u * 12u + 20u);
  DebugLines::setEnabled(false);
  DebugLines::clear();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(NavTest, MeshesAddedTogetherShareOneFrame) {
  auto first = nav().add(build());
  auto second = nav().add(build());  // the same place again: overlapping instances coexist
  EXPECT_EQ(nav().instanceCount(), 2u);
  {
    LogCapture log;
    auto shifted = nav().add(build({0, -1, 0}));
    EXPECT_FALSE(shifted.valid());
    EXPECT_TRUE(log.contains(LogLevel::Error, "same origin"));
  }
  nav().remove(first);
  EXPECT_TRUE(nav().samplePosition({3, 0, 4}, 0.5f).has_value());
  nav().remove(second);
  EXPECT_FALSE(nav().samplePosition({3, 0, 4}, 0.5f).has_value());
  // With nothing added, a mesh in another frame is taken.
  EXPECT_TRUE(nav().add(build({0, -1, 0}, quatFromEuler({0, 1, 0}))).valid());
  EXPECT_TRUE(nav().samplePosition({3, 0, 4}, 0.5f).has_value());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST_F(NavTest, ACrowdBeyondItsFirstCapacityWalksEveryAgent) {
  nav().setCrowdSettings({4, 64});
  EXPECT_EQ(nav().crowdCapacity(), 4);
  nav().add(build());
  // Agents join while others already walk, so the crowd grows under moving agents.
  std::vector<NavAgent*> agents;
  std::vector<Vec3> goals;
  for (int i = 0; i < 20; ++i) {
    const float x = -9.0f + 0.9f * float(i);
    agents.push_back(agent(("Pet" + std::to_string(i)).c_str(), {x, 0, i % 2 ? -8.0f : -4.0f}));
    goals.push_back({x, 0, i % 2 ? 8.0f : 4.0f});
    step(1);
    ASSERT_TRUE(agents.back()->setDestination(goals.back()));
    if (i % 3 == 0) step(5);
  }
  EXPECT_EQ(nav().agentCount(), 20u);
  EXPECT_GE(nav().crowdCapacity(), 20);
  stepSeconds(25.0);
  for (size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(agents[i]->object().name());
    EXPECT_LT(glm::length(agents[i]->transform().position() - goals[i]), 0.4f);
  }
}

TEST_F(NavTest, AgentsThatAskForANewPathEveryFrameAllGetOne) {
  // More agents than a step searches paths for, each asking again every frame (as a pet that
  // follows something moving does): no agent may wait for good behind the others.
  nav().setCrowdSettings({256, 4096});
  nav().add(build());
  // 150 agents in rows on both sides of the wall, all walking the same way, so that none
  // stands in another's way.
  std::vector<NavAgent*> agents;
  for (int i = 0; i < 150; ++i) {
    const int column = i % 15, row = i / 15;
    const float z = row < 5 ? -9.5f + 0.9f * float(row) : 5.5f + 0.9f * float(row - 5);
    agents.push_back(
        agent(("Pet" + std::to_string(i)).c_str(), {-8.4f + 1.2f * float(column), 0, z}));
  }
  step(1);
  std::vector<Vec3> start;
  for (NavAgent* a : agents) start.push_back(a->transform().position());
  for (int f = 0; f < 60; ++f) {
    for (NavAgent* a : agents) a->setDestination(a->transform().position() + Vec3(1.5f, 0, 0));
    step(1);
  }
  for (size_t i = 0; i < agents.size(); ++i) {
    SCOPED_TRACE(agents[i]->object().name());
    EXPECT_GT(glm::length(agents[i]->transform().position() - start[i]), 0.3f);
  }
}

TEST_F(NavTest, AgentsBeyondTheMaximumAreRefusedByName) {
  nav().setCrowdSettings({2, 3});
  nav().add(build());
  for (int i = 0; i < 3; ++i) agent("Pet", {-8.0f + float(i), 0, -5});
  LogCapture log;
  NavAgent* extra = agent("Extra", {5, 0, -5});
  EXPECT_TRUE(log.contains(LogLevel::Error, "maxAgents"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "Extra"));
  EXPECT_EQ(nav().agentCount(), 3u);
  EXPECT_FALSE(extra->isOnNavMesh());
  // Raising the setting lets the next one in.
  nav().setCrowdSettings({2, 8});
  EXPECT_TRUE(agent("Later", {6, 0, -5})->isOnNavMesh());
}

TEST_F(NavTest, PathsAroundTheWall) {
  nav().add(build());
  NavPath path;
  std::vector<Vec3> corners;
  ASSERT_TRUE(nav().findPath({1, 0, -5}, {1, 0, 5}, path));
  EXPECT_FALSE(path.partial);
  ASSERT_TRUE(nav().straightPath(path, corners));
  ASSERT_GE(corners.size(), 3u);  // start, at least one turn round the wall's end, end
  EXPECT_LT(glm::length(corners.front() - Vec3(1, 0, -5)), 0.1f);
  EXPECT_LT(glm::length(corners.back() - Vec3(1, 0, 5)), 0.1f);
  float length = 0;
  for (size_t i = 1; i < corners.size(); ++i) {
    length += glm::length(corners[i] - corners[i - 1]);
    // No leg cuts through the wall (|x| < 6 at z = 0).
    const Vec3 a = corners[i - 1], b = corners[i];
    if ((a.z < 0) != (b.z < 0)) {
      const float x = a.x + (b.x - a.x) * (0 - a.z) / (b.z - a.z);
      EXPECT_GE(std::abs(x), 6.0f);
    }
  }
  EXPECT_GT(length, 12.0f);

  // An end off the mesh, a start off the mesh, a path from before the meshes changed.
  EXPECT_FALSE(nav().findPath({1, 0, -5}, {50, 0, 50}, path));
  EXPECT_TRUE(path.empty());
  EXPECT_FALSE(nav().findPath({50, 0, 50}, {1, 0, 5}, path));
  ASSERT_TRUE(nav().findPath({1, 0, -5}, {1, 0, 5}, path));
  box("Block", {7, 1, 0}, {2, 2, 2});
  auto second = nav().add(build());
  EXPECT_FALSE(nav().straightPath(path, corners));
  EXPECT_TRUE(corners.empty());
  nav().remove(second);
}

TEST_F(NavTest, AgentsMeetingInANarrowLaneBothGetThrough) {
  // Two walls leave a lane the mesh makes 0.8 wide: room for two agents of radius 0.3 to
  // slip past each other, too little for either to step round the other.
  box("North", {0, 1, -3.3f}, {6, 2, 2});
  box("South", {0, 1, -6.7f}, {6, 2, 2});
  nav().add(build());
  NavAgent* east = agent("East", {-5, 0, -4.98f});
  NavAgent* west = agent("West", {5, 0, -5.02f});
  step(1);
  ASSERT_TRUE(east->setDestination({5, 0, -5}));
  ASSERT_TRUE(west->setDestination({-5, 0, -5}));
  runner().runUntil(
      [&] {
        return glm::length(east->position() - east->destination()) < 0.2f &&
               glm::length(west->position() - west->destination()) < 0.2f;
      },
      60 * 20);
  EXPECT_LT(glm::length(east->position() - Vec3(5, 0, -5)), 0.2f);
  EXPECT_LT(glm::length(west->position() - Vec3(-5, 0, -5)), 0.2f);
}

}  // namespace
}  // namespace engine
