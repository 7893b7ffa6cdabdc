#pragma once
// What a test hears: steps the engine frame by frame and notes which frames the loopback mix
// left silent. Mix a fixture in with `class MyTest : public LoopbackEar<EngineTest>` after
// opening the loopback output.

#include <functional>

#include "engine/audio/audio_system.h"

namespace engine::testing {

struct Listened {
  double firstHeardAt = -1;  // seconds from the start of the listening; -1: nothing heard
  double heardSeconds = 0;   // seconds of frames that were not silent
};

template <class Fixture>
class LoopbackEar : public Fixture {
 protected:
  // Steps `seconds`; `eachFrame` runs after every frame.
  Listened Listen(double seconds, const std::function<void()>& eachFrame = {}) {
    Listened out;
    const double dt = double(this->dt());
    double t = 0;
    for (; t < seconds - 1e-9; t += dt) {
      this->step();
      if (eachFrame) eachFrame();
      if (AudioSystem::get().lastPeak() <= 0) continue;
      if (out.firstHeardAt < 0) out.firstHeardAt = t;
      out.heardSeconds += dt;
    }
    return out;
  }
  double Heard(double seconds) { return Listen(seconds).heardSeconds; }
};

}  // namespace engine::testing
