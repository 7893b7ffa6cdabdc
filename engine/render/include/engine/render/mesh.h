#pragma once
// Triangle meshes: vertex arrays, an index buffer split into sub-meshes (one material each),
// and the procedural shapes. Meshes are shared (std::shared_ptr); the renderer re-uploads a
// mesh whenever its version changes.
//
// Winding: a triangle (a, b, c) faces the side of cross(b - a, c - a). Recomputed normals use
// the same rule, so a mesh built that way is lit on its outer side.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/types.h"

namespace engine {

// A range of the index buffer drawn with one material.
struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;  // a multiple of 3
  friend bool operator==(const SubMesh&, const SubMesh&) = default;
};

// Axis-aligned box of a mesh's vertices, in the mesh's own space.
struct MeshBounds {
  Vec3 min{0, 0, 0};
  Vec3 max{0, 0, 0};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
};

class Mesh {
 public:
  Mesh() = default;
  explicit Mesh(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  // ---- vertices ----
  size_t vertexCount() const { return vertices_.size(); }
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<Vec3>& normals() const { return normals_; }
  const std::vector<Vec2>& uvs() const { return uvs_; }  // v = 0 at the bottom of a texture
  // Vertex colours multiply the material's colour; empty (the default) draws as white.
  const std::vector<Color>& colors() const { return colors_; }
  // A new vertex count resizes the normals (to zero), the uvs (to zero) and colours that are
  // set (to white) with it; the triangles are kept, so write them again when the count changed.
  void setVertices(std::vector<Vec3> vertices);
  // Throws std::invalid_argument when the count differs from the vertex count.
  void setNormals(std::vector<Vec3> normals);
  void setUvs(std::vector<Vec2> uvs);
  // Throws std::invalid_argument when the count is neither the vertex count nor zero.
  void setColors(std::vector<Color> colors);

  // ---- triangles ----
  size_t indexCount() const { return indices_.size(); }
  const std::vector<uint32_t>& indices() const { return indices_; }
  // Replaces the whole index buffer with one sub-mesh covering it. Throws
  // std::invalid_argument when the count is not a multiple of 3 or an index is out of range.
  void setIndices(std::vector<uint32_t> indices);
  // Splits the index buffer into ranges. Throws std::invalid_argument for a range outside the
  // buffer or one whose start or length is not a multiple of 3.
  void setSubMeshes(std::vector<SubMesh> subMeshes);
  const std::vector<SubMesh>& subMeshes() const { return subMeshes_; }
  // Whether every index names a vertex (false after the vertex count shrank under existing
  // triangles; the renderer skips such a mesh until its triangles are written again).
  bool indicesInRange() const { return indices_.empty() || maxIndex_ < vertices_.size(); }
  size_t subMeshCount() const { return subMeshes_.size(); }

  // Area-weighted vertex normals from the triangles of every sub-mesh. A vertex that no
  // triangle uses keeps its normal, or gets (0, 1, 0) when it has none.
  void recalculateNormals();
  MeshBounds bounds() const { return bounds_; }
  // Everything gone: no vertices, no triangles, no sub-meshes.
  void clear();

  // Bumped by every change; the renderer compares it with what it uploaded.
  uint64_t version() const { return version_; }

  // ---- procedural shapes, centred on the origin ----
  static std::shared_ptr<Mesh> box(Vec3 size = {1, 1, 1});
  // Latitude/longitude sphere: (segments + 1) * (rings + 1) vertices.
  static std::shared_ptr<Mesh> sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  // Upright (along y), with capped ends.
  static std::shared_ptr<Mesh> cylinder(float radius = 0.5f, float height = 2, int segments = 24);
  // Upright; `height` includes the two half-spheres (at least 2 * radius).
  static std::shared_ptr<Mesh> capsule(float radius = 0.5f, float height = 2, int segments = 24,
                                       int rings = 8);
  // In the xz plane facing up, `subdivisions` quads per side.
  static std::shared_ptr<Mesh> plane(Vec2 size = {10, 10}, int subdivisions = 1);

 private:
  void touch();
  void updateBounds();

  std::string name_;
  std::vector<Vec3> vertices_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<Color> colors_;
  std::vector<uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
  MeshBounds bounds_;
  uint32_t maxIndex_ = 0;
  uint64_t version_ = 1;
};

}  // namespace engine
