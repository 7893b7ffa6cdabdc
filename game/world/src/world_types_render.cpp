// The components that need the render module's headers, kept apart from the physics ones
// (both modules name a type Bounds).

#include "engine/data/asset_check.h"
#include "engine/data/registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/model.h"
#include "engine/render/particles.h"
#include "game/units/model_view.h"
#include "game/world/clear_of_labels.h"
#include "game/world/display_figure.h"
#include "game/world/feel.h"
#include "game/world/gun_morpher.h"
#include "game/world/shape_model.h"
#include "world_types_internal.h"

namespace petshop {

// The level needs a camera, a light and effects in its scene file. Where the render module
// has not described them yet, the game does, with the fields the level uses.
static void registerRenderComponentsIfMissing() {
  // Each type is looked up on its own before it is described. If the render module has already
  // registered the camera but not the light, the camera keeps that description and only the light
  // is added. The test sees only what is registered by now, so the render module's own
  // registration has to come earlier.
  auto& reg = engine::TypeRegistry::instance();
  if (!reg.find(typeid(engine::Camera)))
    engine::registerComponent<engine::Camera>("Camera", [](auto& t) {
      // Under this fallback, data can set only the members listed; one that a scene needs later
      // has to be added here.
      t.field("fieldOfView", &engine::Camera::fieldOfView)
          .field("nearClip", &engine::Camera::nearClip)
          .field("farClip", &engine::Camera::farClip)
          .field("clearColor", &engine::Camera::clearColor)
          .field("depth", &engine::Camera::depth);
    });
  if (!reg.find(typeid(engine::DirectionalLight)))
    engine::registerComponent<engine::DirectionalLight>("DirectionalLight", [](auto& t) {
      t.field("color", &engine::DirectionalLight::color)
          .field("intensity", &engine::DirectionalLight::intensity)
          .field("ambient", &engine::DirectionalLight::ambient);
    });
  // PlayerController::pickupMoneyFX refers to this type, so it must be registered by one route or
  // the other before a scene can use it.
  if (!reg.find(typeid(engine::ParticleBurst)))
    engine::registerComponent<engine::ParticleBurst>("ParticleBurst", [](auto& t) {
      t.field("count", &engine::ParticleBurst::count)
          .field("speedMin", &engine::ParticleBurst::speedMin)
          .field("speedMax", &engine::ParticleBurst::speedMax)
          .field("coneAngle", &engine::ParticleBurst::coneAngle)
          .field("gravity", &engine::ParticleBurst::gravity)
          .field("lifetimeMin", &engine::ParticleBurst::lifetimeMin)
          .field("lifetimeMax", &engine::ParticleBurst::lifetimeMax)
          .field("size", &engine::ParticleBurst::size)
          .field("playOnEnable", &engine::ParticleBurst::playOnEnable)
          .field("destroyWhenDone", &engine::ParticleBurst::destroyWhenDone);
    });
}

// Meant to run once, from RegisterWorldTypes. Only the three engine types are checked for an
// earlier registration; everything below is registered unconditionally.
void RegisterWorldRenderTypes() {
  registerRenderComponentsIfMissing();
  // Registered ahead of ShapeModel, which picks its shape by these names. A new enumerator needs
  // an entry here, or data has no way to name it.
  engine::registerEnum<ShapeModel::Shape>({{"Box", ShapeModel::Shape::Box},
                                           {"Sphere", ShapeModel::Shape::Sphere},
                                           {"Cylinder", ShapeModel::Shape::Cylinder},
                                           {"Capsule", ShapeModel::Shape::Capsule},
                                           {"Plane", ShapeModel::Shape::Plane}});
  engine::registerComponent<GunMorpher>("GunMorpher", [](auto& t) {
    // PlayerController drives this component: it repeats MorphGather while gathering, waits for
    // MorphFire before a tomato leaves the stack, and calls Reset when gathering ends. A longer
    // MorphFire therefore delays the throw itself.
    t.field("time", &GunMorpher::time)
        .field("size", &GunMorpher::size)
        .field("from", &GunMorpher::from)
        .field("to", &GunMorpher::to)
        .field("filters", &GunMorpher::filters);
  });
  engine::registerComponent<ClearOfLabels>("ClearOfLabels", [](auto& t) {
    t.field("seeThroughAlpha", &ClearOfLabels::seeThroughAlpha)
        .field("fadeTime", &ClearOfLabels::fadeTime)
        .field("contentAlpha", &ClearOfLabels::contentAlpha);
  });
  engine::registerComponent<Bobbing>("Bobbing", [](auto& t) {
    t.field("axis", &Bobbing::axis)
        .field("amplitude", &Bobbing::amplitude)
        .field("period", &Bobbing::period);
  });
  engine::registerComponent<DisplayFigure>("DisplayFigure", [](auto& t) {
    t.field("figure", &DisplayFigure::figure).field("ghost", &DisplayFigure::ghost);
  });
  // Ties the check to the file extension, with a size limit beside it, so it concerns .glb files
  // as such and not one component that uses them.
  engine::setAssetFileCheck(".glb", &CheckModelFile, engine::kMaxModelFileBytes);
  engine::registerComponent<ShapeModel>("ShapeModel", [](auto& t) {
    t.field("shape", &ShapeModel::shape)
        .field("size", &ShapeModel::size)
        .field("color", &ShapeModel::color);
  });
}

}  // namespace petshop
