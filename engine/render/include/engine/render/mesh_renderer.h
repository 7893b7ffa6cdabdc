#pragma once
// Draws a mesh at its object's transform: sub-mesh i with material i (the last material is
// reused when there are fewer materials than sub-meshes).

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material)
      : mesh(std::move(mesh)), materials{std::move(material)} {}
  MeshRenderer(const MeshRenderer& other) = default;
  ~MeshRenderer() override;

  std::shared_ptr<Mesh> mesh;
  std::vector<std::shared_ptr<Material>> materials;

  // The first material (null when there is none).
  Material* material() const { return materials.empty() ? nullptr : materials.front().get(); }
  void setMaterial(std::shared_ptr<Material> m);
  // The material drawn for sub-mesh i.
  Material* materialFor(size_t subMesh) const;
  // Material i made this renderer's own first (copied when anything else shares it), so that
  // changing it, a colour fade for instance, leaves other objects alone. Null when absent.
  Material* ownMaterial(size_t i = 0);

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "MeshRenderer"; }

  // Enabled renderers on active objects, in the order they were enabled.
  static const std::vector<MeshRenderer*>& all();
};

}  // namespace engine
