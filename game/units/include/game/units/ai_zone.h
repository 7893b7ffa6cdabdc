#pragma once
// A fixed set of walkable points, generated once at start inside the box collider on the same
// object: a hexagonal grid filling the box, or a row of points along the inside of its walls.

#include <cstdint>
#include <vector>

#include "engine/core.h"

namespace engine {
class BoxCollider;
struct Bounds;
}  // namespace engine

namespace petshop {

enum class GridType : int32_t { Hex = 0, Border = 1 };

class AIZone : public engine::Component {
 public:
  float gridSize = 1;  // world units: hex size (centre to corner), or the border inset
  GridType gridType = GridType::Hex;
  engine::Ref<engine::BoxCollider> bc;  // looked up at start

  const std::vector<engine::Vec3>& Points() const { return points_; }

  // Builds the points from the collider (called by the first frame; public for tools).
  void Build();

  // The grids themselves, for a box given by its world centre and half-size.
  static std::vector<engine::Vec3> HexGrid(const engine::Vec3& origin,
                                           const engine::Vec3& boxCenter,
                                           const engine::Vec3& boxExtents, float gridSize);
  static std::vector<engine::Vec3> BorderGrid(const engine::Vec3& boxCenter,
                                              const engine::Vec3& boxExtents, float gridSize);

  void start() override { Build(); }
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "AIZone"; }

 private:
  std::vector<engine::Vec3> points_;
};

}  // namespace petshop
