#pragma once
// Outline data placed in the level by its authors (zone shapes); nothing runs at play time.

#include <memory>
#include <vector>

#include "engine/core.h"

namespace engine {
class Material;
}  // namespace engine

namespace petshop {

class Polygon3D : public engine::Component {
 public:
  std::vector<engine::Vec3> points{{1, 0, 1}, {-1, 0, 1}, {-1, 0, -1}, {1, 0, -1}};
  bool IsLoop = false;
  const char* typeName() const override { return "Polygon3D"; }
};

class Polygon3DHelper : public engine::Component {
 public:
  float boxHeight = 2;
  float lineWidth = 1;
  std::shared_ptr<engine::Material> lineMaterial;
  const char* typeName() const override { return "Polygon3DHelper"; }
};

}  // namespace petshop
