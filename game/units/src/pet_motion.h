#pragma once
// The short scripted motions of a pet: growing in and the jumps.

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "engine/core/types.h"

namespace petshop::pet_motion {

inline constexpr float kGrowTime = 0.5f;  // seconds
inline constexpr float kJumpTime = 0.5f;  // seconds
inline constexpr engine::Vec3 kOneUp{0, 1, 0};

// Back-out easing: overshoots past 1 before settling (callers clamp it).
inline float backOut(float t) {
  constexpr float s = 1.70158f;
  const float u = t - 1;
  return u * u * ((s + 1) * u + s) + 1;
}

// An arc one unit high from `from` to `to`, at t in 0..1.
inline engine::Vec3 arc(const engine::Vec3& from, const engine::Vec3& to, float t) {
  constexpr float kPi = 3.14159265f;
  return glm::mix(from, to, std::clamp(t, 0.0f, 1.0f)) + kOneUp * std::sin(kPi * t);
}

}  // namespace petshop::pet_motion
