/*
 * Steps the engine with a fixed time step and no window, for a number of frames, a span of seconds
 * or until a condition holds. Each way ends early on a quit request, and frame costs are recorded
 * in microseconds if asked for.
 */
#include "engine/core/runner.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace engine {

uint64_t HeadlessRunner::run(uint64_t frames) {
  uint64_t n = 0;
  for (; n < frames && !engine_.quitRequested(); ++n) {
    if (record_) {
      const auto t0 = std::chrono::steady_clock::now();
      engine_.step(dt_);
      const auto t1 = std::chrono::steady_clock::now();
      costs_.push_back(std::chrono::duration<float, std::micro>(t1 - t0).count());
    } else {
      engine_.step(dt_);
    }
  }
  return n;
}

uint64_t HeadlessRunner::runSeconds(double seconds) {
  // A partial frame counts as a whole one: 1.1 seconds at a step of 0.25 is 4.4, so 5 frames. The
  // small subtraction keeps tiny rounding errors from adding a frame.
  const uint64_t frames = uint64_t(std::ceil(seconds / double(dt_) - 1e-9));
  return run(frames);
}

bool HeadlessRunner::runUntil(const std::function<bool()>& done, uint64_t maxFrames) {
  for (uint64_t n = 0; n < maxFrames; ++n) {
    // Tested before the quit request, so a condition met in the very frame that quits still counts
    // as reached.
    if (done()) return true;
    if (engine_.quitRequested()) return false;
    run(1);
  }
  return done();
}

Percentiles percentiles(std::vector<float> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  auto at = [&](double q) {
    // Nearest rank: with 5 values, 0.5 picks index 2 and 0.99 picks floor(3.96 + 0.5) = 4.
    const size_t i =
        std::min(values.size() - 1, size_t(std::floor(q * double(values.size() - 1) + 0.5)));
    return double(values[i]);
  };
  return {at(0.5), at(0.99)};
}

}  // namespace engine
