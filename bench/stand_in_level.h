#pragma once
// A stand-in for the shop level until the real one exists: a 40 x 60 m floor with outer
// walls, eight pens of three low walls each, and two dozen boxes, some turned; about the
// size and the collider count of the game's level.

#include <cmath>

#include "engine/core.h"
#include "engine/physics.h"

namespace bench {

inline engine::BoxCollider* standInBox(engine::Engine& e, int layer, const engine::Vec3& at,
                                       const engine::Vec3& size, float yawDegrees = 0) {
  auto* o = e.createObject("Block");
  o->setLayer(layer);
  o->transform().setPosition(at);
  o->transform().setEulerAngles({0, yawDegrees, 0});
  auto* b = o->addComponent<engine::BoxCollider>();
  b->size = size;
  return b;
}

// Builds the level into the engine's active scene; returns the number of colliders.
inline int buildStandInLevel(engine::Engine& e, int layer) {
  using engine::Vec3;
  int n = 0;
  standInBox(e, layer, {0, -0.1f, 0}, {40, 0.2f, 60}), ++n;
  standInBox(e, layer, {0, 1, 30}, {40, 2, 0.3f}), ++n;
  standInBox(e, layer, {0, 1, -30}, {40, 2, 0.3f}), ++n;
  standInBox(e, layer, {20, 1, 0}, {0.3f, 2, 60}), ++n;
  standInBox(e, layer, {-20, 1, 0}, {0.3f, 2, 60}), ++n;
  // Pens along both long sides, open towards the middle.
  for (int i = 0; i < 4; ++i)
    for (int side = -1; side <= 1; side += 2) {
      const float z = -18.0f + 12.0f * float(i), x = 15.0f * float(side);
      standInBox(e, layer, {x + 2.5f * float(side), 0.5f, z}, {0.2f, 1, 5}), ++n;
      standInBox(e, layer, {x, 0.5f, z - 2.5f}, {5, 1, 0.2f}), ++n;
      standInBox(e, layer, {x, 0.5f, z + 2.5f}, {5, 1, 0.2f}), ++n;
    }
  // Boxes, counters and beds down the middle.
  for (int i = 0; i < 24; ++i) {
    const float x = -7.0f + 14.0f * float(i % 4) / 3.0f;
    const float z = -25.0f + 50.0f * float(i / 4) / 5.0f;
    const Vec3 size(0.8f + 0.4f * float(i % 3), 0.6f + 0.5f * float(i % 4),
                    0.8f + 0.3f * float(i % 5));
    standInBox(e, layer, {x, size.y * 0.5f, z}, size, float((i * 37) % 90)), ++n;
  }
  return n;
}

}  // namespace bench
