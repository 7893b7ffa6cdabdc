// The shipped canvas: its screens register, the loading cover gives way to the play screen and
// the labels follow the hero.

#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/ui_main.h"
#include "game/units/units_types.h"
#include "game/world/player_controller.h"
#include "game/world/world_types.h"

namespace petshop {
namespace {

// Loads the shipped canvas template beside a bare hero and follows it from the loading cover to
// the play screen. The fixture registers the component types and points Resources at the real
// assets before the template is loaded. UIMain then hands out the screens by name, and the labels
// are compared with the hero's values.
class CanvasTemplateTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerData::Reset();
    engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");
    engine::ui::registerTypes();
    RegisterUnitsTypes();
    RegisterGameUiTypes();
    RegisterWorldTypes();  // the play screen's safe area and its panels' see-through fade
  }
  void TearDown() override {
    PlayerData::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(CanvasTemplateTest, LoadingGivesWayToThePlayScreenWithLiveLabels) {
  auto* hero = create("Hero")->addComponent<PlayerController>();
  // Set before the first frame; the balance label is expected to show this amount.
  hero->startMoney = 150;
  auto tpl = engine::Template::load("templates/ui/Canvas");
  ASSERT_TRUE(tpl);
  engine::SceneObject* canvas = tpl->instantiate();
  ASSERT_TRUE(canvas);
  step();
  UIMain* ui = UIMain::main();
  ASSERT_TRUE(ui);
  ASSERT_TRUE(ui->data.count("Ingame"));
  ASSERT_TRUE(ui->data.count("Loading"));
  EXPECT_TRUE(ui->Item("Loading")->IsVisible());
  EXPECT_FALSE(ui->Item("Ingame")->IsVisible());
  // Long enough for the loading cover to give way without any input.
  stepSeconds(2.5);
  auto* ingame = dynamic_cast<UI_Ingame*>(ui->Item("Ingame"));
  ASSERT_TRUE(ingame && ingame->IsVisible());
  EXPECT_TRUE(ingame->Joystick());
  EXPECT_EQ(ingame->balanceText->text, "150");
  EXPECT_EQ(ingame->capacityText->text, "0 / 5");
  EXPECT_EQ(ingame->levelText->text, "Level 0");
  hero->SetBalance(151);
  // No frame runs after SetBalance, so the label has to change within that call and not at the
  // next update.
  EXPECT_EQ(ingame->balanceText->text, "151");
}

}  // namespace
}  // namespace petshop
