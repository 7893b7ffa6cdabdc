// The shipped level: its spawn zones fill with wild pets right after start, near the hero, and
// the hero carries his two cones.

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/data/resources.h"
#include "engine/data/scene_manager.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/units/pet.h"
#include "game/units/spawn_zone.h"
#include "game/units/units_types.h"
#include "game/world/cone_vision.h"
#include "game/world/player_controller.h"
#include "game/world/world_types.h"

namespace petshop {
namespace {

class LevelPetsTest : public engine::testing::EngineTest {};

TEST_F(LevelPetsTest, WildPetsAppearSoonAfterStartAndTheHeroCarriesBothCones) {
  engine::ui::registerTypes();
  engine::registerPhysicsTypes();
  engine::registerNavTypes();
  RegisterUnitsTypes();
  RegisterWorldTypes();
  engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  stepSeconds(1.0);

  const auto zones = engine().findAll<SpawnZone>();
  ASSERT_GE(zones.size(), 2u);
  PlayerController* hero = PlayerController::Instance();
  ASSERT_TRUE(hero);
  size_t wild = 0;
  float nearest = 1e9f;
  for (SpawnZone* z : zones) {
    int wanted = 0;
    for (const SpawnData& row : z->spawnData) wanted += row.count;
    EXPECT_EQ(int(z->Pets().size()), wanted) << z->object().name() << " starts full";
    wild += z->Pets().size();
    for (Pet* p : z->Pets())
      nearest = std::min(nearest, glm::distance(p->transform().position(), hero->transform().position()));
  }
  EXPECT_GE(wild, 8u);
  EXPECT_LT(nearest, 8.0f) << "a wild pet within a short walk of the hero's start";

  std::vector<std::string> cones;
  for (ConeVision* c : engine().findAll<ConeVision>())
    if (c->object().getComponentInParent<PlayerController>() == hero) cones.push_back(c->object().name());
  std::sort(cones.begin(), cones.end());
  EXPECT_EQ(cones, (std::vector<std::string>{"FireCone", "PickupCone"}));
}

}  // namespace
}  // namespace petshop
