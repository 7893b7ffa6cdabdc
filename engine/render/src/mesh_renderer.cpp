/*
 * Enlists enabled renderers in a shared registry and resolves the material for each sub-mesh.
 */
#include "engine/render/mesh_renderer.h"

#include "registry.h"

namespace engine {

MeshRenderer::~MeshRenderer() {
  detail::delist(this);
}
void MeshRenderer::onEnable() {
  detail::enlist(this);
}
void MeshRenderer::onDisable() {
  detail::delist(this);
}
const std::vector<MeshRenderer*>& MeshRenderer::all() {
  return detail::registry<MeshRenderer>();
}

void MeshRenderer::setMaterial(std::shared_ptr<Material> m) {
  if (materials.empty())
    materials.push_back(std::move(m));
  else
    materials.front() = std::move(m);
}

Material* MeshRenderer::materialFor(size_t subMesh) const {
  if (materials.empty()) return nullptr;
  // Sub-meshes beyond the list use the last material: with two materials, sub-mesh 5 gets index 1.
  return materials[std::min(subMesh, materials.size() - 1)].get();
}

Material* MeshRenderer::ownMaterial(size_t i) {
  if (i >= materials.size() || !materials[i]) return nullptr;
  // Copies a material that others also hold, so changes through the result stay with this
  // renderer.
  if (materials[i].use_count() > 1) materials[i] = std::make_shared<Material>(*materials[i]);
  return materials[i].get();
}

}  // namespace engine
