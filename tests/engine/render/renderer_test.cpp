/*
 * Tests the parts of rendering that need no window: particle bursts, the null renderer, the list
 * of active mesh renderers and material sharing. Components are created through the engine fixture
 * and moved on by its steps, then their state is read directly. Static lists such as
 * MeshRenderer::all() follow components as they are enabled, disabled and destroyed.
 */
#include <gtest/gtest.h>

#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"
#include "engine/render/renderer.h"
#include "engine_fixture.h"

namespace engine {
namespace {

class RendererTest : public testing::EngineTest {};

TEST_F(RendererTest, ParticleBurstFliesFallsAndDies) {
  SceneObject* o = create("Burst");
  o->transform().setPosition({0, 1, 0});
  auto* burst = o->addComponent<ParticleBurst>();
  burst->playOnEnable = false;
  burst->count = 12;
  burst->coneAngle = 0;  // straight up
  // Equal minimum and maximum leave no random spread, so one formula predicts all 12 particles.
  burst->speedMin = burst->speedMax = 4;
  burst->lifetimeMin = burst->lifetimeMax = 0.5f;
  burst->gravity = 8;
  burst->destroyWhenDone = true;
  EXPECT_FALSE(burst->alive());
  burst->play();
  ASSERT_EQ(burst->particles().size(), 12u);
  // Half of the 0.5 second lifetime: the height is 1 + 1 - 0.25 = 1.75 and the alpha has faded to
  // about 0.5.
  stepSeconds(0.25);
  for (const Particle& p : burst->particles()) {
    // Up at 4 m/s against 8 m/s^2: the top of the arc after half a second.
    EXPECT_NEAR(p.position.y, 1 + 4 * 0.25f - 4 * 0.25f * 0.25f, 0.05f);
    EXPECT_NEAR(p.position.x, 0, 1e-4f);
    const Color c = burst->colorAt(p);
    EXPECT_NEAR(c.a, 0.5f, 0.05f);
  }
  // Taken while the object lives; the raw pointer must not be used after the next steps, but the
  // Ref turns false. By then 0.55 seconds have passed, more than the lifetime.
  Ref<SceneObject> ref = o->ref();
  stepSeconds(0.3);
  EXPECT_FALSE(ref) << "the burst's object is destroyed after its last particle";
}

TEST_F(RendererTest, BurstPlaysOnEnableAndStopsOnDisable) {
  SceneObject* o = create("Burst");
  auto* burst = o->addComponent<ParticleBurst>();
  // Set after addComponent and still honoured, as the burst emits only later, by the end of the
  // step.
  burst->count = 5;
  step();
  EXPECT_EQ(burst->particles().size(), 5u);
  o->setActive(false);
  EXPECT_FALSE(burst->alive());
  EXPECT_TRUE(ParticleBurst::all().empty());
  // Enabling again restarts the burst at once, without a step.
  o->setActive(true);
  EXPECT_TRUE(burst->alive());
}

TEST_F(RendererTest, NullRendererDropsTheFramesDebugLines) {
  NullRenderer renderer;
  engine().addSystem(&renderer);
  // The switch is global, so it is turned off again below for the tests that follow.
  DebugLines::setEnabled(true);
  DebugLines::add({0, 0, 0}, {1, 0, 0});
  step();
  EXPECT_TRUE(DebugLines::lines().empty());
  DebugLines::setEnabled(false);
  // The returned message must name the requested file.
  EXPECT_NE(renderer.saveScreenshot("shot.png").find("shot.png"), std::string::npos);
  // The renderer lives on this test's stack, so the engine has to let go of it before the test
  // returns.
  engine().removeSystem(&renderer);
}

TEST_F(RendererTest, MeshRenderersListTracksEnabledAndDestroyed) {
  SceneObject* a = create("A");
  auto* mr = a->addComponent<MeshRenderer>(Mesh::box(), std::make_shared<Material>());
  ASSERT_EQ(MeshRenderer::all().size(), 1u);
  // An index past the material list falls back to the first material.
  EXPECT_EQ(mr->materialFor(3), mr->material());  // fewer materials than sub-meshes
  mr->setEnabled(false);
  EXPECT_TRUE(MeshRenderer::all().empty());
  mr->setEnabled(true);
  // The copy registers itself in the list as well, and destroying the original must remove only
  // the original's entry.
  SceneObject* copy = engine().instantiate(*a);
  EXPECT_EQ(MeshRenderer::all().size(), 2u);
  EXPECT_EQ(copy->getComponent<MeshRenderer>()->mesh, mr->mesh);  // shared, not copied
  engine().destroyImmediate(a);
  EXPECT_EQ(MeshRenderer::all().size(), 1u);
}

TEST_F(RendererTest, OwnMaterialCopiesOnlyWhenShared) {
  auto shared = std::make_shared<Material>(Color(1, 0, 0, 1));
  auto* a = create("A")->addComponent<MeshRenderer>(Mesh::box(), shared);
  auto* b = create("B")->addComponent<MeshRenderer>(Mesh::box(), shared);
  // The material has several owners here, so a gets a private copy before the write, and b and the
  // shared original keep alpha 1.
  a->ownMaterial()->color.a = 0.25f;  // a fade on one object
  EXPECT_FLOAT_EQ(b->material()->color.a, 1);
  EXPECT_FLOAT_EQ(shared->color.a, 1);
  EXPECT_EQ(b->material(), shared.get());
  Material* own = a->ownMaterial();
  EXPECT_EQ(a->ownMaterial(), own) << "already its own: no second copy";
  // Unlike materialFor(), an index without a material gives null instead of a fallback.
  EXPECT_EQ(a->ownMaterial(5), nullptr);
}

}  // namespace
}  // namespace engine
