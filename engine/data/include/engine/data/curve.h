#pragma once
// An animation curve: keyframes with in and out tangents, evaluated as cubic Hermite
// segments. Outside the first and last key the curve holds the end values.

#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key, value per unit of time
  float outTangent = 0;  // slope leaving the key
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys) : keys(std::move(keys)) {}
  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve linear(float t0, float v0, float t1, float v1);

  // 0 for a curve without keys.
  float evaluate(float t) const;

  std::vector<Keyframe> keys;  // ascending time
  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;
};

}  // namespace engine
