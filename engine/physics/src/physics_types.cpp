/*
 * Registers the collider components and the character controller with the data registry, each
 * under a string name with the fields it exposes. Fields kept in a base class are named through
 * that class, so the shapes share Collider's center. The strings stand apart from the member
 * pointers: renaming a member in C++ leaves its registered name as it was.
 */
#include "engine/physics/physics_types.h"

#include "engine/data/registry.h"
#include "engine/physics.h"

namespace engine {

void registerPhysicsTypes() {
  registerComponent<BoxCollider>("BoxCollider", [](auto& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("size", &BoxCollider::size);
  });
  registerComponent<SphereCollider>("SphereCollider", [](auto& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("radius", &SphereCollider::radius);
  });
  registerComponent<CapsuleCollider>("CapsuleCollider", [](auto& t) {
    t.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
  });
  registerComponent<MeshCollider>("MeshCollider", [](auto& t) {
    t.field("isTrigger", &Collider::isTrigger).field("center", &Collider::center);
  });
  // The capsule's radius and height come from CapsuleCollider. slopeLimit is in degrees and slide
  // clamps it to 0..90.
  registerComponent<CharacterController>("CharacterController", [](auto& t) {
    t.field("center", &Collider::center)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("skinWidth", &CharacterController::skinWidth)
        .field("slopeLimit", &CharacterController::slopeLimit)
        .field("minMoveDistance", &CharacterController::minMoveDistance)
        .field("collisionMask", &CharacterController::collisionMask);
  });
}

}  // namespace engine
