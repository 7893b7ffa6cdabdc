/*
 * Builds a primitive mesh from the shape, size and color fields when the component is created, and
 * puts it on a MeshRenderer of the same object.
 */
#include "game/world/shape_model.h"

#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace petshop {

void ShapeModel::onCreate() {
  std::shared_ptr<engine::Mesh> mesh;
  switch (shape) {
    case Shape::Box:
      mesh = engine::Mesh::box(size);
      break;
    case Shape::Sphere:
      // The size holds full extents, so a size.x of 2 gives radius 1; y and z are ignored here.
      mesh = engine::Mesh::sphere(size.x * 0.5f);
      break;
    case Shape::Cylinder:
      mesh = engine::Mesh::cylinder(size.x * 0.5f, size.y);
      break;
    case Shape::Capsule:
      mesh = engine::Mesh::capsule(size.x * 0.5f, size.y);
      break;
    case Shape::Plane:
      mesh = engine::Mesh::plane({size.x, size.z});
      break;
  }
  // An existing renderer is reused, and its mesh and material list are replaced.
  auto* r = object().getComponent<engine::MeshRenderer>();
  if (!r) r = object().addComponent<engine::MeshRenderer>();
  r->mesh = mesh;
  r->materials = {std::make_shared<engine::Material>(color)};
}

}  // namespace petshop
