/*
 * Edits mesh data and builds the procedural shapes. The setters check their input against the
 * vertices or indices already stored, so vertices go in first, then the other per-vertex lists and
 * the indices, and sub-meshes last, since new indices reset those. A setter that refuses its input
 * throws before it stores anything, which leaves the mesh as it was. A change ends in touch(), so
 * the version moves with the content. The shapes collect corners and triangles in a Builder, which
 * turns each triangle outward and hands the arrays to a Mesh through the same checked setters.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace engine {

void Mesh::touch() {
  ++version_;
}

void Mesh::updateBounds() {
  if (vertices_.empty()) {
    bounds_ = {};
    return;
  }
  // Starts from a real vertex instead of zero, so a mesh away from the origin gets a tight box: x
  // values 5 and 7 give 5 to 7, not 0 to 7.
  bounds_.min = bounds_.max = vertices_.front();
  for (const Vec3& v : vertices_) {
    bounds_.min = glm::min(bounds_.min, v);
    bounds_.max = glm::max(bounds_.max, v);
  }
}

// With an unchanged count the old normals and uvs stay, so after moving vertices the normals are
// stale until they are set or recalculated. A new count zeroes both lists, while existing colours
// are kept and only added vertices turn white.
void Mesh::setVertices(std::vector<Vec3> vertices) {
  // Taken before the move empties the argument.
  const size_t n = vertices.size();
  vertices_ = std::move(vertices);
  if (normals_.size() != n) normals_.assign(n, Vec3(0));
  if (uvs_.size() != n) uvs_.assign(n, Vec2(0));
  if (!colors_.empty() && colors_.size() != n) colors_.resize(n, Color::white());
  updateBounds();
  touch();
}

void Mesh::setNormals(std::vector<Vec3> normals) {
  if (normals.size() != vertices_.size())
    throw std::invalid_argument("Mesh '" + name_ + "': normals: " + std::to_string(normals.size()) +
                                " for " + std::to_string(vertices_.size()) + " vertices");
  normals_ = std::move(normals);
  touch();
}

void Mesh::setUvs(std::vector<Vec2> uvs) {
  if (uvs.size() != vertices_.size())
    throw std::invalid_argument("Mesh '" + name_ + "': uvs: " + std::to_string(uvs.size()) +
                                " for " + std::to_string(vertices_.size()) + " vertices");
  uvs_ = std::move(uvs);
  touch();
}

void Mesh::setColors(std::vector<Color> colors) {
  // An empty list is accepted and removes the colours; an uncoloured mesh stores none.
  if (!colors.empty() && colors.size() != vertices_.size())
    throw std::invalid_argument("Mesh '" + name_ + "': colors: " + std::to_string(colors.size()) +
                                " for " + std::to_string(vertices_.size()) + " vertices");
  colors_ = std::move(colors);
  touch();
}

void Mesh::setIndices(std::vector<uint32_t> indices) {
  if (indices.size() % 3 != 0)
    throw std::invalid_argument("Mesh '" + name_ + "': indices: count " +
                                std::to_string(indices.size()) + " is not a multiple of 3");
  // Vertices must be in place by now: with none stored, any index is refused.
  for (uint32_t i : indices)
    if (i >= vertices_.size())
      throw std::invalid_argument("Mesh '" + name_ + "': indices: " + std::to_string(i) +
                                  " is out of range for " + std::to_string(vertices_.size()) +
                                  " vertices");
  indices_ = std::move(indices);
  maxIndex_ = indices_.empty() ? 0 : *std::max_element(indices_.begin(), indices_.end());
  // One range over all indices replaces the earlier sub-meshes, so setSubMeshes() has to come
  // after this call.
  subMeshes_ = {SubMesh{0, uint32_t(indices_.size())}};
  touch();
}

void Mesh::setSubMeshes(std::vector<SubMesh> subMeshes) {
  for (size_t i = 0; i < subMeshes.size(); ++i) {
    const SubMesh& s = subMeshes[i];
    // Added in 64 bits because the sum can wrap in 32: 4294967292 + 6 would come out as 2 and pass
    // the check.
    if (s.firstIndex % 3 != 0 || s.indexCount % 3 != 0 ||
        uint64_t(s.firstIndex) + s.indexCount > indices_.size())
      throw std::invalid_argument("Mesh '" + name_ + "': sub-mesh " + std::to_string(i) +
                                  ": range " + std::to_string(s.firstIndex) + "+" +
                                  std::to_string(s.indexCount) + " does not fit " +
                                  std::to_string(indices_.size()) + " indices in whole triangles");
  }
  subMeshes_ = std::move(subMeshes);
  touch();
}

// Adds up the face normals at each vertex, then scales the sums to length one. Triangles sharing a
// vertex get smooth shading there; corners duplicated at one position, as in box(), keep separate
// normals and so a hard edge.
void Mesh::recalculateNormals() {
  std::vector<Vec3> acc(vertices_.size(), Vec3(0));
  // Every sub-mesh range; indices outside all ranges are not drawn and do not count.
  for (const SubMesh& s : subMeshes_) {
    for (uint32_t t = s.firstIndex; t + 3 <= s.firstIndex + s.indexCount; t += 3) {
      const uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
      // Unnormalised: its length is twice the triangle's area, which weights the sum.
      const Vec3 n = glm::cross(vertices_[b] - vertices_[a], vertices_[c] - vertices_[a]);
      acc[a] += n;
      acc[b] += n;
      acc[c] += n;
    }
  }
  for (size_t i = 0; i < acc.size(); ++i) {
    const float len = glm::length(acc[i]);
    // Avoids dividing by zero, which would also happen where the faces around a vertex cancel out.
    if (len > 1e-12f) {
      acc[i] /= len;
    } else {
      // No triangle uses it (the spare seam vertex at a pole): keep what it had.
      const Vec3 old = i < normals_.size() ? normals_[i] : Vec3(0);
      acc[i] = glm::length(old) > 1e-12f ? glm::normalize(old) : Vec3(0, 1, 0);
    }
  }
  normals_ = std::move(acc);
  touch();
}

// Leaves no sub-mesh at all, whereas setIndices() with an empty list leaves one empty range. The
// name is kept.
void Mesh::clear() {
  vertices_.clear();
  normals_.clear();
  uvs_.clear();
  colors_.clear();
  indices_.clear();
  subMeshes_.clear();
  bounds_ = {};
  maxIndex_ = 0;
  touch();
}

// ---- procedural shapes ------------------------------------------------------------------

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Parallel arrays for one shape: entry i of v, n and uv describes the same vertex. finish() moves
// them out, so a Builder serves for one mesh.
struct Builder {
  std::vector<Vec3> v, n;
  std::vector<Vec2> uv;
  std::vector<uint32_t> idx;

  uint32_t add(Vec3 p, Vec3 normal, Vec2 t) {
    v.push_back(p);
    n.push_back(normal);
    uv.push_back(t);
    return uint32_t(v.size() - 1);
  }
  // A triangle facing `outward` whatever order the corners came in.
  void tri(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    // The cross product points to the side from which a, b, c run counter-clockwise. If that is
    // away from `outward`, swapping two corners turns the triangle over. Only the sign counts, so
    // `outward` need not have length one.
    if (glm::dot(glm::cross(v[b] - v[a], v[c] - v[a]), outward) < 0) std::swap(b, c);
    idx.insert(idx.end(), {a, b, c});
  }
  // Quad a-b-c-d in order around its edge.
  void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
    // Both triangles share the diagonal a-c, so corners given out of order would overlap instead
    // of filling the quad.
    tri(a, b, c, outward);
    tri(a, c, d, outward);
  }
  std::shared_ptr<Mesh> finish(const char* name) {
    auto m = std::make_shared<Mesh>(name);
    // Vertices first: the other three setters check against their count.
    m->setVertices(std::move(v));
    m->setNormals(std::move(n));
    m->setUvs(std::move(uv));
    m->setIndices(std::move(idx));
    return m;
  }
};

// A latitude/longitude band: rows of (segments + 1) vertices from `fromLat` to `toLat`
// (radians, -pi/2 at the bottom), the centre shifted by `yOffset`; `vFrom`/`vTo` span the uvs.
void band(Builder& b, float radius, int segments, int rows, float fromLat, float toLat,
          float yOffset, float vFrom, float vTo) {
  // The builder may already hold vertices, as it does for the upper half of a capsule, so the
  // indices below count from here.
  const uint32_t base = uint32_t(b.v.size());
  for (int r = 0; r <= rows; ++r) {
    const float lat = fromLat + (toLat - fromLat) * float(r) / float(rows);
    // The last column repeats the first position with u = 1 instead of 0; sharing one vertex would
    // squeeze the whole texture backwards into the last segment.
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / float(segments);
      // Of length one, so it also serves as the normal. Longitude 0 points to +z and a quarter
      // turn to +x.
      const Vec3 dir(std::cos(lat) * std::sin(lon), std::sin(lat), std::cos(lat) * std::cos(lon));
      b.add(dir * radius + Vec3(0, yOffset, 0), dir,
            {float(s) / float(segments), vFrom + (vTo - vFrom) * float(r) / float(rows)});
    }
  }
  const uint32_t stride = uint32_t(segments + 1);
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s < segments; ++s) {
      const uint32_t a = base + uint32_t(r) * stride + uint32_t(s);
      const uint32_t c = a + stride;
      // The four corner normals add up to a rough outward direction, enough for tri() to choose
      // the winding.
      const Vec3 out = b.n[a] + b.n[a + 1] + b.n[c] + b.n[c + 1];
      // The row at a pole collapses to a point: one triangle per quad there.
      const bool bottomPole = r == 0 && fromLat <= -kPi / 2 + 1e-4f;
      // At the bottom a and a + 1 coincide, at the top c and c + 1, so the triangle using both
      // would have no area. With 3 segments and 2 rows, 6 triangles remain of 12.
      const bool topPole = r == rows - 1 && toLat >= kPi / 2 - 1e-4f;
      if (!bottomPole) b.tri(a, a + 1, c + 1, out);
      if (!topPole) b.tri(a, c + 1, c, out);
    }
}

}  // namespace

std::shared_ptr<Mesh> Mesh::box(Vec3 size) {
  Builder b;
  const Vec3 h = size * 0.5f;
  // Each face: its normal and two axes spanning it.
  const Vec3 faces[6][3] = {
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}}};
  for (const auto& f : faces) {
    const Vec3 n = f[0], u = f[1], w = f[2];
    // Multiplied per component: for size (2, 4, 6) the first corner of the +x face is (1, -1, 1) *
    // (1, 2, 3) = (1, -2, 3). Each face has its own four corners, 24 in all, so that normals stay
    // flat and uvs span the whole face.
    const uint32_t a = b.add((n - u - w) * h, n, {0, 0});
    const uint32_t c1 = b.add((n + u - w) * h, n, {1, 0});
    const uint32_t c2 = b.add((n + u + w) * h, n, {1, 1});
    const uint32_t d = b.add((n - u + w) * h, n, {0, 1});
    b.quad(a, c1, c2, d, n);
  }
  return b.finish("Box");
}

std::shared_ptr<Mesh> Mesh::sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  // With a single row both pole tests in band() would hold, and no triangle would be left.
  rings = std::max(rings, 2);
  Builder b;
  band(b, radius, segments, rings, -kPi / 2, kPi / 2, 0, 0, 1);
  return b.finish("Sphere");
}

std::shared_ptr<Mesh> Mesh::cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  Builder b;
  const float h = height * 0.5f;
  // Side: two rows, the seam duplicated for the uvs.
  for (int row = 0; row < 2; ++row)
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / float(segments);
      const Vec3 dir(std::sin(lon), 0, std::cos(lon));
      b.add(dir * radius + Vec3(0, row ? h : -h, 0), dir, {float(s) / float(segments), float(row)});
    }
  // The bottom row is 0 to segments and the top row follows, so s + stride lies straight above s.
  const uint32_t stride = uint32_t(segments + 1);
  for (uint32_t s = 0; s < uint32_t(segments); ++s)
    b.quad(s, s + 1, s + 1 + stride, s + stride, b.n[s] + b.n[s + 1]);
  // Caps: a centre and a ring each.
  for (int cap = 0; cap < 2; ++cap) {
    const Vec3 n(0, cap ? 1 : -1, 0);
    // The caps have vertices of their own because the rim needs a vertical normal here and a
    // sideways one on the wall.
    const uint32_t centre = b.add(n * h, n, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / float(segments);
      b.add(Vec3(std::sin(lon) * radius, n.y * h, std::cos(lon) * radius), n,
            {0.5f + 0.5f * std::sin(lon), 0.5f + 0.5f * std::cos(lon)});
    }
    // The ring repeats its first point at the end, so centre + 2 + s still exists for the last
    // segment.
    for (uint32_t s = 0; s < uint32_t(segments); ++s)
      b.tri(centre, centre + 1 + s, centre + 2 + s, n);
  }
  return b.finish("Cylinder");
}

std::shared_ptr<Mesh> Mesh::capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  // The height includes both round ends. Anything below 2 * radius is raised to it, which leaves a
  // wall of no height and thus a sphere.
  height = std::max(height, 2 * radius);
  const float half = height * 0.5f - radius;  // centre of each half-sphere
  // Shares out v by height: radius 0.5 and height 2 give 0.25, so the ends take a quarter each and
  // the wall the middle half. The other branch avoids 0 / 0 when radius and height are both zero.
  const float vSplit = height > 0 ? radius / height : 0.5f;
  Builder b;
  band(b, radius, segments, rings, -kPi / 2, 0, -half, 0, vSplit);
  const uint32_t mid = uint32_t(b.v.size());
  // The wall repeats the rims of the half-spheres with the same horizontal normals, so the shading
  // runs on without a visible join.
  for (int row = 0; row < 2; ++row)
    for (int s = 0; s <= segments; ++s) {
      const float lon = 2 * kPi * float(s) / float(segments);
      const Vec3 dir(std::sin(lon), 0, std::cos(lon));
      b.add(dir * radius + Vec3(0, row ? half : -half, 0), dir,
            {float(s) / float(segments), row ? 1 - vSplit : vSplit});
    }
  const uint32_t stride = uint32_t(segments + 1);
  for (uint32_t s = 0; s < uint32_t(segments); ++s)
    b.quad(mid + s, mid + s + 1, mid + s + 1 + stride, mid + s + stride,
           b.n[mid + s] + b.n[mid + s + 1]);
  band(b, radius, segments, rings, 0, kPi / 2, half, 1 - vSplit, 1);
  return b.finish("Capsule");
}

std::shared_ptr<Mesh> Mesh::plane(Vec2 size, int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  Builder b;
  const uint32_t stride = uint32_t(subdivisions + 1);
  for (int z = 0; z <= subdivisions; ++z)
    for (int x = 0; x <= subdivisions; ++x) {
      const float u = float(x) / float(subdivisions), w = float(z) / float(subdivisions);
      // Centred on the origin at y = 0; size.y is the extent along z. With 2 subdivisions there
      // are 9 vertices and 8 triangles.
      b.add({(u - 0.5f) * size.x, 0, (w - 0.5f) * size.y}, {0, 1, 0}, {u, w});
    }
  for (uint32_t z = 0; z < uint32_t(subdivisions); ++z)
    for (uint32_t x = 0; x < uint32_t(subdivisions); ++x) {
      const uint32_t a = z * stride + x;
      b.quad(a, a + 1, a + 1 + stride, a + stride, {0, 1, 0});
    }
  return b.finish("Plane");
}

}  // namespace engine
