/*
 * Turns physics queries into plain results for the vision cone: a sphere sweep becomes a list of
 * scene objects, and a ray becomes an optional point.
 */
#include "cone_vision_queries.h"

#include "engine/physics/physics_world.h"

namespace petshop::cone_detail {

void sweepUp(const engine::Vec3& origin, float radius, float length,
             std::vector<engine::SceneObject*>& out) {
  // Every layer but the one that opts out of queries.
  uint32_t layers = engine::kAllLayers;
  // A negative index means no layer has that name, and shifting by it would be undefined.
  if (int ignore = engine::Layers::index("Ignore Raycast"); ignore >= 0) layers &= ~(1u << ignore);
  out.clear();
  for (const engine::SweepHit& h :
       engine::PhysicsWorld::get().sphereCastAll(origin, radius, engine::kUp, length, layers))
    if (h.collider) out.push_back(&h.collider->object());
}

std::optional<engine::Vec3> rayPoint(const engine::Vec3& origin, const engine::Vec3& direction,
                                     float maxDistance, uint32_t mask) {
  // The mask is the caller's own; the layer exclusion in sweepUp does not apply here.
  auto hit = engine::PhysicsWorld::get().raycast(origin, direction, maxDistance, mask);
  if (!hit) return std::nullopt;
  return hit->point;
}

}  // namespace petshop::cone_detail
