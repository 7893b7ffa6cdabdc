/*
 * Measures unscaled time since the last change of active scene: each engine's service moves its
 * mark on that event, and the static query subtracts the mark from the present time.
 */
#include "quarn/shell/active_scene_clock.h"

namespace Quarn {

ActiveSceneClock::ActiveSceneClock(engine::Engine& engine)
    : engine_(engine), activeSince_(engine.time().unscaledTime) {
  // The key (this, 1) identifies the listener, and the destructor removes the same stored action.
  listener_ = engine::Action<void(engine::Scene*, engine::Scene*)>::keyed(
      this, 1,
      [this](engine::Scene*, engine::Scene*) { activeSince_ = engine_.time().unscaledTime; });
  engine_.onActiveSceneChanged.add(listener_);
}

ActiveSceneClock::~ActiveSceneClock() {
  engine_.onActiveSceneChanged.remove(listener_);
}

void ActiveSceneClock::Install() {
  engine::Engine::serviceOnEveryEngine<ActiveSceneClock>();
}

double ActiveSceneClock::SecondsInActiveScene() {
  engine::Engine* eng = engine::Engine::current();
  if (!eng) return 0;
  const ActiveSceneClock& clock = eng->service<ActiveSceneClock>();
  return eng->time().unscaledTime - clock.activeSince_;
}

}  // namespace Quarn
