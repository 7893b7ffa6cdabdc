// How units look: the soft floor shadow under characters and pets.

#include "engine/core/display.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine_fixture.h"
#include "game/units/blob_shadow.h"

namespace petshop {
namespace {

using engine::Vec3;

// Drives a shadow through real frames and reads back its disc's position, opacity and world size.
// With a viewer present, the disc is placed on the floor under its object each step; without one
// it keeps its initial local transform.
class LooksTest : public engine::testing::EngineTest {};

TEST_F(LooksTest, AShadowLiesFlatOnTheFloorUnderItsObjectAndFadesAsItRises) {
  engine::Display::Viewer window;
  engine::SceneObject* pet = create("Pet");
  // Scale and turn differ from the identity so that a disc simply inheriting them would fail the
  // width check.
  pet->transform().setLocalScale({2, 2, 2});
  pet->transform().setLocalEulerAngles({0, 90, 0});
  auto* shadow = pet->addComponent<BlobShadow>();
  shadow->size = 0.8f;
  shadow->alpha = 0.4f;
  shadow->floorHeight = 0.05f;
  shadow->fadeHeight = 1;
  engine::SceneObject* disc = shadow->disc.get();
  ASSERT_NE(disc, nullptr);
  auto alpha = [&] { return disc->getComponent<engine::MeshRenderer>()->material()->color.a; };

  struct Case {
    const char* what;
    Vec3 at;
    float alpha;
    float width;  // of the disc in the world
  };
  // With fadeHeight 1, a height of 0.5 halves the alpha, 0.4 to 0.2, and shrinks the width by a
  // fifth, 0.8 to 0.64. At height 2 the fade is clamped: alpha 0, width 0.48.
  const Case cases[] = {
      {"standing", {2, 0, 3}, 0.4f, 0.8f},
      {"half way up: half as dark, a little smaller", {2, 0.5f, 3}, 0.2f, 0.8f * 0.8f},
      {"carried high: gone", {-1, 2, 0}, 0, 0.8f * 0.6f},
  };
  for (const Case& c : cases) {
    pet->transform().setPosition(c.at);
    step();
    const Vec3 p = disc->transform().position();
    EXPECT_NEAR(glm::distance(p, Vec3(c.at.x, 0.05f, c.at.z)), 0, 1e-4f) << c.what;
    EXPECT_NEAR(alpha(), c.alpha, 1e-4f) << c.what;
    EXPECT_NEAR(glm::length(disc->transform().up() - Vec3(0, 1, 0)), 0, 1e-4f)
        << c.what << ": it does not turn with its object";
    EXPECT_NEAR(disc->transform().lossyScale().x, c.width, 1e-3f)
        << c.what << ": its own size, whatever the object's scale";
  }
}

TEST_F(LooksTest, AShadowIsLeftAloneWithoutADisplay) {
  engine::SceneObject* pet = create("Pet");
  auto* shadow = pet->addComponent<BlobShadow>();
  pet->transform().setPosition({3, 0.5f, 3});
  step();
  // The local position is compared because the world position still follows the parent.
  EXPECT_EQ(shadow->disc->transform().localPosition(), Vec3(0, 0, 0))
      << "a headless run never places it: it just rides along";
}

}  // namespace
}  // namespace petshop
