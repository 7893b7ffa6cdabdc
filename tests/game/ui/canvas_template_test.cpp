// The shipped canvas: its screens register, the loading cover gives way to the play screen and
// the labels follow the hero.

#include <nlohmann/json.hpp>

#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/ui_main.h"
#include "game/units/units_types.h"
#include "game/world/facade.h"
#include "game/world/player_controller.h"
#include "game/world/world_types.h"
#include "json_file.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localization_storage.h"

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
  stepSeconds(2.5);
  auto* ingame = dynamic_cast<UI_Ingame*>(ui->Item("Ingame"));
  ASSERT_TRUE(ingame && ingame->IsVisible());
  EXPECT_TRUE(ingame->Joystick());
  EXPECT_EQ(Facade::GameJoystick(), ingame->Joystick()) << "the world finds the play screen's";
  EXPECT_EQ(Facade::UI(), ui);
  EXPECT_EQ(ingame->balanceText->text, "150");
  EXPECT_EQ(ingame->capacityText->text, "0 / 5");
  EXPECT_EQ(ingame->levelText->text, "Level 0");
  hero->SetBalance(151);
  stepSeconds(UI_Ingame::kCountTime + 0.1);  // money earned counts up
  EXPECT_EQ(ingame->balanceText->text, "151");
}

// The loading title of every shipped language fits on one line inside the screen, upright
// on a phone as well as on a wide desktop: the text shrinks to its rectangle, which spans the
// screen less a margin.
TEST_F(CanvasTemplateTest, LoadingTitleFitsInEveryLanguageAndOrientation) {
  auto tpl = engine::Template::load("templates/ui/Canvas");
  ASSERT_TRUE(tpl);
  engine::SceneObject* root = tpl->instantiate();
  ASSERT_TRUE(root);
  engine::SceneObject* title = root->findChild("Screens/Loading/Title");
  ASSERT_TRUE(title);
  auto* text = title->getComponent<engine::ui::Text>();
  auto* canvas = root->getComponent<engine::ui::Canvas>();
  ASSERT_TRUE(text && canvas);
  for (engine::SceneObject* o = title; o; o = o->parent()) o->setActive(true);  // placed when shown
  for (const char* lang : {"english", "russian", "german"}) {
    const auto table = engine::Resources::loadText("LanguageText/Text" + std::string(lang));
    ASSERT_TRUE(table) << lang;
    const nlohmann::json doc = ::testing::parseJson(*table, lang);
    std::string shown;
    for (const auto& entry : doc["data"])
      if (entry["key"] == "loading.title") shown = entry["text"];
    ASSERT_FALSE(shown.empty()) << lang;
    text->text = shown;
    for (auto [w, h] : {std::pair{1080, 2400}, std::pair{1280, 720}}) {
      engine::Screen::setSize(w, h);
      canvas->updateLayout();
      const engine::ui::TextLayout l = text->layout();
      EXPECT_TRUE(l.fits) << lang << " " << w << "x" << h;
      EXPECT_EQ(l.lines.size(), 1u) << lang;
      const auto r = text->rectTransform()->rect();
      EXPECT_LE(l.size.x, r.width) << lang;
      EXPECT_LE(r.width, canvas->size().x) << lang << " " << w << "x" << h;
    }
  }
}

// The level label follows the player's table; English stands until one is in.
TEST_F(CanvasTemplateTest, LevelLabelSpeaksThePlayersLanguage) {
  struct Reset {
    ~Reset() {
      Quarn::LocalizationManager::Reset();
      Quarn::QuarnSettings::Reset();
    }
  } reset;
  EXPECT_EQ(UI_Ingame::LevelLabel(3), "Level 3");
  struct Case {
    Quarn::Language lang;
    const char* label;
  } cases[] = {{Quarn::Language::German, "Stufe 3"},
               {Quarn::Language::Russian, "Уровень 3"},
               {Quarn::Language::English, "Level 3"}};
  for (const Case& c : cases) {
    Quarn::LocalizationManager::Reset();
    Quarn::LocalizationManager::Initialize(std::make_shared<Quarn::LocalizationResources>(),
                                           c.lang);
    stepSeconds(0.1);  // the shipped table, read from the resource folder
    ASSERT_EQ(Quarn::LocalizationManager::loaded_text_lang(), c.lang);
    EXPECT_EQ(UI_Ingame::LevelLabel(3), c.label);
  }
}

}  // namespace
}  // namespace petshop
