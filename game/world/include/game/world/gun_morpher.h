#pragma once
// Makes the hero's gun pulse: a bulge travels along a path through the gun's meshes.

#include <vector>

#include "engine/core.h"

namespace engine {
class MeshRenderer;
}

namespace petshop {

class GunMorpher : public engine::Component {
 public:
  float time = 1;     // seconds per bulge run, > 0
  float size = 0.2f;  // bulge radius, mesh units
  engine::Vec3 from{0, 0.15f, 1};
  engine::Vec3 to{0, 0.15f, 0};
  std::vector<engine::Ref<engine::MeshRenderer>> filters;  // the meshes to deform; empty: all below
  std::vector<std::vector<engine::Vec3>> originals;        // their vertices on the first frame

  // One bulge run while gathering (from -> to) / firing (to -> from); the caller hosts it.
  engine::Routine MorphGather();
  engine::Routine MorphFire();
  // Puts the first-frame vertices back.
  void Reset();

  void start() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "GunMorpher"; }

 private:
  engine::Routine MorphCrt(engine::Vec3 a, engine::Vec3 b);
};

}  // namespace petshop
