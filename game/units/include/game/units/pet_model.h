#pragma once
// A pet's look, built from a few simple shapes: each part is a child object with a mesh and
// a coloured material. The first part is the body (the pet's main renderer).

#include <string>
#include <vector>

#include "engine/core.h"

namespace petshop {

struct ModelPart {
  std::string shape = "sphere";  // "sphere", "box", "cylinder" or "capsule" (unit size)
  engine::Vec3 position{0, 0, 0};
  engine::Vec3 rotation{0, 0, 0};  // Euler degrees
  engine::Vec3 scale{1, 1, 1};
  engine::Color color = engine::Color::white();
};

class PetModel : public engine::Component {
 public:
  std::vector<ModelPart> parts;

  // Builds the parts (once); the first renderer becomes a sibling Pet's main renderer.
  void onCreate() override;
  const char* typeName() const override { return "PetModel"; }
};

}  // namespace petshop
