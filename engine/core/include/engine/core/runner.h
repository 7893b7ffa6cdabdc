#pragma once
// Steps an engine at a fixed delta without a window: tests, --headless runs, benchmarks.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

class HeadlessRunner {
 public:
  explicit HeadlessRunner(Engine& engine, float dt = 1.0f / 60.0f) : engine_(engine), dt_(dt) {}

  // Steps `frames` frames; stops early when the engine was asked to quit.
  // Returns the number of frames stepped.
  uint64_t run(uint64_t frames);
  // Steps until `seconds` of simulated time have passed.
  uint64_t runSeconds(double seconds);
  // Steps until `done` returns true or `maxFrames` frames passed; returns whether done.
  bool runUntil(const std::function<bool()>& done, uint64_t maxFrames);

  float dt() const { return dt_; }
  // Per-frame cost of Engine::step in microseconds, one entry per frame stepped.
  const std::vector<float>& frameCostsUs() const { return costs_; }
  void recordCosts(bool on) { record_ = on; }

 private:
  Engine& engine_;
  float dt_;
  bool record_ = false;
  std::vector<float> costs_;
};

// Median and 99th percentile of a list of values (0 for an empty list).
struct Percentiles {
  double p50 = 0, p99 = 0;
};
Percentiles percentiles(std::vector<float> values);

}  // namespace engine
