#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/mesh.h"

namespace engine {
namespace {

// Every triangle faces the way its vertices' normals point, and normals are unit length.
void expectConsistentWinding(const Mesh& m) {
  const auto& v = m.vertices();
  const auto& n = m.normals();
  for (const Vec3& nn : n) ASSERT_NEAR(glm::length(nn), 1, 1e-4f) << m.name();
  for (size_t t = 0; t + 2 < m.indices().size(); t += 3) {
    const uint32_t a = m.indices()[t], b = m.indices()[t + 1], c = m.indices()[t + 2];
    const Vec3 face = glm::cross(v[b] - v[a], v[c] - v[a]);
    if (glm::length(face) < 1e-9f) continue;
    ASSERT_GT(glm::dot(face, n[a] + n[b] + n[c]), 0) << m.name() << " triangle " << t / 3;
  }
}

TEST(MeshTest, ProceduralShapes) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> make;
    size_t vertices, indices;
    Vec3 boundsSize;
    // A point at the centre of the shape, from which normals point away.
    Vec3 centre;
  } cases[] = {
      {"box",
       [] {
         return Mesh::box({2, 1, 4});
       },
       24,
       36,
       {2, 1, 4},
       {0, 0, 0}},
      {"sphere", [] { return Mesh::sphere(0.5f, 8, 4); }, 9 * 5, 8 * 3 * 6, {1, 1, 1}, {0, 0, 0}},
      // side rows 2 x (s + 1), caps 2 x (s + 2); side 6s, caps 2 x 3s indices
      {"cylinder",
       [] { return Mesh::cylinder(0.5f, 2, 8); },
       18 + 20,
       48 + 48,
       {1, 2, 1},
       {0, 0, 0}},
      // two half-spheres of (rings + 1) rows, the straight section of 2 rows
      {"capsule",
       [] { return Mesh::capsule(0.5f, 2, 8, 2); },
       27 + 18 + 27,
       72 + 48 + 72,
       {1, 2, 1},
       {0, 0, 0}},
      {"plane",
       [] {
         return Mesh::plane({10, 6}, 3);
       },
       16,
       54,
       {10, 0, 6},
       {0, -1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = c.make();
    EXPECT_EQ(m->vertexCount(), c.vertices);
    EXPECT_EQ(m->indexCount(), c.indices);
    ASSERT_EQ(m->subMeshCount(), 1u);
    EXPECT_EQ(m->subMeshes()[0], (SubMesh{0, uint32_t(c.indices)}));
    const Vec3 size = m->bounds().size();
    EXPECT_NEAR(size.x, c.boundsSize.x, 1e-4f);
    EXPECT_NEAR(size.y, c.boundsSize.y, 1e-4f);
    EXPECT_NEAR(size.z, c.boundsSize.z, 1e-4f);
    expectConsistentWinding(*m);
    for (size_t i = 0; i < m->vertexCount(); ++i)
      EXPECT_GE(glm::dot(m->normals()[i], m->vertices()[i] - c.centre), 0) << "vertex " << i;

    // Recomputed normals agree with the built ones (the sphere's poles and seams are shared
    // by few triangles, hence the looser bound there).
    const std::vector<Vec3> built = m->normals();
    m->recalculateNormals();
    for (size_t i = 0; i < built.size(); ++i)
      EXPECT_GT(glm::dot(built[i], m->normals()[i]),
                std::string(c.name) == "box" || std::string(c.name) == "plane" ? 0.9999f : 0.6f)
          << "vertex " << i;
  }
}

// The vision cone's fan: N rays, 2N + 2 vertices, top and bottom fans in the first sub-mesh,
// walls and side faces in the second.
std::shared_ptr<Mesh> fanMesh(int n, float h, float distance, float fov) {
  std::vector<Vec3> points;
  for (int i = 0; i < n; ++i) {
    const float a = glm::radians((float(i) + 0.5f) * fov / float(n) - fov / 2);
    points.push_back(Vec3(std::sin(a), 0, std::cos(a)) * distance);
  }
  const uint32_t N = uint32_t(n), L = 2 * N + 2;
  std::vector<Vec3> v(L);
  v[0] = {0, h / 2, 0};
  for (uint32_t i = 0; i < N; ++i) {
    v[1 + i] = points[i] + Vec3(0, h / 2, 0);
    v[2 * N - i] = points[i] - Vec3(0, h / 2, 0);
  }
  v[L - 1] = {0, -h / 2, 0};
  std::vector<uint32_t> idx;
  for (uint32_t i = 0; i + 1 < N; ++i)
    idx.insert(idx.end(), {0, i + 1, i + 2, L - 1, L - 3 - i, L - 2 - i});
  for (uint32_t i = 0; i + 1 < N; ++i)
    idx.insert(idx.end(), {i + 1, L - 2 - i, i + 2, i + 2, L - 2 - i, L - 3 - i});
  idx.insert(idx.end(), {0, L - 2, 1, 0, L - 1, L - 2, N, N + 1, 0, 0, N + 1, L - 1});
  auto m = std::make_shared<Mesh>("Vision_" + std::to_string(n));
  m->setVertices(std::move(v));
  m->setIndices(std::move(idx));
  m->setSubMeshes({{0, 6 * N - 6}, {6 * N - 6, 6 * N + 6}});
  m->recalculateNormals();
  return m;
}

TEST(MeshTest, RunTimeMeshWithTwoSubMeshes) {
  auto m = fanMesh(10, 1, 5, 90);
  EXPECT_EQ(m->vertexCount(), 22u);
  EXPECT_EQ(m->indexCount(), 120u);
  ASSERT_EQ(m->subMeshCount(), 2u);
  EXPECT_EQ(m->subMeshes()[1], (SubMesh{54, 66}));
  // The centres face up and down, the far ring outwards.
  EXPECT_GT(m->normals()[0].y, 0.5f);
  EXPECT_LT(m->normals()[21].y, -0.5f);
  for (uint32_t i = 2; i < 10; ++i) {
    const Vec3 out = glm::normalize(Vec3(m->vertices()[i].x, 0, m->vertices()[i].z));
    EXPECT_GT(glm::dot(m->normals()[i], out), 0.2f) << "ring vertex " << i;
  }

  // Moving the vertices in place keeps the triangles and sub-meshes; normals follow.
  const uint64_t before = m->version();
  std::vector<Vec3> moved = m->vertices();
  for (Vec3& p : moved) p = Vec3(p.x, -p.y, -p.z);  // turned upside down about x
  m->setVertices(moved);
  m->recalculateNormals();
  EXPECT_GT(m->version(), before);
  EXPECT_EQ(m->subMeshCount(), 2u);
  EXPECT_LT(m->normals()[0].y, -0.5f);
}

TEST(MeshTest, NormalsCountOnlyTrianglesOfSubMeshes) {
  Mesh m("quads");
  // Two separate triangles: one facing up, one facing down; only the first is in a sub-mesh.
  m.setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}, {5, 0, 1}, {9, 9, 9}});
  m.setIndices({0, 1, 2, 3, 4, 5});
  m.setSubMeshes({{0, 3}});
  m.recalculateNormals();
  EXPECT_FLOAT_EQ(m.normals()[0].y, 1);
  EXPECT_FLOAT_EQ(m.normals()[4].y, 1);  // not drawn: the default
  EXPECT_FLOAT_EQ(m.normals()[6].y, 1);  // unused vertex: the default
  m.setNormals(std::vector<Vec3>(7, Vec3(1, 0, 0)));
  m.recalculateNormals();
  EXPECT_FLOAT_EQ(m.normals()[0].y, 1);
  EXPECT_FLOAT_EQ(m.normals()[6].x, 1);  // unused: keeps its own
  m.setSubMeshes({{0, 3}, {3, 3}});
  m.recalculateNormals();
  EXPECT_FLOAT_EQ(m.normals()[4].y, -1);
}

TEST(MeshTest, BadRangesAreRejectedWithTheMeshName) {
  Mesh m("Cone");
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  m.setIndices({0, 1, 2, 0, 2, 1});
  auto expectRejected = [](const std::function<void()>& f, const std::string& part) {
    try {
      f();
      ADD_FAILURE() << "no exception for " << part;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("Cone"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(part), std::string::npos) << e.what();
    }
  };
  expectRejected([&] { m.setSubMeshes({{0, 3}, {3, 6}}); }, "sub-mesh 1");
  expectRejected([&] { m.setSubMeshes({{1, 3}}); }, "sub-mesh 0");
  expectRejected([&] { m.setIndices({0, 1}); }, "multiple of 3");
  expectRejected([&] { m.setIndices({0, 1, 3}); }, "out of range");
  expectRejected([&] { m.setNormals({{0, 1, 0}}); }, "normals");
  // Nothing changed by the rejected calls.
  EXPECT_EQ(m.indexCount(), 6u);
  EXPECT_EQ(m.subMeshes(), (std::vector<SubMesh>{{0, 6}}));
  // Fewer vertices under the old triangles: flagged until the triangles are written again.
  EXPECT_TRUE(m.indicesInRange());
  m.setVertices({{0, 0, 0}, {1, 0, 0}});
  EXPECT_FALSE(m.indicesInRange());
  m.setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
  EXPECT_TRUE(m.indicesInRange());
}

}  // namespace
}  // namespace engine
