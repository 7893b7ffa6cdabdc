// Collision world costs on the stand-in level: a fixed step with the hero walking through
// trigger zones, the vision cone's queries (one sphere sweep and ten rays), and a
// character controller move.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core.h"
#include "engine/physics.h"
#include "stand_in_level.h"

namespace {

using namespace engine;

// Builds a populated level and times three kinds of physics work on it. Each benchmark makes its
// own World, whose constructor lays down the level, then the triggers, then the hero. The step and
// query runs go through the PhysicsWorld singleton, fetched once the World exists, while the
// controller run moves the hero directly.
struct World {
  Engine engine;
  int ground = Layers::define("Ground");
  int places = Layers::define("Aviary");
  SceneObject* hero = nullptr;
  CharacterController* controller = nullptr;

  World() {
    bench::buildStandInLevel(engine, ground);
    // A trigger over each pen and a row of pickups (tomatoes, pets) to be seen.
    for (int i = 0; i < 8; ++i) {
      // Matches the pen centres in buildStandInLevel: odd i is the +x side and i / 2 the row, so i
      // = 5 gives x = 15, z = 6.
      auto* b = bench::standInBox(
          engine, places, {i % 2 ? 15.0f : -15.0f, 0.5f, -18.0f + 12.0f * float(i / 2)}, {5, 1, 5});
      b->isTrigger = true;
    }
    for (int i = 0; i < 60; ++i) {
      auto* o = engine.createObject("Pickup");
      o->transform().setPosition({-18.0f + 0.6f * float(i), 0.3f, 2.0f + float(i % 5)});
      auto* s = o->addComponent<SphereCollider>();
      s->radius = 0.2f;
      s->isTrigger = true;
    }
    hero = engine.createObject("Hero");
    hero->transform().setPosition({0, 1.05f, 0});
    controller = hero->addComponent<CharacterController>();
    controller->radius = 0.3f;
    controller->height = 2.0f;
  }
};

void BM_FixedStepWithTriggers(benchmark::State& state) {
  World w;
  PhysicsWorld& world = PhysicsWorld::get();
  float t = 0;
  for (auto _ : state) {
    t += 0.02f;
    // The differing rates trace a slowly shifting curve within x ±17 and z ±20, inside the outer
    // walls at 20 and 30. Setting the position directly means pen walls don't stop the hero.
    w.hero->transform().setPosition(
        {17.0f * std::sin(t * 0.3f), 1.05f, 20.0f * std::cos(t * 0.2f)});
    world.fixedStep(0.02f);
  }
  // 53 level boxes, 8 pen triggers and 60 pickups make 121, besides the hero's controller.
  state.counters["colliders"] = double(world.colliderCount());
}
BENCHMARK(BM_FixedStepWithTriggers)->Unit(benchmark::kMicrosecond);

void BM_VisionConeQueries(benchmark::State& state) {
  World w;
  PhysicsWorld& world = PhysicsWorld::get();
  const uint32_t mask = 1u << w.ground;
  size_t seen = 0;
  for (auto _ : state) {
    const Vec3 at = w.hero->transform().position();
    seen += world.sphereCastAll(at, 5.0f, kUp, float(mask)).size();
    for (int i = 0; i < 10; ++i) {
      // Ten rays 9 degrees apart, from -40.5 to 40.5, centred on +z; the middle two lie at ±4.5.
      const float a = glm::radians(-40.5f + 9.0f * float(i));
      benchmark::DoNotOptimize(world.raycast(at, {std::sin(a), 0, std::cos(a)}, 5.0f, mask));
    }
  }
  benchmark::DoNotOptimize(seen);
}
BENCHMARK(BM_VisionConeQueries)->Unit(benchmark::kMicrosecond);

void BM_ControllerMove(benchmark::State& state) {
  World w;
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    const Vec3 dir(std::sin(t), 0, std::cos(t * 0.7f));
    // Velocity divided by 60 gives one frame's displacement, about (0.001, -0.017, 0.083) on the
    // first. The downward part keeps pushing the hero at the floor.
    w.controller->move((dir * 5.0f + Vec3(0, -1, 0)) / 60.0f);
  }
}
BENCHMARK(BM_ControllerMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
