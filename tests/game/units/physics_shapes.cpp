/*
 * Adds a sphere or box collider component to the given scene object, then sets its dimensions and
 * trigger flag on the new component.
 */
#include "physics_shapes.h"

#include "engine/physics/collider.h"

namespace petshop::testing {

void addSphereCollider(engine::SceneObject& o, float radius, bool trigger) {
  auto* c = o.addComponent<engine::SphereCollider>();
  c->radius = radius;
  c->isTrigger = trigger;
}

void addBoxCollider(engine::SceneObject& o, const engine::Vec3& size, bool trigger) {
  auto* c = o.addComponent<engine::BoxCollider>();
  c->size = size;
  c->isTrigger = trigger;
}

}  // namespace petshop::testing
