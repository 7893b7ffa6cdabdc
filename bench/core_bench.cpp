// The frame loop's overhead: 10,000 trivial updates through the engine beside a plain loop of
// virtual calls, resuming 10,000 waiting routines for one frame, and what a steady frame
// allocates (every operator new of the program is counted), and destroying objects out of a
// big scene.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "engine/core.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
// Out of line, so that the compiler does not pair an inlined new with free() and complain.
[[gnu::noinline]] void* take(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
[[gnu::noinline]] void give(void* p) {
  std::free(p);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = take(size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  give(p);
}
void operator delete(void* p, std::size_t) noexcept {
  give(p);
}

namespace {

struct Tick : engine::Component {
  int n = 0;
  void update() override { ++n; }
};

constexpr int kCount = 10000;

void BM_EngineFrame10kUpdates(benchmark::State& state) {
  engine::Engine eng;
  for (int i = 0; i < kCount; ++i) eng.createObject("o")->addComponent<Tick>();
  eng.step(1.0f / 60.0f);
  for (auto _ : state) eng.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineFrame10kUpdates);

// The same updates with the components packed on one object: shows how much of the gap to the
// plain loop is memory layout (each scene object sits between two components) rather than
// the loop itself.
void BM_EngineFrame10kUpdatesOneObject(benchmark::State& state) {
  engine::Engine eng;
  auto* o = eng.createObject("o");
  for (int i = 0; i < kCount; ++i) o->addComponent<Tick>();
  eng.step(1.0f / 60.0f);
  for (auto _ : state) eng.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EngineFrame10kUpdatesOneObject);

struct Base {
  virtual ~Base() = default;
  virtual void update() = 0;
};
struct Plain : Base {
  int n = 0;
  void update() override { ++n; }
};

void BM_PlainLoop10kVirtualCalls(benchmark::State& state) {
  std::vector<std::unique_ptr<Base>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<Plain>());
  std::vector<Base*> list;
  for (auto& o : objects) list.push_back(o.get());
  for (auto _ : state) {
    for (Base* b : list) b->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoop10kVirtualCalls);

// The plain loop again, with objects as large as a component and its scene object, allocated
// the same way: the fair baseline for the loop's own overhead.
struct PlainSized : Base {
  char payload[sizeof(engine::SceneObject) + sizeof(Tick) - sizeof(Base)];
  int n = 0;
  void update() override { ++n; }
};

void BM_PlainLoop10kVirtualCallsEngineSized(benchmark::State& state) {
  std::vector<std::unique_ptr<Base>> objects;
  for (int i = 0; i < kCount; ++i) objects.push_back(std::make_unique<PlainSized>());
  std::vector<Base*> list;
  for (auto& o : objects) list.push_back(o.get());
  for (auto _ : state) {
    for (Base* b : list) b->update();
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainLoop10kVirtualCallsEngineSized);

engine::Routine Waiter() {
  for (;;) co_await engine::nextFrame();
}

void BM_Resume10kRoutines(benchmark::State& state) {
  engine::Engine eng;
  auto* host = eng.createObject("host")->addComponent<Tick>();
  for (int i = 0; i < kCount; ++i) host->startRoutine(Waiter());
  eng.step(1.0f / 60.0f);
  for (auto _ : state) eng.step(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Resume10kRoutines);

void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine eng;
  eng.createObject("host")->addComponent<Tick>();
  for (auto _ : state) eng.step(1.0f / 60.0f);
}
BENCHMARK(BM_EmptyFrame);

// ---- a steady frame's allocations ----------------------------------------------------------

// A level in miniature: 100 roots of 10 children, each with an update and a fixed update;
// every root hosts two waiting routines; one component raises an event with three listeners,
// walks the scene and looks components up by type, every frame.
struct Walker : engine::Component {
  int n = 0;
  void update() override { ++n; }
  void fixedUpdate() override { ++n; }
};
struct Listener : engine::Component {
  int heard = 0;
  void onValue(int v) { heard += v; }
};
struct Director : engine::Component {
  engine::Event<int> changed;
  int found = 0;
  void update() override {
    changed.invoke(1);
    object().scene()->forEachObject([this](engine::SceneObject& o) {
      if (o.getComponent<Walker>()) ++found;
    });
  }
};

engine::Routine EveryFrame() {
  for (;;) co_await engine::nextFrame();
}
engine::Routine Every(float s) {
  for (;;) co_await engine::seconds(s);
}

void BM_SteadyFrameAllocations(benchmark::State& state) {
  engine::Engine eng;
  for (int r = 0; r < 100; ++r) {
    auto* root = eng.createObject("root");
    root->addComponent<Walker>();
    for (int c = 0; c < 10; ++c) eng.createObject("child", root)->addComponent<Walker>();
    root->getComponent<Walker>()->startRoutine(EveryFrame());
    root->getComponent<Walker>()->startRoutine(Every(0.05f));
  }
  auto* director = eng.createObject("director")->addComponent<Director>();
  for (int i = 0; i < 3; ++i) {
    auto* l = eng.createObject("listener")->addComponent<Listener>();
    director->changed.add(engine::Action<void(int)>::bind(l, &Listener::onValue));
  }
  // 50 frames a second: one fixed step in every frame.
  for (int i = 0; i < 10; ++i) eng.step(0.02f);
  const uint64_t before = gAllocations.load();
  for (auto _ : state) eng.step(0.02f);
  state.counters["allocs_per_frame"] =
      double(gAllocations.load() - before) / double(state.iterations());
  benchmark::DoNotOptimize(director->found);
}
BENCHMARK(BM_SteadyFrameAllocations)->Unit(benchmark::kMicrosecond);

// Destroying objects out of a big scene: N objects with three components each beside 20,000
// others, destroyed in one step. Removing a component must not cost a pass over the whole
// scene, or the time grows with N times the scene instead of with N.
void BM_DestroyObjectsInABigScene(benchmark::State& state) {
  const int n = int(state.range(0));
  engine::Engine eng;
  for (int i = 0; i < 20000; ++i) eng.createObject("stays")->addComponent<Tick>();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<engine::SceneObject*> doomed;
    for (int i = 0; i < n; ++i) {
      auto* o = eng.createObject("goes");
      o->addComponent<Tick>();
      o->addComponent<Tick>();
      o->addComponent<Tick>();
      doomed.push_back(o);
    }
    eng.step(1.0f / 60.0f);
    state.ResumeTiming();
    for (auto* o : doomed) eng.destroy(o);
    eng.step(1.0f / 60.0f);
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyObjectsInABigScene)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
