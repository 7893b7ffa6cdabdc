// The gun's bulge: vertices near the travelling centre are pushed out, and put back after.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine_fixture.h"
#include "game/world/gun_morpher.h"

namespace petshop {
namespace {

using engine::Vec3;

class GunMorpherTest : public engine::testing::EngineTest {
 protected:
  float dt() const override { return 0.05f; }
};

TEST_F(GunMorpherTest, BulgePushesNearVerticesOutAndResets) {
  std::optional<engine::Display::Viewer> window(std::in_place);  // the bulge is drawn only
  auto* o = create("Gun");
  auto* r = o->addComponent<engine::MeshRenderer>();
  r->mesh = std::make_shared<engine::Mesh>();
  const Vec3 from{0, 0.15f, 1};
  const std::vector<Vec3> verts{from + Vec3(0, 0, -0.1f), from + Vec3(0, 0.3f, 0), from,
                                Vec3(0.1f, 0.15f, 0.5f)};  // the last one is passed halfway
  r->mesh->setVertices(verts);
  auto* gun = o->addComponent<GunMorpher>();
  gun->filters = {r};
  step();
  ASSERT_EQ(gun->originals.size(), 1u);

  gun->startRoutine(gun->MorphGather());  // the first step runs at once, with the bulge at `from`
  const auto& now = r->mesh->vertices();
  EXPECT_NEAR(glm::distance(now[0], from + Vec3(0, 0, -0.15f)), 0, 1e-5f)
      << "halfway between the vertex and the sphere's surface";
  EXPECT_EQ(now[1], verts[1]) << "outside the radius";
  EXPECT_EQ(now[2], verts[2]) << "at the centre: no direction to push";
  stepSeconds(0.5);
  EXPECT_NE(r->mesh->vertices(), verts) << "still running";
  stepSeconds(0.6);
  EXPECT_EQ(r->mesh->vertices(), verts) << "reset after the run";

  // Nobody looking: the run takes as long and leaves the mesh alone.
  window.reset();
  engine::RoutineHandle run = gun->startRoutine(gun->MorphGather());
  EXPECT_EQ(r->mesh->vertices(), verts);
  stepSeconds(0.5);
  EXPECT_TRUE(run.running());
  EXPECT_EQ(r->mesh->vertices(), verts);
  stepSeconds(0.6);
  EXPECT_FALSE(run.running());
}

}  // namespace
}  // namespace petshop
