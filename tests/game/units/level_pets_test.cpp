// The shipped level's wild pets: its spawn zones fill right after start, a short walk from the
// hero's start, and the hero template carries his two cones.

#include <fstream>

#include <glm/geometric.hpp>

#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/ui/game_ui_types.h"
#include "game/units/pet.h"
#include "game/units/spawn_zone.h"
#include "game/units/units_types.h"

namespace petshop {
namespace {

// Exceptions are off, so a file that can't be opened or parsed comes back as a discarded value
// instead of throwing. Callers must check is_object() before they index into the result.
engine::DataJson readAsset(const std::string& path) {
  std::ifstream in(std::string(PETSHOP_SOURCE_DIR "/assets/") + path);
  return engine::DataJson::parse(in, nullptr, /*allow_exceptions=*/false);
}

// Looks at the direct elements of the list and returns the first match, or null when there is
// none. The pointer leads into the caller's JSON, which has to outlive it.
const engine::DataJson* findObject(const engine::DataJson& list, const std::string& name) {
  for (const auto& o : list)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

class LevelPetsTest : public engine::testing::EngineTest {};

TEST_F(LevelPetsTest, SpawnZonesFillNearTheHeroesStart) {
  engine::ui::registerTypes();
  engine::registerPhysicsTypes();
  engine::registerNavTypes();
  RegisterUnitsTypes();
  RegisterFeedbackTypes();  // the pets' indicators
  engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");

  const engine::DataJson shop = readAsset("scenes/Shop.json");
  ASSERT_TRUE(shop.is_object());
  const engine::DataJson* group = findObject(shop["objects"], "SpawnZones");
  const engine::DataJson* heroObj = findObject(shop["objects"], "Hero");
  ASSERT_TRUE(group && heroObj);
  const auto& hp = (*heroObj)["position"];
  const engine::Vec3 heroStart(hp[0].get<float>(), hp[1].get<float>(), hp[2].get<float>());

  // The level's zones, built as they are authored.
  engine::Template zones("scenes/Shop", "scenes/Shop.json", *group);
  // The type registrations and the resource root above have to come first, because the template
  // names its components by type strings.
  ASSERT_TRUE(zones.instantiate());
  stepSeconds(1.0);

  const auto all = engine().findAll<SpawnZone>();
  ASSERT_GE(all.size(), 2u);
  size_t wild = 0;
  // The start value is huge, so if no zone held a pet the distance check at the end would fail
  // rather than pass unnoticed.
  float nearest = 1e9f;
  for (SpawnZone* z : all) {
    // A zone's target is the sum over its rows: rows of 3 and 2 must give 5 pets.
    int wanted = 0;
    for (const SpawnData& row : z->spawnData) wanted += row.count;
    EXPECT_EQ(int(z->Pets().size()), wanted) << z->object().name() << " starts full";
    wild += z->Pets().size();
    for (Pet* p : z->Pets())
      nearest = std::min(nearest, glm::distance(p->transform().position(), heroStart));
  }
  EXPECT_GE(wild, 8u);
  EXPECT_LT(nearest, 8.0f) << "a wild pet within a short walk of the hero's start";
}

// A plain TEST without the engine fixture, since it reads JSON and builds no objects. Both cones
// must be direct children of the template's root.
TEST(HeroConesTest, HeroTemplateCarriesThePickupAndFireCones) {
  const engine::DataJson hero = readAsset("templates/Hero.json");
  ASSERT_TRUE(hero.is_object());
  for (const char* name : {"PickupCone", "FireCone"}) {
    const engine::DataJson* cone = findObject(hero["root"]["children"], name);
    ASSERT_TRUE(cone) << name;
    bool hasCone = false;
    // A component without a type reads as an empty string, and one match among the components is
    // enough.
    for (const auto& c : (*cone)["components"]) hasCone |= c.value("type", "") == "ConeVision";
    EXPECT_TRUE(hasCone) << name;
    EXPECT_LT((*cone)["position"][1].get<float>(), 0.2f) << name << " lies on the ground";
  }
}

}  // namespace
}  // namespace petshop
