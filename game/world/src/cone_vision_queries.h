#pragma once
// The physics side of the vision cone, kept apart from the mesh code (the two modules'
// headers are not meant to meet in one file).

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core.h"

namespace petshop::cone_detail {

// The objects of the colliders a sphere touches on its way up from `origin` (nearest first),
// from the default query layers, written into `out` (cleared first).
void sweepUp(const engine::Vec3& origin, float radius, float length,
             std::vector<engine::SceneObject*>& out);
// Where a ray stops at a collider of `mask`, if it does within `maxDistance`.
std::optional<engine::Vec3> rayPoint(const engine::Vec3& origin, const engine::Vec3& direction,
                                     float maxDistance, uint32_t mask);

}  // namespace petshop::cone_detail
