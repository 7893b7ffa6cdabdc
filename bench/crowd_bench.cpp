// The crowd workload: N agents (radius 0.2, each with a pet's trigger sphere) on the stand-in
// level, each walking a nav path to a random point and taking a new one on arrival, fleeing
// away from a hero that circles the level whenever it comes within 3 units, while 8 box
// trigger areas count the agents walking in and out. One frame is one engine step at 60 Hz
// with one fixed step in it; nothing is drawn. Reported per frame: p50 and p99.
//
// Two ways to walk:
//   path mode   each agent follows the corners of its own path with plain steering;
//   crowd mode  each agent is a NavAgent on the crowd, with avoidance between agents.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "engine/core.h"
#include "engine/nav.h"
#include "engine/physics.h"
#include "stand_in_level.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kFleeRadius = 3.0f;
constexpr float kSpeed = 3.0f;

// Counts agents walking into and out of one area.
struct AreaCounter : Component {
  int* enters = nullptr;
  int* exits = nullptr;
  void onTriggerEnter(Collider&) override { ++*enters; }
  void onTriggerExit(Collider&) override { ++*exits; }
};

struct Hero {
  SceneObject* object = nullptr;
  Vec3 position() const { return object->transform().position(); }
};

// A point about `distance` away from the hero, on the far side of `from`.
Vec3 awayFrom(const Vec3& from, const Vec3& hero, float distance) {
  Vec3 d = from - hero;
  d.y = 0;
  const float len = glm::length(d);
  return from + (len > 1e-4f ? d / len : Vec3(1, 0, 0)) * distance;
}

// Path mode: one agent's own steering along the corners of its path.
struct PathWalker : Component {
  const Hero* hero = nullptr;
  NavPath path;
  std::vector<Vec3> corners;
  size_t next = 0;
  bool fleeing = false;

  void plan(const Vec3& from, const Vec3& to) {
    NavSystem& nav = NavSystem::get();
    next = 1;
    if (nav.findPath(from, to, path) && nav.straightPath(path, corners)) return;
    corners.clear();  // nowhere to go from here: a new random point next frame
  }
  void update() override {
    Transform& t = transform();
    Vec3 p = t.position();
    const Vec3 h = hero->position();
    const Vec3 toHero = h - p;
    if (!fleeing && toHero.x * toHero.x + toHero.z * toHero.z < kFleeRadius * kFleeRadius) {
      fleeing = true;
      plan(p, awayFrom(p, h, 5.0f));
    }
    if (next >= corners.size()) {
      fleeing = false;
      if (auto goal = NavSystem::get().randomPoint()) plan(p, *goal);
      if (next >= corners.size()) return;
    }
    float step = kSpeed * kFrame;
    while (step > 0 && next < corners.size()) {
      const Vec3 d = corners[next] - p;
      const float len = glm::length(d);
      if (len <= step) {
        p = corners[next++];
        step -= len;
      } else {
        p += d * (step / len);
        step = 0;
      }
    }
    t.setPosition(p);
  }
};

// Crowd mode: picks destinations for a NavAgent; arrival is judged as the game's walkers
// judge it, by the distance to the destination.
struct CrowdWalker : Component {
  const Hero* hero = nullptr;
  NavAgent* agent = nullptr;
  bool fleeing = false;

  void update() override {
    const Vec3 p = transform().position();
    const Vec3 h = hero->position();
    const Vec3 toHero = h - p;
    if (!fleeing && toHero.x * toHero.x + toHero.z * toHero.z < kFleeRadius * kFleeRadius) {
      fleeing = true;
      agent->setDestination(awayFrom(p, h, 5.0f));
    }
    if (!agent->hasDestination() || glm::distance(agent->destination(), p) < 0.3f) {
      fleeing = false;
      if (auto goal = NavSystem::get().randomPoint()) agent->setDestination(*goal);
    }
  }
};

struct HeroMover : Component {
  float angle = 0;
  void update() override {
    angle += 0.5f * kFrame;  // radians per second
    transform().setPosition({9.0f * std::cos(angle), 0, 14.0f * std::sin(angle)});
  }
};

void crowdWorkload(benchmark::State& state) {
  const bool crowdMode = state.range(0) != 0;
  const int count = int(state.range(1));
  Engine engine;
  engine.time().fixedDeltaTime = kFrame;  // one fixed step a frame
  engine.random().setSeed(7);
  const int ground = Layers::define("Ground");
  bench::buildStandInLevel(engine, ground);

  NavSystem& nav = NavSystem::get();
  NavBuildSettings settings;
  settings.agentRadius = 0.2f;
  settings.agentHeight = 1.0f;
  settings.agentSlope = 0;
  settings.agentClimb = 0;
  nav.add(buildNavMesh(settings, collectNavSources(1u << ground), Bounds{{0, 0, 0}, Vec3(5000)}));

  // Eight areas: one in each pen.
  int enters = 0, exits = 0;
  for (int i = 0; i < 8; ++i) {
    auto* b = bench::standInBox(
        engine, ground, {i % 2 ? 15.0f : -15.0f, 0.5f, -18.0f + 12.0f * float(i / 2)}, {5, 1, 5});
    b->isTrigger = true;
    auto* counter = b->object().addComponent<AreaCounter>();
    counter->enters = &enters;
    counter->exits = &exits;
  }

  Hero hero{engine.createObject("Hero")};
  hero.object->addComponent<HeroMover>();

  const int pets = Layers::define("Pet");
  for (int i = 0; i < count; ++i) {
    auto* o = engine.createObject("Agent");
    o->setLayer(pets);
    o->transform().setPosition(*nav.randomPoint());
    auto* s = o->addComponent<SphereCollider>();
    s->radius = 0.2f;
    s->center = {0, 0.2f, 0};
    s->isTrigger = true;
    if (crowdMode) {
      auto* a = o->addComponent<NavAgent>();
      a->radius = 0.2f;
      a->height = 1.0f;
      a->speed = kSpeed;
      a->acceleration = 8.0f;
      auto* w = o->addComponent<CrowdWalker>();
      w->hero = &hero;
      w->agent = a;
    } else {
      o->addComponent<PathWalker>()->hero = &hero;
    }
  }
  // Let the first paths settle, so that the figures are of walking rather than of planning
  // every path at once.
  for (int i = 0; i < 60; ++i) engine.step(kFrame);

  std::vector<double> frames;
  frames.reserve(size_t(state.max_iterations));
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    engine.step(kFrame);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(s);
    frames.push_back(s);
  }
  std::sort(frames.begin(), frames.end());
  auto at = [&](double q) { return frames[size_t(q * double(frames.size() - 1))] * 1e6; };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["enters"] = enters;
  state.counters["exits"] = exits;
}
// Arguments: 0 path mode / 1 crowd mode, agents. 1,200 frames: 20 seconds of walking.
BENCHMARK(crowdWorkload)
    ->Name("BM_CrowdWorkload")
    ->ArgNames({"crowd", "agents"})
    ->ArgsProduct({{0, 1}, {100, 500, 1000}})
    ->Iterations(1200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
