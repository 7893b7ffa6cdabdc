/*
 * Ties an agent component to the crowd: enabling adds it, disabling removes it, and the calls
 * between pass on its wishes or read the crowd's record back. The destination is stored here apart
 * from targetSent_, which tells whether the crowd has it, so a stopped agent can be sent on its
 * way again. A negative index_ means there is no crowd record to touch.
 */
#include "engine/nav/nav_agent.h"

#include <DetourCommon.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "nav_impl.h"

namespace engine {

namespace {
NavSystem::Impl* systemOf() {
  Engine* e = Engine::current();
  auto* nav = e ? e->findService<NavSystem>() : nullptr;
  return nav ? &nav->impl() : nullptr;
}
}  // namespace

// Copies settings only. The crowd index, destination and stop state are not taken over, since two
// components with one index would steer the same crowd agent.
NavAgent::NavAgent(const NavAgent& o)
    : Component(o),
      speed(o.speed),
      acceleration(o.acceleration),
      angularSpeed(o.angularSpeed),
      stoppingDistance(o.stoppingDistance),
      radius(o.radius),
      height(o.height),
      avoidancePriority(o.avoidancePriority),
      updatePosition(o.updatePosition),
      updateRotation(o.updateRotation) {}

void NavAgent::onEnable() {
  NavSystem::get().impl().addAgent(*this);
}

void NavAgent::onDisable() {
  if (auto* m = systemOf()) m->removeAgent(*this);
}

// Also ends a stop. The destination stays stored when this returns false.
bool NavAgent::setDestination(const Vec3& target) {
  destination_ = target;
  hasDestination_ = true;
  stopped_ = false;
  auto* m = systemOf();
  return m && m->sendTarget(*this);
}

void NavAgent::resetPath() {
  hasDestination_ = false;
  targetSent_ = false;
  if (auto* m = systemOf(); m && index_ >= 0) m->crowd->resetMoveTarget(index_);
}

void NavAgent::setStopped(bool stopped) {
  if (stopped_ == stopped) return;
  stopped_ = stopped;
  auto* m = systemOf();
  if (!m || index_ < 0) return;
  if (stopped) {
    // Stand still at once; the destination stays for when the agent goes on.
    m->crowd->resetMoveTarget(index_);
    // The crowd step changes vel by at most acceleration * dt, so at speed 4 and acceleration 8
    // the agent would otherwise coast for half a second.
    dtCrowdAgent* ag = m->crowd->getEditableAgent(index_);
    dtVset(ag->vel, 0, 0, 0);
    targetSent_ = false;
  } else {
    m->sendTarget(*this);
  }
}

bool NavAgent::warp(const Vec3& position) {
  auto* m = systemOf();
  if (!m || index_ < 0) return false;
  // Cleared before placing, so a failed warp loses the destination too.
  hasDestination_ = false;
  targetSent_ = false;
  if (!m->place(index_, m->toNav(position))) return false;
  transform().setPosition(m->toWorld(m->crowd->getAgent(index_)->npos));
  return true;
}

bool NavAgent::isOnNavMesh() const {
  auto* m = systemOf();
  return m && index_ >= 0 && m->crowd->getAgent(index_)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavAgent::pathPending() const {
  auto* m = systemOf();
  // A destination the crowd does not have yet counts as pending, unless the agent is stopped.
  if (!m || index_ < 0 || !targetSent_) return hasDestination_ && !stopped_;
  const unsigned char s = m->crowd->getAgent(index_)->targetState;
  return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::hasPath() const {
  auto* m = systemOf();
  return m && index_ >= 0 && targetSent_ &&
         m->crowd->getAgent(index_)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

// Zero without a destination, infinity while no path is valid, as after a failed search. For a
// partial path it measures to the path's end, not to the destination.
float NavAgent::remainingDistance() const {
  if (!hasDestination_) return 0;
  auto* m = systemOf();
  if (!m || index_ < 0 || !hasPath()) return std::numeric_limits<float>::infinity();
  const dtCrowdAgent* ag = m->crowd->getAgent(index_);
  // The corners the crowd keeps reach the end of short paths; longer ones are walked out.
  if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
    // From (0,0,0) over corners (3,0,4) and (3,0,10) this gives 5 + 6 = 11.
    float d = 0;
    const float* prev = ag->npos;
    for (int i = 0; i < ag->ncorners; ++i) {
      d += dtVdist(prev, &ag->cornerVerts[i * 3]);
      prev = &ag->cornerVerts[i * 3];
    }
    return d;
  }
  constexpr int kMax = 256;
  float pts[kMax * 3];
  int n = 0;
  m->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                             ag->corridor.getPathCount(), pts, nullptr, nullptr, &n, kMax);
  float d = 0;
  for (int i = 1; i < n; ++i) d += dtVdist(&pts[(i - 1) * 3], &pts[i * 3]);
  return n > 0 ? d : std::numeric_limits<float>::infinity();
}

Vec3 NavAgent::velocity() const {
  auto* m = systemOf();
  if (!m || index_ < 0) return Vec3(0);
  const float* v = m->crowd->getAgent(index_)->vel;
  // A velocity is only turned into the world; adding the origin, as toWorld() does, would falsify
  // it.
  return m->rotation * Vec3(v[0], v[1], v[2]);
}

Vec3 NavAgent::position() const {
  auto* m = systemOf();
  if (!m || index_ < 0) return transform().position();
  return m->toWorld(m->crowd->getAgent(index_)->npos);
}

}  // namespace engine
