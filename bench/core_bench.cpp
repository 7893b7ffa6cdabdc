// The frame loop's overhead: 10,000 trivial updates through the engine beside a plain loop of
// virtual calls, and resuming 10,000 waiting routines for one frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core.h"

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

}  // namespace

BENCHMARK_MAIN();
