#pragma once
// Cube coordinates of a hexagonal grid. Every operation returns a new value.

#include <array>
#include <cstdint>
#include <cstdlib>

#include "engine/core/types.h"

namespace petshop {

class Hex {
 public:
  int32_t q = 0, r = 0, s = 0;

  constexpr Hex(int32_t q_, int32_t r_, int32_t s_) : q(q_), r(r_), s(s_) {}

  static Hex zero() { return Hex(0, 0, 0); }

  static int32_t Distance(const Hex& a, const Hex& b) {
    return (std::abs(a.q - b.q) + std::abs(a.r - b.r) + std::abs(a.s - b.s)) / 2;
  }

  // Offset of the cell centre from the grid origin in the horizontal plane (y = 0). `orient`
  // true gives flat-topped cells.
  engine::Vec3 Position(float gridSize, bool orient) const {
    constexpr float kSqrt3 = 1.7320508f, kHalfSqrt3 = 0.8660254f;
    if (orient)
      return {gridSize * 1.5f * float(q), 0,
              gridSize * (kHalfSqrt3 * float(q) + kSqrt3 * float(r))};
    return {gridSize * (kSqrt3 * float(q) + kHalfSqrt3 * float(r)), 0, gridSize * 1.5f * float(r)};
  }

  friend constexpr Hex operator*(const Hex& a, int32_t i) { return Hex(a.q * i, a.r * i, a.s * i); }
  friend constexpr Hex operator*(int32_t i, const Hex& a) { return a * i; }
  friend constexpr Hex operator+(const Hex& a, const Hex& b) {
    return Hex(a.q + b.q, a.r + b.r, a.s + b.s);
  }
  friend constexpr bool operator==(const Hex&, const Hex&) = default;

  // The six directions, in ring-walk order.
  static constexpr std::array<Hex, 6> Neighbors() {
    return {Hex(1, 0, -1), Hex(1, -1, 0), Hex(0, -1, 1),
            Hex(-1, 0, 1), Hex(-1, 1, 0), Hex(0, 1, -1)};
  }
};

}  // namespace petshop
