// The vision cone: who is told of entering and leaving, the drawing rays, the fan mesh and the
// colour fade.

#include <string>
#include <vector>

#include "engine/core/display.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine_fixture.h"
#include "game/world/cone_vision.h"
#include "physics_shapes.h"

namespace petshop {
namespace {

using engine::Vec3;

struct Target : engine::Component, IVisionCheck {
  std::vector<std::string>* log = nullptr;
  bool visible = true;
  void OnVisionEnter(ConeVision& v) override { log->push_back("enter " + v.object().name()); }
  void OnVisionLeave(ConeVision& v) override { log->push_back("leave " + v.object().name()); }
  bool IsVisible(ConeVision&) override { return visible; }
};

class ConeVisionTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* o = create("FireCone");
    cone = o->addComponent<ConeVision>();
    cone->visionDistance = 5;
    cone->fieldOfView = 90;
    cone->raycastMask = 1u << engine::Layers::define("Walls");
    holder = o->addComponent<engine::MeshRenderer>();
    holder->setMaterial(std::make_shared<engine::Material>());
    cone->meshFilter = holder;
    cone->meshRenderer = holder;
  }
  Target* target(Vec3 at) {
    auto* o = create("Target");
    o->transform().setPosition(at);
    testing::addSphereCollider(*o, 0.3f);
    auto* t = o->addComponent<Target>();
    t->log = &log;
    return t;
  }

  ConeVision* cone = nullptr;
  engine::MeshRenderer* holder = nullptr;
  std::vector<std::string> log;
};

TEST_F(ConeVisionTest, TargetEntersOnceAndLeavesOnce) {
  auto* t = target({0, 0, 4.9f});  // straight ahead, just inside the reach
  step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"enter FireCone"}));
  ASSERT_EQ(cone->visionList.size(), 1u);

  t->object().transform().setPosition({4, 0, 1});  // 76 degrees off: outside the 45 half-angle
  step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"enter FireCone", "leave FireCone"}));
  EXPECT_TRUE(cone->visionList.empty());
}

TEST_F(ConeVisionTest, TargetThatStopsAcceptingIsLeftOnTheNextFrame) {
  auto* shy = target({1, 0, 3});
  shy->visible = false;
  step(3);
  EXPECT_TRUE(log.empty()) << "never entered while it refuses";

  shy->visible = true;
  step();
  shy->visible = false;  // a tomato no longer ripe, a tamed pet: it has not moved
  step();
  EXPECT_EQ(log, (std::vector<std::string>{"enter FireCone", "leave FireCone"}));

  // A seen target that is destroyed is dropped without a call.
  shy->visible = true;
  step();
  engine().destroyImmediate(&shy->object());
  step();
  EXPECT_EQ(log.size(), 3u);
  EXPECT_TRUE(cone->visionList.empty());
}

TEST_F(ConeVisionTest, RaysSpreadEvenlyAcrossTheOpening) {
  std::vector<float> angles;
  for (int i = 0; i < cone->raycastCount; ++i) angles.push_back(cone->RayAngle(i));
  const std::vector<float> want{-40.5f, -31.5f, -22.5f, -13.5f, -4.5f,
                                4.5f,   13.5f,  22.5f,  31.5f,  40.5f};
  ASSERT_EQ(angles.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(angles[i], want[i], 1e-4f);
  const Vec3 first = cone->RayDirectionLocal(0);
  EXPECT_NEAR(first.x, -std::sin(glm::radians(40.5f)), 1e-5f);
  EXPECT_NEAR(first.z, std::cos(glm::radians(40.5f)), 1e-5f);
}

TEST_F(ConeVisionTest, FanMeshLayoutAndItsTwoParts) {
  engine::Display::Viewer window;  // the fan is built only for someone to look at
  step();
  std::shared_ptr<engine::Mesh> mesh = holder->mesh;
  ASSERT_TRUE(mesh);
  const int n = cone->raycastCount;
  EXPECT_EQ(mesh->name(), "Vision_10");
  EXPECT_EQ(mesh->vertexCount(), size_t(2 * n + 2));
  EXPECT_EQ(mesh->indexCount(), size_t(12 * n));
  EXPECT_EQ(mesh->subMeshes(),
            (std::vector<engine::SubMesh>{{0, uint32_t(6 * n - 6)},
                                          {uint32_t(6 * n - 6), uint32_t(6 * n + 6)}}));
  const auto& v = mesh->vertices();
  const auto& idx = mesh->indices();
  EXPECT_EQ(v[0], Vec3(0, 0.5f, 0));
  EXPECT_EQ(v[size_t(2 * n + 1)], Vec3(0, -0.5f, 0));
  // Ray 0 ends on the top ring at 1 and on the bottom ring at 2N.
  EXPECT_NEAR(v[1].x, v[size_t(2 * n)].x, 1e-6f);
  EXPECT_NEAR(v[1].y - v[size_t(2 * n)].y, 1.0f, 1e-6f);
  EXPECT_NEAR(glm::length(Vec3(v[1].x, 0, v[1].z)), 5.0f, 1e-4f) << "no wall: full reach";
  // First fan triangles, then the last two side triangles.
  const uint32_t l = uint32_t(2 * n + 2);
  EXPECT_EQ(std::vector<uint32_t>(idx.begin(), idx.begin() + 6),
            (std::vector<uint32_t>{0, 1, 2, l - 1, l - 3, l - 2}));
  EXPECT_EQ(std::vector<uint32_t>(idx.end() - 6, idx.end()),
            (std::vector<uint32_t>{uint32_t(n), uint32_t(n + 1), 0, 0, uint32_t(n + 1), l - 1}));

  // A wall in front clips the rays; the same mesh is updated, not rebuilt.
  auto* wall = create("Wall");
  wall->setLayer(engine::Layers::index("Walls"));
  wall->transform().setPosition({0, 0, 2});
  testing::addBoxCollider(*wall, {20, 2, 0.2f});
  step();
  EXPECT_EQ(holder->mesh, mesh);
  EXPECT_NEAR(mesh->vertices()[5].z, 1.9f, 0.01f) << "ray 4 stops at the wall's face";
}

TEST_F(ConeVisionTest, NobodyLookingSkipsTheFanButSeesTheSame) {
  // One walk of a target across the cone, once headless and once with a viewer: the
  // calls and the seen list match frame by frame; only the viewed run has a fan mesh.
  auto* t = target({-3, 0, 1});
  auto walk = [&] {
    std::vector<std::string> seen;
    for (int i = 0; i < 12; ++i) {
      t->object().transform().setPosition({-3.0f + 0.5f * float(i), 0, 2});
      step();
      seen.push_back(std::to_string(cone->visionList.size()) + "/" + std::to_string(log.size()));
    }
    return seen;
  };
  const std::vector<std::string> headless = walk();
  EXPECT_FALSE(holder->mesh) << "no rays and no mesh while nothing is shown";
  log.clear();
  std::vector<std::string> viewed;
  {
    engine::Display::Viewer window;
    viewed = walk();
    EXPECT_TRUE(holder->mesh);
  }
  EXPECT_EQ(viewed, headless);
  EXPECT_NE(headless.front(), headless[6]) << "the walk passes through the cone";
}

TEST_F(ConeVisionTest, ColourFadesOutInAFifthOfASecond) {
  cone->coneColor = {0.2f, 0.4f, 1.0f, 0.8f};
  cone->VisibleCount = 1;
  stepSeconds(0.25);
  EXPECT_FLOAT_EQ(cone->visibleAlpha, 1);
  EXPECT_EQ(holder->material()->color, (engine::Color{0.2f, 0.4f, 1.0f, 0.8f}));
  cone->VisibleCount = 0;
  stepSeconds(0.1);
  EXPECT_NEAR(cone->visibleAlpha, 0.5f, 0.05f);
  stepSeconds(0.11);
  EXPECT_FLOAT_EQ(cone->visibleAlpha, 0);
  EXPECT_EQ(holder->material()->color, (engine::Color{0, 0, 0, 0}));
}

TEST_F(ConeVisionTest, ASelfDrawnFanBlendsItsFadedColourAsPremultipliedOverTheFloor) {
  // The fade scales all four channels; blending with source alpha would scale the colour a
  // second time and darken the fan instead of letting the floor through.
  auto* o = create("PickupCone");
  o->addComponent<ConeVision>();
  auto* r = o->getComponent<engine::MeshRenderer>();
  ASSERT_TRUE(r);
  const engine::PipelineState p = r->materialFor(0)->pipeline();
  EXPECT_EQ(p.src, engine::BlendFactor::One);
  EXPECT_EQ(p.dst, engine::BlendFactor::OneMinusSrcAlpha);
  EXPECT_FALSE(p.depthWrite) << "what lies under the fan still shows";
  EXPECT_TRUE(p.sorted) << "drawn back to front with the other see-through meshes";
}

}  // namespace
}  // namespace petshop
