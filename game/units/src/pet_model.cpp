/*
 * Builds a pet's visible body when its component is created. Each entry of parts becomes a child
 * object with its own material, while parts of the same shape share one mesh from a cache that
 * lives as long as the program. The first part's renderer is then offered to the owning Pet.
 */
#include "game/units/pet_model.h"

#include <map>
#include <memory>

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/pet.h"

namespace petshop {

namespace {

// Unit-sized shapes, shared by every pet.
std::shared_ptr<engine::Mesh> shapeMesh(const std::string& shape) {
  static std::map<std::string, std::shared_ptr<engine::Mesh>> meshes;
  // Indexing inserts an empty pointer for a new name, and the reference lets the branches below
  // fill that slot in place.
  auto& m = meshes[shape];
  if (m) return m;
  if (shape == "box")
    m = engine::Mesh::box({1, 1, 1});
  else if (shape == "cylinder")
    m = engine::Mesh::cylinder(0.5f, 1, 16);
  else if (shape == "capsule")
    m = engine::Mesh::capsule(0.5f, 2, 16, 6);
  else
    m = engine::Mesh::sphere(0.5f, 20, 12);
  return m;
}

}  // namespace

void PetModel::onCreate() {
  if (!object().children().empty()) return;  // a copy that already carries its parts
  engine::MeshRenderer* body = nullptr;
  for (size_t i = 0; i < parts.size(); ++i) {
    const ModelPart& p = parts[i];
    if (p.shape != "sphere" && p.shape != "box" && p.shape != "cylinder" && p.shape != "capsule")
      engine::Log::warning("PetModel on '" + object().name() + "': part " + std::to_string(i) +
                           " has unknown shape '" + p.shape + "'; drawn as a sphere");
    engine::SceneObject* o =
        engine::Engine::get().createObject("Part" + std::to_string(i), &object());
    o->transform().setLocalPosition(p.position);
    o->transform().setLocalEulerAngles(p.rotation);
    o->transform().setLocalScale(p.scale);
    auto* r = o->addComponent<engine::MeshRenderer>(shapeMesh(p.shape),
                                                    std::make_shared<engine::Material>(p.color));
    if (!body) body = r;
  }
  if (!body) return;
  // A main renderer the pet already has is kept; only an empty one is filled, so the order of
  // parts matters.
  if (Pet* pet = object().getComponentInParent<Pet>(); pet && !pet->mainRenderer)
    pet->mainRenderer = body;
}

}  // namespace petshop
