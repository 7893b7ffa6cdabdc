#pragma once
// A burst of small coloured quads: `play()` emits `count` particles at the object's position,
// each flying off in a random direction inside a cone around the object's up axis, falling with
// `gravity`, changing colour from `startColor` to `endColor` over its life. Simulated on the
// CPU in update(), so headless runs behave like windowed ones.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

struct Particle {
  Vec3 position{0, 0, 0};  // world
  Vec3 velocity{0, 0, 0};  // world units per second
  float age = 0;           // seconds
  float lifetime = 1;      // seconds, > 0
};

class ParticleBurst : public Component {
 public:
  ParticleBurst() = default;
  ParticleBurst(const ParticleBurst&) = default;
  ~ParticleBurst() override;

  int count = 16;         // particles per burst, >= 0
  float speedMin = 1.5f;  // world units per second
  float speedMax = 3;
  float coneAngle = 35;      // degrees from the up axis, 0..180
  float gravity = 6;         // downward acceleration, world units per second squared
  float lifetimeMin = 0.6f;  // seconds, > 0
  float lifetimeMax = 1.0f;
  float size = 0.12f;  // quad edge, world units
  Color startColor{1, 0.85f, 0.2f, 1};
  Color endColor{1, 0.85f, 0.2f, 0};
  bool playOnEnable = true;      // on start and on every later enabling
  bool destroyWhenDone = false;  // destroys the object once the last particle has died

  // Adds a burst (earlier particles keep flying).
  void play();
  void clear() { particles_.clear(); }
  bool alive() const { return !particles_.empty(); }
  const std::vector<Particle>& particles() const { return particles_; }
  Color colorAt(const Particle& p) const;

  void onEnable() override;
  void onDisable() override;
  void start() override;
  void update() override;
  const char* typeName() const override { return "ParticleBurst"; }

  static const std::vector<ParticleBurst*>& all();

 private:
  std::vector<Particle> particles_;
};

}  // namespace engine
