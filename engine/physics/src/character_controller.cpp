#include "engine/physics/character_controller.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {
constexpr int kMaxSlides = 4;
}

// One collide-and-slide pass: sweep, stop a skin short of the hit, keep the part of the
// motion that runs along the surface, and sweep again with that.
Vec3 CharacterController::slide(const Vec3& motion, bool vertical) {
  PhysicsWorld& world = PhysicsWorld::get();
  Vec3 remaining = motion;
  Vec3 moved(0);
  const float minGroundY = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
  for (int i = 0; i < kMaxSlides; ++i) {
    const float len = glm::length(remaining);
    if (len < 1e-6f) break;
    Vec3 a, b;
    float r;
    segment(a, b, r);
    // Sideways sweeps run a skin higher, so that the ground we stand on is not in the way.
    const Vec3 lift = vertical ? Vec3(0) : kUp * skinWidth;
    a += moved + lift;
    b += moved + lift;
    // Downward and upward sweeps use a capsule a skin thinner (and as tall), so that a wall
    // we slid along a moment ago does not count as being in the way.
    if (vertical) {
      const float thin = std::min(skinWidth * 0.5f, r * 0.5f);
      a -= kUp * thin;
      b += kUp * thin;
      r -= thin;
    }
    auto hit = world.castCapsule(a, b, r, remaining, collisionMask, this);
    if (!hit) {
      moved += remaining;
      break;
    }
    // Stop `skinWidth` before the surface, measured along the motion.
    const float travel = std::max(0.0f, hit->fraction * len - skinWidth);
    moved += remaining * (travel / len);
    const Vec3 n = hit->normal;
    if (n.y >= minGroundY)
      flags_ |= kBelow;
    else if (n.y < -0.7f)
      flags_ |= kAbove;
    else
      flags_ |= kSides;
    if (vertical) break;
    // Walls are treated as upright so that walking into them never lifts the capsule.
    Vec3 wall = n;
    if (n.y < minGroundY) {
      wall.y = 0;
      const float wl = glm::length(wall);
      wall = wl > 1e-6f ? wall / wl : n;
    }
    remaining = remaining * (1.0f - travel / len);
    remaining -= wall * glm::dot(remaining, wall);
    if (glm::dot(remaining, motion) <= 0) break;  // never slide backwards
  }
  return moved;
}

uint8_t CharacterController::move(const Vec3& motion) {
  flags_ = kNone;
  if (!isActiveAndEnabled() || glm::length(motion) < minMoveDistance) return flags_;
  PhysicsWorld& world = PhysicsWorld::get();
  Transform& t = transform();
  const Vec3 start = t.position();

  // Get out of anything we were left inside (spawned in a wall, a wall moved onto us).
  {
    Vec3 a, b;
    float r;
    segment(a, b, r);
    const Vec3 push = world.depenetrateCapsule(a, b, r, collisionMask, this);
    if (glm::length(push) > 0) t.setPosition(t.position() + push);
  }

  const Vec3 horizontal(motion.x, 0, motion.z);
  const Vec3 vertical(0, motion.y, 0);
  Vec3 done = slide(horizontal, false);
  t.setPosition(t.position() + done);
  const Vec3 up = slide(vertical, true);
  t.setPosition(t.position() + up);
  done += up;

  grounded_ = (flags_ & kBelow) != 0;
  const float dt = Engine::current() ? Engine::current()->time().deltaTime : 0.0f;
  velocity_ = dt > 0 ? (t.position() - start) / dt : Vec3(0);
  return flags_;
}

}  // namespace engine
