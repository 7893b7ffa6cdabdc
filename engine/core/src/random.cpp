/*
 * Turns raw engine output into ranged integers, floats and points in or on a unit shape, redrawing
 * where a direct mapping would be uneven.
 */
#include <cmath>

#include "engine/core/time.h"

namespace engine {

int Random::range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Subtracted in 64 bits because INT_MIN to INT_MAX does not fit an int. For -2 to 3 the span is
  // 5, and a draw of 13 gives -2 + 13 % 5 = 1.
  const uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
  // Rejection sampling keeps every value equally likely.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do v = engine_();
  while (v >= limit);
  return int(int64_t(minInclusive) + int64_t(v % span));
}

float Random::value() {
  // The top 53 bits fit a double exactly; dividing by 2^53 - 1 makes both 0 and 1 reachable.
  return float(double(engine_() >> 11) * (1.0 / double((uint64_t(1) << 53) - 1)));
}

float Random::range(float minInclusive, float maxInclusive) {
  return minInclusive + (maxInclusive - minInclusive) * value();
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (glm::dot(p, p) <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 p = insideUnitSphere();
    float len = glm::length(p);
    // Points very near the centre are redrawn, as dividing by a tiny length would be inaccurate or
    // divide by zero.
    if (len > 1e-4f) return p / len;
  }
}

}  // namespace engine
