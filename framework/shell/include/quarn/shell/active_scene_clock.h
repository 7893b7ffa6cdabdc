#pragma once
// How long the active scene has been the active one, in unscaled seconds: the testers'
// overlay shows it, whenever the overlay itself was switched on.
//
//   ActiveSceneClock::Install();                       // once, before the first scene loads
//   int s = int(ActiveSceneClock::SecondsInActiveScene());
//
// The clock lives on each engine made after Install (and on the current one). It starts
// counting for the scene that is active when it is made, so install it early.

#include "engine/core/action.h"
#include "engine/core/engine.h"

namespace Quarn {

class ActiveSceneClock {
 public:
  explicit ActiveSceneClock(engine::Engine& engine);  // made by Install, one per engine
  ~ActiveSceneClock();
  ActiveSceneClock(const ActiveSceneClock&) = delete;
  ActiveSceneClock& operator=(const ActiveSceneClock&) = delete;

  // Gives the current engine and every later one its clock. Idempotent.
  static void Install();
  // Unscaled seconds since the active scene became active; 0 without an engine. An engine
  // made before Install counts from the moment its clock was made.
  static double SecondsInActiveScene();

 private:
  engine::Engine& engine_;
  engine::Action<void(engine::Scene*, engine::Scene*)> listener_;
  double activeSince_ = 0;  // unscaled seconds
};

}  // namespace Quarn
