/*
 * Emits bursts of particles and ages them on the CPU. play() appends new particles to particles_,
 * update() moves them and drops the expired ones, and colorAt() gives the colour for a particle's
 * age. Enabled bursts sit in a shared list that all() exposes.
 */
#include "engine/render/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "registry.h"

namespace engine {

// The list holds raw pointers, so a destroyed burst must leave it; delist ignores one that is
// already out.
ParticleBurst::~ParticleBurst() {
  detail::delist(this);
}

void ParticleBurst::onEnable() {
  detail::enlist(this);
  // The first burst waits for start(), so fields set right after adding the component count.
  if (playOnEnable && started()) play();
}

void ParticleBurst::start() {
  if (playOnEnable) play();
}

void ParticleBurst::onDisable() {
  detail::delist(this);
  particles_.clear();
}

const std::vector<ParticleBurst*>& ParticleBurst::all() {
  return detail::registry<ParticleBurst>();
}

void ParticleBurst::play() {
  Random& rnd = gameRandom();
  const Vec3 origin = transform().position();
  const Quat rot = transform().rotation();
  // An angle of 180 gives cosMax = -1 and so the whole sphere; 0 leaves only +y.
  const float maxAngle = glm::radians(std::clamp(coneAngle, 0.0f, 180.0f));
  const float cosMax = std::cos(maxAngle);
  for (int i = 0; i < count; ++i) {
    // Uniform over the spherical cap around +y.
    const float cosTheta = 1 - rnd.value() * (1 - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = rnd.value() * 2 * 3.14159265f;
    const Vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Particle p;
    p.position = origin;
    p.velocity = rot * dir * rnd.range(std::min(speedMin, speedMax), std::max(speedMin, speedMax));
    // The floor keeps colorAt from dividing by zero.
    p.lifetime = std::max(
        1e-3f, rnd.range(std::min(lifetimeMin, lifetimeMax), std::max(lifetimeMin, lifetimeMax)));
    particles_.push_back(p);
  }
}

Color ParticleBurst::colorAt(const Particle& p) const {
  return Color::lerp(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleBurst::update() {
  if (particles_.empty()) return;
  const float dt = gameTime().deltaTime;
  for (Particle& p : particles_) {
    p.velocity.y -= gravity * dt;
    p.position += p.velocity * dt;
    p.age += dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Reached only when this step removed the last particle, since an empty burst returns at the
  // top.
  if (particles_.empty() && destroyWhenDone) Engine::get().destroy(&object());
}

}  // namespace engine
