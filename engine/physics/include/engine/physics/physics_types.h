#pragma once
// Field tables of the physics components, so that scene and template files can carry them.

namespace engine {

// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider (its triangles come
// from code) and CharacterController; call once at start-up, before the first load.
void registerPhysicsTypes();

}  // namespace engine
