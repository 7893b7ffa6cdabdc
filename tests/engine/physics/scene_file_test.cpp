// Colliders written in a scene file come up in the collision world.

#include <string>

#include "engine/data/scene_file.h"
#include "engine/physics.h"
#include "engine/physics/physics_types.h"
#include "engine_fixture.h"

namespace engine {
namespace {

// Loads a small scene from JSON text and probes the result from outside, with a raycast for the
// box collider and a component lookup for the character controller. A second document with a
// wrongly typed field shows the load failing with a message.
TEST(PhysicsSceneFile, CollidersLoadWithTheirFieldsAndLayer) {
  registerPhysicsTypes();
  Layers::reset();
  Engine engine;
  const DataJson doc = DataJson::parse(R"({"format": "scene", "objects": [
    {"name": "Pen", "layer": "Aviary", "position": [3, 0, 0], "components": [
      {"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0]}}]},
    {"name": "Hero", "position": [0, 1, 0], "components": [
      {"type": "CharacterController", "fields": {"radius": 0.4, "height": 1.5}}]}
  ]})");
  std::string error;
  ASSERT_TRUE(SceneFile::load(doc, "test.json", engine.activeScene(), &error)) << error;
  // The box is centred at (3, 1, 0) and 2 wide, so it spans x from 2 to 4 and the ray enters at x
  // = 2. The ray starts at Hero's own position, so the mask limits it to Pen's layer.
  auto hit = PhysicsWorld::get().raycast({0, 1, 0}, {1, 0, 0}, 10, Layers::mask({"Aviary"}));
  ASSERT_TRUE(hit.has_value());
  EXPECT_TRUE(hit->collider->isTrigger);
  EXPECT_NEAR(hit->point.x, 2.0f, 1e-3f);
  auto* controller = engine.find("Hero")->getComponent<CharacterController>();
  ASSERT_NE(controller, nullptr);
  EXPECT_FLOAT_EQ(controller->radius, 0.4f);

  // A string where a vector belongs must fail the load, with the field named in the error.
  const DataJson bad = DataJson::parse(R"({"format": "scene", "objects": [
    {"name": "Pen", "components": [{"type": "BoxCollider", "fields": {"size": "big"}}]}]})");
  EXPECT_FALSE(SceneFile::load(bad, "bad.json", engine.activeScene(), &error));
  EXPECT_NE(error.find("size"), std::string::npos) << error;
}

}  // namespace
}  // namespace engine
