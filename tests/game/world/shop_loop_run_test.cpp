// The shipped level played headless with the joystick driven from the test: gather tomatoes,
// tame a hamster, lead it into its aviary, let a buyer take it and pay, collect the coins.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/data/resources.h"
#include "engine/data/scene_manager.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/joystick.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/ui_main.h"
#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/units/units_types.h"
#include "game/world/aviary.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/loop_types.h"
#include "game/world/player_controller.h"
#include "game/world/tomato.h"
#include "game/world/world_types.h"

namespace petshop {
namespace {

using engine::Vec3;

class ShopLoopRunTest : public engine::testing::EngineTest {
 protected:
  uint64_t seed() const override { return 7; }
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::registerTypes();
    engine::registerPhysicsTypes();
    engine::registerNavTypes();
    RegisterUnitsTypes();
    RegisterWorldTypes();
    RegisterLoopTypes();
    RegisterGameUiTypes();
    engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");
    PlayerData::Reset();
  }

  // Pushes the stick toward `target` (full deflection, slower when close) each frame until
  // `done` holds or `seconds` pass; false on time-out.
  bool steer(const std::function<Vec3()>& target, const std::function<bool()>& done, double seconds,
             float slowWithin = 0) {
    for (double t = 0; t < seconds; t += 1.0 / 60) {
      if (done()) {
        stick->setOverride(engine::Vec2(0));
        return true;
      }
      Vec3 d = target() - hero->transform().position();
      d.y = 0;
      const float len = glm::length(d);
      const float amount = slowWithin > 0 ? std::clamp(len / slowWithin, 0.15f, 1.0f) : 1.0f;
      stick->setOverride(len > 0.05f ? engine::Vec2(d.x, d.z) / len * amount : engine::Vec2(0));
      step();
    }
    stick->setOverride(engine::Vec2(0));
    return done();
  }
  bool waitFor(const std::function<bool()>& done, double seconds) {
    for (double t = 0; t < seconds && !done(); t += 1.0 / 60) step();
    return done();
  }

  PlayerController* hero = nullptr;
  engine::ui::Joystick* stick = nullptr;
};

TEST_F(ShopLoopRunTest, TameDeliverSellAndCollect) {
  PlayerData::Instance().Vars.Set("aviary-hamster", "10");  // the first pen is paid off
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  stepSeconds(0.5);
  hero = PlayerController::Instance();
  ASSERT_TRUE(hero);
  stick = hero->floatingJoystick.get();
  ASSERT_TRUE(stick) << "the hero takes the play screen's joystick";
  // The play screen replaces the loading cover once the level is up.
  if (!stick->object().activeInHierarchy())
    if (UIMain* ui = UIMain::main())
      if (UIComponent* ingame = ui->Item("Ingame")) ingame->Show();
  stepSeconds(0.5);
  ASSERT_TRUE(stick->object().activeInHierarchy());
  Level* level = Level::Instance();
  ASSERT_TRUE(level);
  Aviary* pen = nullptr;
  for (const auto& av : level->Aviaries())
    if (av && av->Type() == PetType::Hamster) pen = av.get();
  ASSERT_TRUE(pen);
  ASSERT_TRUE(pen->IsOpen());

  // Gather: walk up to the nearest ripe tomato until two are carried.
  auto nearestRipe = [&]() -> Tomato* {
    Tomato* best = nullptr;
    for (Tomato* t : engine().findAll<Tomato>())
      if (t->mode == Tomato::Mode::readyForPickup &&
          (!best || glm::distance(t->transform().position(), hero->transform().position()) <
                        glm::distance(best->transform().position(), hero->transform().position())))
        best = t;
    return best;
  };
  ASSERT_TRUE(waitFor([&] { return nearestRipe() != nullptr; }, 10))
      << "tomatoes ripen in the open bed";
  ASSERT_TRUE(steer(
      [&] {
        Tomato* t = nearestRipe();
        return t ? t->transform().position() : hero->transform().position();
      },
      [&] { return hero->Tomatos() >= 2; }, 40, 1.5f))
      << "carrying " << hero->Tomatos();

  // Tame: face the nearest wild hamster until it follows.
  auto wildHamster = [&]() -> Pet* {
    Pet* best = nullptr;
    for (Pet* p : engine().findAll<Pet>())
      if (p->Type() == PetType::Hamster && !p->IsTamed &&
          (!best || glm::distance(p->transform().position(), hero->transform().position()) <
                        glm::distance(best->transform().position(), hero->transform().position())))
        best = p;
    return best;
  };
  ASSERT_TRUE(wildHamster());
  ASSERT_TRUE(steer(
      [&] {
        Pet* p = wildHamster();
        return p ? p->transform().position() : hero->transform().position();
      },
      [&] { return !hero->FollowPets.empty(); }, 60, 3.0f))
      << "no pet tamed; tomatoes " << hero->Tomatos();
  Pet* tamed = hero->FollowPets.front().get();
  const int cost = tamed->Cost();
  engine::Ref<Pet> tamedRef = tamed;

  // Deliver: walk into the pen.
  ASSERT_TRUE(steer([&] { return pen->transform().position(); },
                    [&] { return hero->FollowPets.empty(); }, 40));
  ASSERT_EQ(pen->PetCount(), 1);

  // A buyer comes for it and pays at the desk; the hero waits beside the pen.
  Kassa* kassa = Kassa::Instance();
  ASSERT_TRUE(kassa);
  ASSERT_TRUE(waitFor([&] { return kassa->Balance() >= cost; }, 90))
      << "on the desk " << kassa->Balance() << ", buyers " << level->Buyers.size() << ", pen "
      << pen->PetCount();
  EXPECT_EQ(kassa->Balance(), cost);
  EXPECT_EQ(pen->PetCount(), 0);

  // Collect: stand at the desk.
  const int before = hero->Balance();
  engine::SceneObject* mat = nullptr;
  for (engine::SceneObject* c : kassa->object().children())
    if (c->name() == "Trigger") mat = c;
  ASSERT_TRUE(mat);
  ASSERT_TRUE(steer([&] { return mat->transform().position(); },
                    [&] { return hero->Balance() > before; }, 40));
  EXPECT_EQ(hero->Balance(), before + cost) << "the balance rises by the pet's cost";

  // The buyer leaves with the pet.
  EXPECT_TRUE(waitFor([&] { return !tamedRef; }, 40)) << "the pet leaves with its buyer";
}

}  // namespace
}  // namespace petshop
