#pragma once
// A simple model made of one of the engine's shapes, in one colour, so that levels and
// templates can give objects a look without mesh files.

#include "engine/core.h"

namespace petshop {

class ShapeModel : public engine::Component {
 public:
  enum class Shape : int32_t { Box, Sphere, Cylinder, Capsule, Plane };

  Shape shape = Shape::Box;
  engine::Vec3 size{1, 1, 1};  // box: edges; sphere: x = diameter; cylinder/capsule: x = diameter,
                               // y = height; plane: x, z
  engine::Color color = engine::Color::white();

  // Adds the renderer (once) with a fresh mesh and material.
  void onCreate() override;
  const char* typeName() const override { return "ShapeModel"; }
};

}  // namespace petshop
