#pragma once
// Game time, the wall clock and the random generator.

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>

#include "engine/core/types.h"

namespace engine {

// The clocks add up in double: a float sum of 1/60 s frames is seconds off after an hour and
// stops advancing after a few days. Deltas, the scale and the step lengths stay float; code
// that works in float reads the float views.
struct Time {
  double time = 0;              // scaled seconds since start (fixed time inside a fixed step)
  float deltaTime = 0;          // scaled seconds of this frame (fixed delta inside a fixed step)
  double unscaledTime = 0;      // seconds since start, ignoring the time scale
  float unscaledDeltaTime = 0;  // seconds of this frame, ignoring the time scale
  float timeScale = 1;          // >= 0
  double realtimeSinceStartup = 0;
  float fixedDeltaTime = 0.02f;  // seconds, > 0
  double fixedTime = 0;
  float maximumDeltaTime = 1.0f / 3.0f;  // longest scaled frame the fixed steps catch up on
  uint64_t frameCount = 0;
  bool inFixedStep = false;

  float timeF() const { return float(time); }
  float unscaledTimeF() const { return float(unscaledTime); }
  float fixedTimeF() const { return float(fixedTime); }
};

// The clocks' frame-by-frame bookkeeping: Engine::step drives it once per frame, and it can
// be driven alone (a simulated week in a test takes moments).
class FrameClock {
 public:
  // Starts a frame of `unscaledDelta` real (or simulated) seconds: advances every clock of `t`.
  void beginFrame(Time& t, float unscaledDelta);
  // Moves `t` into the next fixed step that is due and returns true; with none left, moves it
  // back to the frame's own time and delta and returns false.
  bool nextFixedStep(Time& t);

 private:
  double accumulator_ = 0;  // scaled seconds not yet run as fixed steps
  double frameTime_ = 0;
  float frameDelta_ = 0;
};

// The local date-time. Real in a window; in headless simulations it advances with the
// simulated time so a simulated hour of play is an hour on the clock.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~WallClock() = default;
  virtual TimePoint now() const = 0;
  virtual void advance(double /*seconds*/) {}
};

class SystemClock final : public WallClock {
 public:
  TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class SimulatedClock final : public WallClock {
 public:
  explicit SimulatedClock(TimePoint start = std::chrono::system_clock::now()) : start_(start) {}
  // The elapsed seconds are summed in double and rounded once: converting each frame to
  // clock ticks would drop a fraction of a tick every frame.
  TimePoint now() const override {
    return start_ +
           std::chrono::round<TimePoint::duration>(std::chrono::duration<double>(elapsed_));
  }
  void advance(double seconds) override { elapsed_ += seconds; }
  void set(TimePoint t) { start_ = t, elapsed_ = 0; }

 private:
  TimePoint start_;
  double elapsed_ = 0;  // seconds since start_
};

// One seedable generator for all game randomness.
class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed) {
    engine_.seed(seed);
    seed_ = seed;
  }
  uint64_t seed() const { return seed_; }

  int range(int minInclusive, int maxExclusive);        // min when max <= min
  float range(float minInclusive, float maxInclusive);  // both ends reachable
  float value();                                        // [0, 1]
  Vec3 insideUnitSphere();
  Vec2 insideUnitCircle();
  Vec3 onUnitSphere();
  std::mt19937_64& generator() { return engine_; }

 private:
  std::mt19937_64 engine_;
  uint64_t seed_ = 1;
};

}  // namespace engine
