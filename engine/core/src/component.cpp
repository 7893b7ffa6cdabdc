/*
 * Turns the facts that decide whether a component may run (awake, enabled, not destroyed, owner
 * active) into one flag, runnable_. refreshRunnable recomputes it, calls onEnable or onDisable on
 * a change and queues the first start. Routines are started through the engine's scheduler, which
 * gets this component as their host.
 */
#include "engine/core/component.h"

#include <string>
#include <vector>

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
  // Stored before the callback, so a setEnabled call made inside it compares against the new
  // state.
  runnable_ = now;
  if (now) {
    detail::guarded(this, "onEnable", [this] { onEnable(); });
    // onEnable may have switched the component off again, hence the second look at runnable_.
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

// ---- type ids ---------------------------------------------------------------------------

namespace detail {

uint32_t newComponentTypeId() {
  static uint32_t next = 0;
  return ++next;  // 0 stays "not a known type"
}

// From an empty table, concrete 3 and target 5 make four rows, with six entries in row 3. The
// reference holds until that row grows.
TypeMatch& typeMatch(uint32_t concrete, uint32_t target) {
  // Rows by concrete type, columns by the type asked for; both ids are small.
  static std::vector<std::vector<TypeMatch>> table;
  if (concrete >= table.size()) table.resize(concrete + 1);
  std::vector<TypeMatch>& row = table[concrete];
  if (target >= row.size()) row.resize(target + 1);
  return row[target];
}

}  // namespace detail

}  // namespace engine
