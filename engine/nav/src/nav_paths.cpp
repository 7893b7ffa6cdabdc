// Path queries for code that steers its own walkers: a polygon corridor between two points
// and the corners of the straight way along it.

#include <DetourCommon.h>

#include <algorithm>
#include <vector>

#include "engine/nav/nav_system.h"
#include "nav_impl.h"

namespace engine {

namespace {
// Polygons a path may pass through; a longer way ends partial, at the nearest polygon found.
constexpr int kMaxPathPolygons = 512;
}  // namespace

bool NavSystem::findPath(const Vec3& from, const Vec3& to, NavPath& path,
                         float searchRadius) const {
  const Impl& m = *impl_;
  path.polygons.clear();
  path.partial = false;
  path.meshRevision = m.meshRevision;
  if (m.instances.empty()) return false;
  const float r = std::clamp(searchRadius, 0.01f, 1e4f);
  const Vec3 extents(r, 2.0f, r);
  dtPolyRef startRef, endRef;
  Vec3 start, end;
  if (!m.nearestNav(m.toNav(from), extents, startRef, start) ||
      !m.nearestNav(m.toNav(to), extents, endRef, end))
    return false;
  path.polygons.resize(kMaxPathPolygons);
  // The vector is the buffer Detour writes (its polygon ids are 32 bits in the build we link).
  static_assert(sizeof(dtPolyRef) == sizeof(uint32_t));
  auto* polys = reinterpret_cast<dtPolyRef*>(path.polygons.data());
  int count = 0;
  const dtStatus status = m.query->findPath(startRef, endRef, &start.x, &end.x, &m.filter, polys,
                                            &count, kMaxPathPolygons);
  if (dtStatusFailed(status) || count == 0) {
    path.polygons.clear();
    return false;
  }
  path.polygons.resize(size_t(count));
  path.start = m.toWorld(start);
  if (polys[count - 1] != endRef) {
    // Not reached: the path ends at the point of its last polygon closest to the goal.
    path.partial = true;
    float closest[3];
    m.query->closestPointOnPoly(polys[count - 1], &end.x, closest, nullptr);
    path.end = m.toWorld(closest);
  } else {
    path.end = m.toWorld(end);
  }
  return true;
}

bool NavSystem::straightPath(const NavPath& path, std::vector<Vec3>& corners,
                             int maxCorners) const {
  const Impl& m = *impl_;
  corners.clear();
  if (path.empty() || path.meshRevision != m.meshRevision || maxCorners < 2) return false;
  // Detour writes into a flat float buffer; the corners vector is that buffer while it
  // works (Vec3 is three packed floats), then trimmed to what was written.
  static_assert(sizeof(Vec3) == 3 * sizeof(float));
  corners.resize(size_t(maxCorners));
  const Vec3 start = m.toNav(path.start), end = m.toNav(path.end);
  int count = 0;
  const dtStatus status = m.query->findStraightPath(
      &start.x, &end.x, reinterpret_cast<const dtPolyRef*>(path.polygons.data()),
      int(path.polygons.size()), &corners[0].x, nullptr, nullptr, &count, maxCorners);
  if (dtStatusFailed(status) || count == 0) {
    corners.clear();
    return false;
  }
  corners.resize(size_t(count));
  if (m.rotation != Quat(1, 0, 0, 0) || m.origin != Vec3(0))
    for (Vec3& c : corners) c = m.toWorld(c);
  return true;
}

}  // namespace engine
