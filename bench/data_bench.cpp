// Scene data: building a 1,000-object scene from parsed JSON (each object with a component of
// six fields, one a "#id" reference), saving it, and instantiating a template of 10 objects.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core.h"
#include "engine/data/registry.h"
#include "engine/data/scene_file.h"
#include "engine/data/template.h"

namespace {

// Times a JSON scene document on its way into live objects and back out. registerWalker ties the
// field names to Walker's members, and sceneOf writes documents that use those same names, so the
// two must change together. Each benchmark registers the component before anything reads or writes
// a Walker. The load and template runs stop the clock while they step the engine and remove what
// they made.
struct Walker : engine::Component {
  float speed = 1;
  int laps = 0;
  std::string label;
  engine::Vec3 home{0, 0, 0};
  std::vector<engine::Vec3> stops;
  engine::Ref<engine::SceneObject> next;
};

// Runs at the start of each benchmark function, which the library may call several times while it
// settles on an iteration count, so registering the same name again has to be acceptable.
void registerWalker() {
  engine::registerComponent<Walker>("Walker", [](auto& t) {
    t.field("speed", &Walker::speed).field("laps", &Walker::laps).field("label", &Walker::label);
    t.field("home", &Walker::home).field("stops", &Walker::stops).field("next", &Walker::next);
  });
}

// The references form a ring: with count 10, object 0 names "#o1", which comes later in the array,
// and object 9 wraps round to "#o0". A reader therefore can't resolve references in a single
// forward pass. A count of 0 skips the loop, so the modulo never divides by zero.
engine::DataJson sceneOf(int count) {
  engine::DataJson objects = engine::DataJson::array();
  for (int i = 0; i < count; ++i) {
    engine::DataJson fields = {{"speed", 2.5},
                               {"laps", i},
                               {"label", "walker"},
                               {"home", {1, 2, 3}},
                               {"stops", {{0, 0, 1}, {0, 0, 2}}},
                               {"next", "#o" + std::to_string((i + 1) % count)}};
    objects.push_back({{"name", "Walker" + std::to_string(i)},
                       {"id", "o" + std::to_string(i)},
                       {"position", {i, 0, 0}},
                       {"components", {{{"type", "Walker"}, {"fields", fields}}}}});
  }
  return {{"format", "scene"}, {"objects", objects}};
}

void BM_LoadScene1000(benchmark::State& state) {
  registerWalker();
  engine::Engine eng;
  const engine::DataJson doc = sceneOf(1000);
  for (auto _ : state) {
    engine::Scene& scene = eng.createScene("Bench");
    if (!engine::SceneFile::load(doc, "bench", scene)) state.SkipWithError("load failed");
    state.PauseTiming();  // unloading and the start pass are the engine's part
    eng.step(1.0f / 60.0f);
    eng.unloadScene(scene);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_LoadScene1000)->Unit(benchmark::kMillisecond);

void BM_SaveScene1000(benchmark::State& state) {
  registerWalker();
  engine::Engine eng;
  engine::Scene& scene = eng.createScene("Bench");
  engine::SceneFile::load(sceneOf(1000), "bench", scene);
  for (auto _ : state) benchmark::DoNotOptimize(engine::SceneFile::save(scene));
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SaveScene1000)->Unit(benchmark::kMillisecond);

void BM_InstantiateTemplate10(benchmark::State& state) {
  registerWalker();
  engine::Engine eng;
  engine::DataJson root = sceneOf(10)["objects"][0];
  engine::DataJson children = sceneOf(10)["objects"];
  // Object 0 is the root already; leaving it among the children would duplicate the id "o0". The
  // ring still closes inside the template, since object 9 points back at the root.
  children.erase(0);
  root["children"] = children;
  const engine::Template pet("bench/Pet", "bench/Pet.json", root);
  for (auto _ : state) {
    engine::SceneObject* copy = pet.instantiate();
    state.PauseTiming();
    eng.step(1.0f / 60.0f);
    // Removes the copy before the next iteration, so copies don't pile up.
    eng.destroyImmediate(copy);
    state.ResumeTiming();
  }
  // One root plus nine children; keep this in step with the sceneOf(10) calls above.
  state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(BM_InstantiateTemplate10)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
