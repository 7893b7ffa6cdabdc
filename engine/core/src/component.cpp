#include "engine/core/component.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "guarded.h"

namespace engine {

Component::~Component() {
  if (!routines_.empty()) RoutineScheduler::stopAllStates(routines_);
  if (listIndex_[0] != kNoIndex)
    if (Engine* e = Engine::current()) e->unregisterComponent(this);
}

Transform& Component::transform() const {
  return object_->transform();
}
const std::string& Component::name() const {
  return object_->name();
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  refreshRunnable();
}

void Component::refreshRunnable() {
  const bool now = awake_ && enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
  if (now == runnable_) return;
  runnable_ = now;
  if (now) {
    detail::guarded(this, "onEnable", [this] { onEnable(); });
    if (!started_ && !inStartQueue_ && runnable_) Engine::get().queueStart(this);
  } else {
    detail::guarded(this, "onDisable", [this] { onDisable(); });
  }
}

RoutineHandle Component::startRoutine(Routine routine, const char* name) {
  if (!object_ || !object_->activeInHierarchy() || destroyed_) {
    Log::error(std::string("cannot start routine '") + name + "' on '" +
               (object_ ? object_->name() : std::string("?")) + "': the object is inactive");
    return {};
  }
  return Engine::get().routines().start(this, std::move(routine), name);
}

void Component::stopAllRoutines() {
  RoutineScheduler::stopAllStates(routines_);
}

}  // namespace engine
