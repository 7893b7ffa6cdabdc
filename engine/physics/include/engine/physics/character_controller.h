#pragma once
// A capsule that moves only when told to: move() sweeps it through the world, stopping at
// solid colliders and sliding along them, so that no speed makes it pass through a wall.
// The capsule stands upright (its axis is the world's up) and is itself a collider, so
// triggers see it.

#include <cstdint>

#include "engine/core/layers.h"
#include "engine/physics/collider.h"

namespace engine {

class CharacterController : public CapsuleCollider {
 public:
  enum Flags : uint8_t { kNone = 0, kSides = 1, kAbove = 2, kBelow = 4 };

  CharacterController() { direction = 1; }

  float skinWidth = 0.02f;    // gap kept to surfaces, world units, > 0
  float slopeLimit = 45.0f;   // degrees; a steeper surface below is a wall, not ground
  float minMoveDistance = 0;  // shorter moves are ignored
  uint32_t collisionMask = kAllLayers;

  // Moves by `motion` (world units) with sliding; returns which sides were touched.
  uint8_t move(const Vec3& motion);
  bool isGrounded() const { return grounded_; }
  uint8_t collisionFlags() const { return flags_; }
  // World velocity of the last move (motion done / frame time).
  Vec3 velocity() const { return velocity_; }

  const char* typeName() const override { return "CharacterController"; }

 private:
  Vec3 slide(const Vec3& motion, bool vertical);

  bool grounded_ = false;
  uint8_t flags_ = kNone;
  Vec3 velocity_{0, 0, 0};
};

}  // namespace engine
