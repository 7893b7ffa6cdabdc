/*
 * Turns a loaded model into renderers when the component is created. With a node name set, that
 * node's mesh goes onto the component's own object; otherwise the whole node tree is rebuilt below
 * it. One renderer is then offered to a Pet found through the parent lookup.
 */
#include "game/units/model_view.h"

#include <set>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "game/units/pet.h"

namespace petshop {

namespace {

// Each renderer gets materials of its own, so recolouring one leaves the loaded model and its
// other instances unchanged.
std::vector<std::shared_ptr<engine::Material>> ownCopies(
    const std::vector<std::shared_ptr<const engine::Material>>& materials) {
  std::vector<std::shared_ptr<engine::Material>> out;
  out.reserve(materials.size());
  for (const auto& m : materials) out.push_back(std::make_shared<engine::Material>(*m));
  return out;
}

}  // namespace

void ModelView::onCreate() {
  if (built_) return;
  // Set before loading, so a model that fails is not tried again by this component.
  built_ = true;
  std::string why;
  auto m = engine::loadModel(model, &why);
  if (!m) {
    static std::set<std::string> told;  // one line per broken model, not one per pet
    if (told.insert(model).second)
      engine::Log::warning("ModelView on '" + object().name() + "': " + why);
    return;
  }
  engine::MeshRenderer* main = nullptr;
  if (!node.empty()) {
    const engine::ModelNode* n = m->find(node);
    if (!n || !n->mesh) {
      engine::Log::warning("ModelView on '" + object().name() + "': " + model + " has no part '" +
                           node + "' with a mesh");
      return;
    }
    main = object().addComponent<engine::MeshRenderer>();
    main->mesh = n->mesh;
    main->materials = ownCopies(n->materials);
  } else {
    std::vector<engine::SceneObject*> made;
    made.reserve(m->nodes.size());
    engine::MeshRenderer* first = nullptr;
    for (const engine::ModelNode& n : m->nodes) {
      // The made list runs parallel to the model's nodes, so a parent has to come before its
      // children. A negative index hangs the node on the component's object.
      engine::SceneObject* parent = n.parent >= 0 ? made[size_t(n.parent)] : &object();
      engine::SceneObject* o = engine::Engine::get().createObject(n.name, parent);
      o->transform().setLocalPosition(n.position);
      o->transform().setLocalRotation(n.rotation);
      o->transform().setLocalScale(n.scale);
      made.push_back(o);
      if (!n.mesh) continue;
      auto* r = o->addComponent<engine::MeshRenderer>();
      r->mesh = n.mesh;
      r->materials = ownCopies(n.materials);
      if (!first) first = r;
      // The first Body node with a mesh wins wherever it stands in the list; without one, the
      // first mesh of any name is taken.
      if (n.name == "Body" && !main) main = r;
    }
    if (!main) main = first;
  }
  if (!main) return;
  if (Pet* pet = object().getComponentInParent<Pet>(); pet && !pet->mainRenderer)
    pet->mainRenderer = main;
}

std::string CheckModelFile(std::span<const uint8_t> bytes) {
  std::string why;
  auto m = engine::readModel(bytes, why);
  if (!m) return why;
  for (const engine::ModelNode& n : m->nodes)
    if (n.mesh) return "";
  // Parsing alone is not enough: a model without a single mesh would load and show nothing.
  return "the model has no mesh to show";
}

}  // namespace petshop
