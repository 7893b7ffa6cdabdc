/*
 * Banks each frame's scaled time and pays it out in fixed steps; nextFixedStep must be called
 * until it returns false, which puts the frame's own time and delta back.
 */
#include "engine/core/time.h"

#include <algorithm>

namespace engine {

void FrameClock::beginFrame(Time& t, float unscaledDelta) {
  unscaledDelta = std::max(0.0f, unscaledDelta);
  ++t.frameCount;
  t.unscaledDeltaTime = unscaledDelta;
  t.unscaledTime += unscaledDelta;
  t.realtimeSinceStartup += unscaledDelta;
  t.deltaTime = std::min(unscaledDelta, t.maximumDeltaTime) * std::max(0.0f, t.timeScale);
  t.time += t.deltaTime;
  accumulator_ += t.deltaTime;
  frameTime_ = t.time;
  frameDelta_ = t.deltaTime;
}

bool FrameClock::nextFixedStep(Time& t) {
  // The 1e-6 slack lets a step run when rounding leaves the accumulator a hair short.
  if (t.fixedDeltaTime > 0 && accumulator_ >= t.fixedDeltaTime - 1e-6) {
    accumulator_ -= t.fixedDeltaTime;
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    t.time = t.fixedTime;
    t.deltaTime = t.fixedDeltaTime;
    return true;
  }
  t.inFixedStep = false;
  t.time = frameTime_;
  t.deltaTime = frameDelta_;
  return false;
}

}  // namespace engine
