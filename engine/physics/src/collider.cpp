/*
 * Gives each collider shape its world-space form, worked out afresh from its transform at every
 * call: a bounding box, triangles and debug lines. The shapes share a pattern in which one helper
 * turns the local fields into world geometry (corners, a radius, or a segment with a radius) and
 * the other methods build on it, while the mesh goes straight through the local-to-world matrix.
 * The triangle methods append to the caller's buffers and leave what is there alone. Enabling and
 * disabling a collider enters it in the physics world and takes it out.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/debug_lines.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

float maxAbs(const Vec3& v) {
  return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

// Latitude-longitude sphere (or capsule when the two centres differ) as triangles.
void appendRoundShape(const Vec3& a, const Vec3& b, float r, const Quat& rot,
                      std::vector<Vec3>& vertices, std::vector<uint32_t>& indices) {
  constexpr int kRings = 6, kSegments = 8;
  // Indices are offset by what the buffer already holds, so several shapes can share one pair of
  // buffers.
  const uint32_t base = uint32_t(vertices.size());
  // Rings from the top pole (around b) down to the bottom pole (around a); the upper half
  // of the rings sits on b, the lower half on a.
  for (int i = 0; i <= kRings; ++i) {
    // phi runs from 0 at the top pole to pi at the bottom; with 6 rings, i = 3 gives pi/2, the
    // equator, which is the last ring on b. The band from ring 3 to ring 4 therefore spans the gap
    // between the centres.
    const float phi = kPi * float(i) / kRings;
    const Vec3& c = i <= kRings / 2 ? b : a;
    for (int j = 0; j < kSegments; ++j) {
      const float theta = 2 * kPi * float(j) / kSegments;
      const Vec3 local{std::sin(phi) * std::cos(theta), std::cos(phi),
                       std::sin(phi) * std::sin(theta)};
      vertices.push_back(c + rot * (local * r));
    }
  }
  for (int i = 0; i < kRings; ++i)
    for (int j = 0; j < kSegments; ++j) {
      // The modulo joins the last segment back to the first: for j = 7, p1 is column 0 of the same
      // ring.
      const uint32_t p0 = base + i * kSegments + j, p1 = base + i * kSegments + (j + 1) % kSegments;
      const uint32_t q0 = p0 + kSegments, q1 = p1 + kSegments;
      indices.insert(indices.end(), {p0, p1, q0, p1, q1, q0});  // counter-clockwise from outside
    }
}

// u and v must be perpendicular unit vectors, or the result is not a circle of radius r. It starts
// at c + u * r and the last step, a full turn, closes it.
void drawCircle(const Vec3& c, const Vec3& u, const Vec3& v, float r, Color color) {
  constexpr int kSteps = 16;
  Vec3 prev = c + u * r;
  for (int i = 1; i <= kSteps; ++i) {
    const float t = 2 * kPi * float(i) / kSteps;
    const Vec3 next = c + (u * std::cos(t) + v * std::sin(t)) * r;
    DebugLines::add(prev, next, color);
    prev = next;
  }
}

}  // namespace

// ---- Collider ---------------------------------------------------------------------------

int Collider::layer() const {
  return object().layer();
}

Vec3 Collider::worldCenter() const {
  return transform().transformPoint(center);
}

// Enabling twice does no harm: PhysicsWorld::add returns early for a collider that already has a
// body.
void Collider::onEnable() {
  if (Engine* e = Engine::current()) e->service<PhysicsWorld>().add(*this);
}

// Leaving the world also ends the collider's trigger contacts, so exit callbacks can run from
// inside this call. Without an engine or a physics world there is nothing to leave.
void Collider::onDisable() {
  if (Engine* e = Engine::current())
    if (auto* world = e->findService<PhysicsWorld>()) world->remove(*this);
}

// ---- BoxCollider ------------------------------------------------------------------------

void BoxCollider::corners(Vec3 out[8]) const {
  const Vec3 h = size * 0.5f;
  // The bits of i pick the signs: i = 5 (binary 101) is +x, -y, +z. The face table and the edge
  // loop in drawDebug both rely on this order.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local =
        center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
    out[i] = transform().transformPoint(local);
  }
}

Bounds BoxCollider::bounds() const {
  Vec3 c[8];
  corners(c);
  Vec3 lo = c[0], hi = c[0];
  // All eight corners count, since under rotation any of them may be the outermost on some axis.
  for (auto& p : c) lo = glm::min(lo, p), hi = glm::max(hi, p);
  return Bounds::fromMinMax(lo, hi);
}

void BoxCollider::appendTriangles(std::vector<Vec3>& vertices,
                                  std::vector<uint32_t>& indices) const {
  Vec3 c[8];
  corners(c);
  const uint32_t base = uint32_t(vertices.size());
  vertices.insert(vertices.end(), c, c + 8);
  // Faces wound counter-clockwise seen from outside (corner index bits: x = 1, y = 2, z = 4).
  static const uint32_t kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                        {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  // A mirrored scale turns the winding over.
  const Vec3 s = transform().lossyScale();
  // Only an odd number of negative axes mirrors the box: (-1, 1, 1) gives -1 and flips, (-1, -1,
  // 1) gives 1 and does not.
  const bool flip = s.x * s.y * s.z < 0;
  for (auto& f : kFaces) {
    if (flip)
      indices.insert(indices.end(), {base + f[0], base + f[2], base + f[1], base + f[0],
                                     base + f[3], base + f[2]});
    else
      indices.insert(indices.end(), {base + f[0], base + f[1], base + f[2], base + f[0],
                                     base + f[2], base + f[3]});
  }
}

void BoxCollider::drawDebug(Color color) const {
  Vec3 c[8];
  corners(c);
  // An edge joins two corners that differ in one bit; drawing it only from the corner where that
  // bit is clear gives each of the 12 edges once.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) DebugLines::add(c[i], c[i | bit], color);
}

// ---- SphereCollider ---------------------------------------------------------------------

float SphereCollider::worldRadius() const {
  // A sphere stays a sphere under uneven scale, taking the largest axis: radius 0.5 at scale (1,
  // -3, 2) becomes 1.5.
  return radius * maxAbs(transform().lossyScale());
}

Bounds SphereCollider::bounds() const {
  const float r = worldRadius();
  return {worldCenter(), Vec3(r)};
}

void SphereCollider::appendTriangles(std::vector<Vec3>& vertices,
                                     std::vector<uint32_t>& indices) const {
  const Vec3 c = worldCenter();
  // With both centres the same, the round shape closes up into a plain sphere.
  appendRoundShape(c, c, worldRadius(), Quat(1, 0, 0, 0), vertices, indices);
}

void SphereCollider::drawDebug(Color color) const {
  const Vec3 c = worldCenter();
  const float r = worldRadius();
  drawCircle(c, kRight, kUp, r, color);
  drawCircle(c, kRight, kForward, r, color);
  drawCircle(c, kForward, kUp, r, color);
}

// ---- CapsuleCollider --------------------------------------------------------------------

void CapsuleCollider::segment(Vec3& a, Vec3& b, float& worldRadius) const {
  // Absolute values keep a mirrored scale from giving a negative radius or length.
  const Vec3 s = glm::abs(transform().lossyScale());
  const int axis = std::clamp(direction, 0, 2);
  float across = 0;
  for (int i = 0; i < 3; ++i)
    if (i != axis) across = std::max(across, s[i]);
  worldRadius = radius * across;
  // Height includes both caps, so the radius comes off each half. Height 2, radius 0.5 along y at
  // scale (1, 3, 2) gives radius 1 and half = 3 - 1 = 2. A capsule too short for its caps gets 0
  // and becomes a sphere.
  const float half = std::max(0.0f, height * s[axis] * 0.5f - worldRadius);
  Vec3 dir(0);
  dir[axis] = 1;
  const Vec3 c = worldCenter();
  // Only the rotation is applied here, as the scale is already in half.
  const Vec3 d = transform().rotation() * dir * half;
  a = c - d;
  b = c + d;
}

Bounds CapsuleCollider::bounds() const {
  Vec3 a, b;
  float r;
  segment(a, b, r);
  // The box around the two cap centres, grown by the radius, holds the whole capsule at any tilt.
  return Bounds::fromMinMax(glm::min(a, b) - Vec3(r), glm::max(a, b) + Vec3(r));
}

void CapsuleCollider::appendTriangles(std::vector<Vec3>& vertices,
                                      std::vector<uint32_t>& indices) const {
  Vec3 a, b;
  float r;
  segment(a, b, r);
  // The round shape is built around the y axis; turn it onto the capsule's axis.
  Quat rot = transform().rotation();
  if (direction == 0) rot = rot * glm::angleAxis(-kPi / 2, kForward);
  if (direction == 2) rot = rot * glm::angleAxis(kPi / 2, kRight);
  appendRoundShape(a, b, r, rot, vertices, indices);
}

void CapsuleCollider::drawDebug(Color color) const {
  Vec3 a, b;
  float r;
  segment(a, b, r);
  Vec3 axis = b - a;
  const float len = glm::length(axis);
  // When the centres coincide the segment has no direction to normalize, so the object's up axis
  // stands in.
  axis = len > 1e-6f ? axis / len : transform().rotation() * kUp;
  // The helper vector must not be parallel to the axis, or the cross product would vanish and
  // normalize would divide by zero; an axis close to vertical uses kRight.
  Vec3 u = glm::cross(axis, std::abs(axis.y) < 0.9f ? kUp : kRight);
  u = glm::normalize(u);
  const Vec3 v = glm::cross(axis, u);
  drawCircle(a, u, v, r, color);
  drawCircle(b, u, v, r, color);
  drawCircle(a, u, axis, r, color);
  drawCircle(b, u, axis, r, color);
  for (const Vec3& side : {u, -u, v, -v}) DebugLines::add(a + side * r, b + side * r, color);
}

// ---- MeshCollider -----------------------------------------------------------------------

Bounds MeshCollider::bounds() const {
  // Without vertices the bounds shrink to a point at the object's position, and vertices[0] is not
  // read.
  if (!mesh || mesh->vertices.empty()) return {transform().position(), Vec3(0)};
  const Mat4& m = transform().localToWorld();
  Vec3 lo(m * Vec4(mesh->vertices[0], 1)), hi = lo;
  for (const Vec3& v : mesh->vertices) {
    const Vec3 w(m * Vec4(v, 1));
    lo = glm::min(lo, w), hi = glm::max(hi, w);
  }
  return Bounds::fromMinMax(lo, hi);
}

void MeshCollider::appendTriangles(std::vector<Vec3>& vertices,
                                   std::vector<uint32_t>& indices) const {
  if (!mesh) return;
  const Mat4& m = transform().localToWorld();
  const uint32_t base = uint32_t(vertices.size());
  // Every vertex is copied, used or not, so that base plus a mesh index still finds its vertex.
  for (const Vec3& v : mesh->vertices) vertices.emplace_back(m * Vec4(v, 1));
  const uint32_t n = uint32_t(mesh->vertices.size());
  // Comparing i + 2 drops an incomplete last triangle: 7 indices give two triangles and the
  // seventh is ignored.
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    const uint32_t a = mesh->indices[i], b = mesh->indices[i + 1], c = mesh->indices[i + 2];
    if (a >= n || b >= n || c >= n) continue;  // a broken index is skipped, not read
    indices.insert(indices.end(), {base + a, base + b, base + c});
  }
}

void MeshCollider::drawDebug(Color color) const {
  if (!mesh) return;
  const Mat4& m = transform().localToWorld();
  const size_t n = mesh->vertices.size();
  for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
    Vec3 p[3];
    bool ok = true;
    for (int k = 0; k < 3; ++k) {
      const uint32_t idx = mesh->indices[i + k];
      if (idx >= n)
        ok = false;
      else
        p[k] = Vec3(m * Vec4(mesh->vertices[idx], 1));
    }
    // One bad index drops the whole triangle, as in appendTriangles, so the lines show the same
    // triangles that it hands out.
    if (!ok) continue;
    DebugLines::add(p[0], p[1], color);
    DebugLines::add(p[1], p[2], color);
    DebugLines::add(p[2], p[0], color);
  }
}

}  // namespace engine
