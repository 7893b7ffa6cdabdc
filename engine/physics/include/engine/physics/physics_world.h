#pragma once
// The collision world of one engine: every enabled collider, kept in step with its object's
// transform, queries against it, and trigger contacts.
//
// Trigger contacts are found in each fixed step and delivered after all of them are known:
// enter on the first step two colliders touch (one of them a trigger), stay on every later
// step they still touch, exit on the first step they no longer do. Disabling or destroying
// either side ends its contacts at once with one exit to the components still there.
//
// Contacts cost what they find. A pair is looked at only when one side is a trigger, one of
// the two objects has a component with trigger callbacks (nobody else would hear it), the
// objects differ and their layers collide (setLayerCollision); the pairs are kept from step
// to step, and only those whose bodies moved are tested again. Changing a collider's size,
// its object's scale, layer or components, or the trigger flag keeps its contacts: nothing
// enters or exits that did not.
//
// Queries see the transforms and colliders as they are now.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/types.h"
#include "engine/physics/collider.h"

namespace engine {

enum class QueryTriggers : uint8_t { Collide, Ignore };

struct RayHit {
  Vec3 point{0, 0, 0};
  Vec3 normal{0, 0, 0};
  float distance = 0;
  Collider* collider = nullptr;
};

struct SweepHit {
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};  // a point of contact on the collider
  float distance = 0;   // along the sweep to that point; 0 when touching at the start
};

class PhysicsWorld final : public System {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The world of the current engine, made on first use.
  static PhysicsWorld& get();

  // ---- queries (always against the transforms as they are now) ----
  // The first collider of the masked layers along the ray.
  std::optional<RayHit> raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                                uint32_t layerMask = kAllLayers,
                                QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider a sphere touches while it moves from `origin` along `direction` for
  // `maxDistance` (including those it touches at the start), nearest first. A very long
  // sweep is cut where it leaves the space that holds colliders.
  std::vector<SweepHit> sphereCastAll(const Vec3& origin, float radius, const Vec3& direction,
                                      float maxDistance, uint32_t layerMask = kAllLayers,
                                      QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius,
                                       uint32_t layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::Collide);
  std::vector<Collider*> overlapBox(const Vec3& center, const Vec3& halfExtents,
                                    const Quat& rotation = Quat(1, 0, 0, 0),
                                    uint32_t layerMask = kAllLayers,
                                    QueryTriggers triggers = QueryTriggers::Collide);

  // ---- layers ----
  // Whether trigger contacts are found between colliders of layers a and b (either way
  // round); every pair of layers collides until told otherwise. Layers are 0..31.
  void setLayerCollision(int a, int b, bool collide);
  bool layersCollide(int a, int b) const;

  // Every enabled collider (in registration order).
  std::vector<Collider*> colliders() const;
  size_t colliderCount() const;
  // Pairs in contact after the last fixed step (of those looked at, see above).
  size_t contactCount() const;

  // ---- used by the collider components and the character controller ----
  void add(Collider& collider);
  void remove(Collider& collider);
  // Brings every collider up to date with its transform and settings.
  void sync();
  // Sweeps a capsule (two sphere centres, radius) by `motion` against solid colliders of
  // the mask, skipping `self`; the nearest hit, if any.
  struct CastHit {
    float fraction = 1;  // of the motion
    Vec3 normal{0, 0, 0};
    Vec3 point{0, 0, 0};
    Collider* collider = nullptr;
  };
  std::optional<CastHit> castCapsule(const Vec3& a, const Vec3& b, float radius, const Vec3& motion,
                                     uint32_t layerMask, const Collider* self);
  // Pushes a capsule out of the solid colliders it overlaps; returns the correction.
  Vec3 depenetrateCapsule(const Vec3& a, const Vec3& b, float radius, uint32_t layerMask,
                          const Collider* self);

  // ---- System ----
  int order() const override { return -100; }
  void fixedStep(float fixedDelta) override;
  void afterUpdate() override;  // debug drawing

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine& engine_;
};

}  // namespace engine
