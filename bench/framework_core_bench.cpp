// The next-frame queue: what an idle frame costs with the queue attached, and what queuing and
// running actions costs per action (from the main thread and from four other threads), and
// one safe-event invocation over 100 listeners.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core.h"
#include "quarn/core.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

// An empty engine: the frame loop's own cost, with the queue's pump attached.
void BM_IdleFrame(benchmark::State& state) {
  Quarn::ResetFrameworkCore();
  engine::Engine eng;
  Quarn::NextFrameCall::Add([] {});
  eng.step(kDt);  // the agent exists from here on
  for (auto _ : state) eng.step(kDt);
}
BENCHMARK(BM_IdleFrame);

// Queue N actions, then one frame runs them.
void BM_AddAndRunOnMainThread(benchmark::State& state) {
  Quarn::ResetFrameworkCore();
  engine::Engine eng;
  const int n = int(state.range(0));
  int counter = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) Quarn::NextFrameCall::Add([&counter] { ++counter; });
    eng.step(kDt);
  }
  benchmark::DoNotOptimize(counter);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddAndRunOnMainThread)->Arg(100)->Arg(10000);

// Four threads each queue N/4 actions while the main thread steps frames until all ran.
void BM_AddFromFourThreads(benchmark::State& state) {
  Quarn::ResetFrameworkCore();
  engine::Engine eng;
  const int n = int(state.range(0));
  std::atomic<int> ran{0};
  for (auto _ : state) {
    ran = 0;
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
      workers.emplace_back([&] {
        for (int i = 0; i < n / 4; ++i) Quarn::NextFrameCall::Add([&ran] { ++ran; });
      });
    while (ran.load() < n) eng.step(kDt);
    for (auto& w : workers) w.join();
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AddFromFourThreads)->Arg(10000)->UseRealTime();

void BM_SafeEventInvoke100(benchmark::State& state) {
  Quarn::SafeEvent<int> e;
  int sum = 0;
  for (int i = 0; i < 100; ++i) e += [&sum](int v) { sum += v; };
  for (auto _ : state) e.Invoke(1);
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_SafeEventInvoke100);

}  // namespace

BENCHMARK_MAIN();
