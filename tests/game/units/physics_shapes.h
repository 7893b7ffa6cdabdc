#pragma once
// Colliders for test scenes, built in their own file: the physics and render headers are not
// included together.

#include "engine/core.h"

namespace petshop::testing {

void addSphereCollider(engine::SceneObject& o, float radius, bool trigger = false);
void addBoxCollider(engine::SceneObject& o, const engine::Vec3& size, bool trigger = false);

}  // namespace petshop::testing
