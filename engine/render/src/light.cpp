/*
 * Enlists a light on enable and delists it on disable and again on destruction; main() returns the
 * registry's front entry, or null when it is empty.
 */
#include "engine/render/light.h"

#include "engine/core/scene_object.h"
#include "registry.h"

namespace engine {

DirectionalLight::~DirectionalLight() {
  detail::delist(this);
}
void DirectionalLight::onEnable() {
  detail::enlist(this);
}
void DirectionalLight::onDisable() {
  detail::delist(this);
}

Vec3 DirectionalLight::direction() const {
  return glm::normalize(transform().forward());
}

DirectionalLight* DirectionalLight::main() {
  auto& l = detail::registry<DirectionalLight>();
  return l.empty() ? nullptr : l.front();
}

}  // namespace engine
