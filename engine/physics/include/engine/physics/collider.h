#pragma once
// Colliders: the shapes of a scene object in the collision world. The layer is the owning
// object's layer; a trigger reports contacts instead of blocking movement and queries that
// ignore triggers. A collider takes part while it is enabled on an active object.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"
#include "engine/physics/bounds.h"

namespace engine {

class PhysicsWorld;

class Collider : public Component {
 public:
  enum class Shape : uint8_t { Box, Sphere, Capsule, Mesh };

  bool isTrigger = false;
  Vec3 center{0, 0, 0};  // offset of the shape in the object's local (scaled) space

  Shape shape() const { return shape_; }
  int layer() const;
  // World-space box around the shape (valid whether enabled or not).
  virtual Bounds bounds() const = 0;
  // World-space triangles of the shape (appended), for the navigation mesh build.
  virtual void appendTriangles(std::vector<Vec3>& vertices,
                               std::vector<uint32_t>& indices) const = 0;
  // Outline for debug drawing.
  virtual void drawDebug(Color color) const = 0;

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "Collider"; }

 protected:
  explicit Collider(Shape shape) : shape_(shape) {}
  // A copy (instantiate) carries the settings, not the registration.
  Collider(const Collider& other)
      : Component(other), isTrigger(other.isTrigger), center(other.center), shape_(other.shape_) {}
  // Centre of the shape in world space and the object's world scale.
  Vec3 worldCenter() const;

 private:
  friend class PhysicsWorld;
  Shape shape_;
  void* body_ = nullptr;  // the world's record while registered
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  Vec3 size{1, 1, 1};  // full size in local space

  Bounds bounds() const override;
  void appendTriangles(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) const override;
  void drawDebug(Color color) const override;
  // The eight corners in world space.
  void corners(Vec3 out[8]) const;
  const char* typeName() const override { return "BoxCollider"; }
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  float radius = 0.5f;  // local units; scaled by the largest axis of the object's scale

  float worldRadius() const;
  Bounds bounds() const override;
  void appendTriangles(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) const override;
  void drawDebug(Color color) const override;
  const char* typeName() const override { return "SphereCollider"; }
};

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  float radius = 0.5f;
  float height = 2.0f;  // full height including both caps, >= 2 * radius
  int direction = 1;    // axis of the capsule: 0 = x, 1 = y, 2 = z

  // Centres of the two cap spheres in world space, and the world radius.
  void segment(Vec3& a, Vec3& b, float& worldRadius) const;
  Bounds bounds() const override;
  void appendTriangles(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) const override;
  void drawDebug(Color color) const override;
  const char* typeName() const override { return "CapsuleCollider"; }
};

// Triangles in the object's local space, shared between colliders that use the same mesh.
struct TriangleMesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Shape::Mesh) {}
  std::shared_ptr<const TriangleMesh> mesh;

  Bounds bounds() const override;
  void appendTriangles(std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) const override;
  void drawDebug(Color color) const override;
  const char* typeName() const override { return "MeshCollider"; }
};

}  // namespace engine
