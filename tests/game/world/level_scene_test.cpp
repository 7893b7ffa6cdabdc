// The level scene as shipped: the hero walks on its ground with the play screen's stick, the
// camera keeps up, and the cash desk's trigger hands him the coins lying there.

#include <unistd.h>

#include <filesystem>

#include "engine/data/resources.h"
#include "engine/data/scene_manager.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"
#include "engine/render/camera.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_types.h"
#include "game/ui/game_ui_types.h"
#include "game/units/units_types.h"
#include "game/world/coin.h"
#include "game/world/facade.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/loop_types.h"
#include "game/world/player_controller.h"
#include "game/world/world_types.h"
#include "world_fixture.h"

namespace petshop {
namespace {

namespace fs = std::filesystem;

// Loads the real shop scene and plays it through the joystick, without calling the hero's movement
// or trigger code directly. Setup points the data folder at a temporary directory, registers the
// component types, loads the scene and then steps until the stick is active. The tests share the
// hero and stick pointers found there, steer with setOverride, and read the results from positions
// and balances.
class LevelSceneTest : public testing::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    // The process id keeps test runs that go on at the same time out of each other's folder.
    dir_ = fs::temp_directory_path() / ("petshop_level_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    engine::Folders::setDataDir(dir_.string());
    engine::Preferences::closeShared();
    engine::Resources::setRoot(fs::path(PETSHOP_SOURCE_DIR) / "assets");
    // The scene names its components by type, so all the types must be registered before
    // loadScene.
    engine::ui::registerTypes();
    engine::registerPhysicsTypes();
    engine::registerNavTypes();
    RegisterUnitsTypes();
    RegisterWorldTypes();
    RegisterLoopTypes();
    RegisterGameUiTypes();
    ASSERT_NE(engine::SceneManager::of(engine()).loadScene("Shop"), nullptr);
    step();
    hero = PlayerController::Instance();
    ASSERT_NE(hero, nullptr);
    stick = Facade::GameJoystick();
    ASSERT_NE(stick, nullptr) << "the play screen's joystick";
    // The stick works once the loading cover has given way to the play screen.
    for (int i = 0; i < 600 && !stick->object().activeInHierarchy(); ++i) step();
    ASSERT_TRUE(stick->object().activeInHierarchy());
  }
  void TearDown() override {
    engine::Preferences::closeShared();
    engine::Folders::reset();
    WorldTest::TearDown();
    // The folder is deleted last, after the preferences are closed and the engine is torn down.
    fs::remove_all(dir_);
  }
  engine::Vec3 heroAt() const { return hero->transform().position(); }

  PlayerController* hero = nullptr;
  engine::ui::Joystick* stick = nullptr;
  fs::path dir_;
};

TEST_F(LevelSceneTest, HeroWalksOnTheGroundAndTheCameraFollows) {
  EXPECT_EQ(hero->Balance(), hero->startMoney);
  EXPECT_TRUE(Level::Instance()->navMeshDataInstance.valid() ||
              !Level::Instance()->aviaries.empty());
  const engine::Vec3 start = heroAt();
  stick->setOverride(engine::Vec2(0, 1));  // straight ahead (+z)
  stepSeconds(1);
  const engine::Vec3 p = heroAt();
  // Half of the full speed over one second leaves room for starting up and turning.
  EXPECT_GT(p.z - start.z, 0.5f * hero->playerMoveSpeed);
  EXPECT_NEAR(p.y, start.y, 0.1f) << "stands on the ground while walking";
  engine::Camera* cam = engine::Camera::main();
  ASSERT_NE(cam, nullptr);
  EXPECT_GT(cam->transform().position().z, start.z - 10) << "the camera moved along";

  // The far wall, entrance included, stops him.
  stepSeconds(8);
  EXPECT_LT(heroAt().z, 12.0f);
  EXPECT_NEAR(heroAt().y, start.y, 0.1f);
}

TEST_F(LevelSceneTest, DeskTriggerHandsOverTheCoinsOnThePile) {
  Kassa* kassa = Kassa::Instance();
  ASSERT_NE(kassa, nullptr);
  for (int i = 0; i < 3; ++i) {
    Coin* c = kassa->CreateCoin(kassa->CoinTarget()->transform().position());
    ASSERT_NE(c, nullptr);
    c->Value = 2;
    kassa->OnCoinAdd(*c);
  }
  EXPECT_EQ(kassa->Balance(), 6);
  // Walk to the mat in front of the desk.
  engine::SceneObject* mat = kassa->object().findChild("Trigger");
  ASSERT_NE(mat, nullptr);
  // The direction is worked out anew on each step. The loop ends as soon as the balance changes,
  // so the check below also shows that all three coins are credited in one go.
  for (int i = 0; i < 400 && hero->Balance() == hero->startMoney; ++i) {
    const engine::Vec3 d = mat->transform().position() - heroAt();
    // Within 0.2 of the mat the stick is released. This also keeps normalize away from a zero
    // vector, which has no direction.
    stick->setOverride(glm::length(engine::Vec2(d.x, d.z)) > 0.2f
                           ? glm::normalize(engine::Vec2(d.x, d.z))
                           : engine::Vec2(0));
    step();
  }
  EXPECT_EQ(hero->Balance(), hero->startMoney + 6);
  stepSeconds(0.5);
  EXPECT_EQ(kassa->Balance(), 0) << "the coins flew to the hero and are gone";
}

}  // namespace
}  // namespace petshop
