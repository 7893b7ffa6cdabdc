// The first session's feedback on the shipped canvas: the tutorial's line for each step in
// each language, the balance counting up to what was paid in, and the well-done panel that
// names what was bought and closes under a finger on its button.

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/tutorial.h"
#include "game/ui/ui_main.h"
#include "game/ui/well_done_panel.h"
#include "game/units/units_types.h"
#include "game/world/aviary.h"
#include "game/world/player_controller.h"
#include "game/world/world_events.h"
#include "game/world/world_types.h"
#include "json_file.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localization_storage.h"

namespace petshop {
namespace {

class PlayScreenFeedbackTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerData::Reset();
    engine::Screen::reset();
    engine::Screen::setSize(1280, 720);
    engine::Input::reset();
    engine().addSystem(&input_);
    create("EventSystem")->addComponent<engine::ui::EventSystem>();
    engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");
    engine::ui::registerTypes();
    RegisterUnitsTypes();
    RegisterGameUiTypes();
    RegisterWorldTypes();
    auto* h = create("Hero");
    hero = h->addComponent<PlayerController>();
    hero->startMoney = 150;
    hero->tomatoHolder = create("Tomatoes", h);
  }
  void TearDown() override {
    Quarn::LocalizationManager::Reset();
    Quarn::QuarnSettings::Reset();
    engine().removeSystem(&input_);
    engine::Input::reset();
    PlayerData::Reset();
    EngineTest::TearDown();
  }

  void speak(Quarn::Language lang) {
    Quarn::LocalizationManager::Reset();
    Quarn::LocalizationManager::Initialize(std::make_shared<Quarn::LocalizationResources>(), lang);
    stepSeconds(0.1);  // the shipped table, read from the resource folder
    ASSERT_EQ(Quarn::LocalizationManager::loaded_text_lang(), lang);
  }
  // The shipped canvas, past its loading screen.
  UI_Ingame* openCanvas() {
    auto tpl = engine::Template::load("templates/ui/Canvas");
    if (!tpl || !tpl->instantiate()) return nullptr;
    stepSeconds(2.5);
    UIMain* ui = UIMain::main();
    return ui ? dynamic_cast<UI_Ingame*>(ui->Item("Ingame")) : nullptr;
  }
  void tap(engine::ui::RectTransform& rt) {
    if (engine::ui::Canvas* c = engine::ui::rootCanvasOf(rt.object())) c->updateLayout();
    const engine::Vec2 p = rt.localToScreen(rt.rect().center());
    engine::Input::setPointer(0, p, true);
    step();
    engine::Input::setPointer(0, p, false);
    step();
  }

  PlayerController* hero = nullptr;

 private:
  engine::InputSystem input_;
};

// The table keys of the shipped level's tutorial steps, in their order.
std::vector<std::string> shippedHintKeys() {
  const nlohmann::json scene =
      ::testing::readJsonFile(PETSHOP_SOURCE_DIR "/assets/scenes/Shop.json");
  std::vector<std::string> keys;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
    for (const auto& c : o.value("components", nlohmann::json::array()))
      if (c.value("type", "").rfind("TutorStep", 0) == 0)
        keys.push_back(c["fields"].value("hintKey", ""));
    for (const auto& ch : o.value("children", nlohmann::json::array())) walk(ch);
  };
  for (const auto& o : scene["objects"]) walk(o);
  return keys;
}

TEST_F(PlayScreenFeedbackTest, EveryTutorialStepHasItsOwnLineInEveryLanguage) {
  const std::vector<std::string> keys = shippedHintKeys();
  ASSERT_EQ(keys.size(), 6u);
  auto* step = create("Step")->addComponent<TutorStep3>();
  std::vector<std::string> english;
  for (Quarn::Language lang :
       {Quarn::Language::English, Quarn::Language::Russian, Quarn::Language::German}) {
    speak(lang);
    std::set<std::string> lines;
    for (size_t i = 0; i < keys.size(); ++i) {
      step->hintKey = keys[i];
      const std::string line = step->HintText();
      SCOPED_TRACE(keys[i]);
      EXPECT_FALSE(line.empty());
      EXPECT_LE(line.size(), 80u) << "one short line";
      lines.insert(line);
      if (lang == Quarn::Language::English)
        english.push_back(line);
      else
        EXPECT_NE(line, english[i]) << "translated";
    }
    EXPECT_EQ(lines.size(), keys.size()) << "each step says something of its own";
  }
}

// The play screen shows the running step's line, moves on with the tutorial and puts the
// line away once it is done; the finger on the joystick belongs to the first step only.
TEST_F(PlayScreenFeedbackTest, PlayScreenShowsTheRunningStepsLine) {
  speak(Quarn::Language::German);
  engine::SceneObject* root = create("Tutorial");
  root->setActive(false);
  auto* tc = root->addComponent<TutorialController>();
  auto* first = create("Gather", root)->addComponent<TutorStep3>();
  first->hintKey = "tutor.pick_tomato";
  auto* second = create("Build", root)->addComponent<TutorStep1>();
  second->hintKey = "tutor.build_pen";
  auto* pen = create("Pen")->addComponent<Aviary>();
  second->aviary = pen;
  for (TutorStep* s : std::initializer_list<TutorStep*>{first, second}) {
    s->arrow = create(s->object().name() + "Marker");
    tc->steps.push_back(s);
  }
  UI_Ingame* ingame = openCanvas();
  ASSERT_TRUE(ingame && ingame->tutorHint && ingame->tutorHintPanel && ingame->tutorFinger);
  root->setActive(true);
  step(2);
  EXPECT_TRUE(ingame->tutorHintPanel->activeSelf());
  EXPECT_EQ(ingame->tutorHint->text, "Lauf an einer reifen Tomate vorbei");
  EXPECT_TRUE(ingame->tutorFinger->activeSelf());

  create("Tomato", hero->tomatoHolder.get());  // the first step's condition
  step();  // the tutorial moves on after the play screen's update: it shows a frame later
  step();
  ASSERT_EQ(tc->Step(), "Build");
  EXPECT_EQ(ingame->tutorHint->text, "Stell dich aufs Gehege, um es zu öffnen");
  EXPECT_FALSE(ingame->tutorFinger->activeSelf());

  pen->SetStage(AviaryStage::Open);
  step(2);
  ASSERT_TRUE(tc->isDone);
  EXPECT_FALSE(ingame->tutorHintPanel->activeSelf());
}

TEST_F(PlayScreenFeedbackTest, BalanceCountsUpToThePaidSumAndDropsAtOnce) {
  UI_Ingame* ingame = openCanvas();
  ASSERT_TRUE(ingame && ingame->balanceText);
  EXPECT_EQ(ingame->balanceText->text, "150") << "the restored balance shows at once";

  hero->SetBalance(250);
  int last = 150;
  bool between = false;
  for (int frame = 0; frame < 120 && last < 250; ++frame) {
    step();
    const int shown = std::stoi(ingame->balanceText->text);
    EXPECT_GE(shown, last) << "counts up, never back";
    EXPECT_LE(shown, 250) << "never past the balance";
    between = between || (shown > 150 && shown < 250);
    last = shown;
  }
  EXPECT_TRUE(between) << "the label passes through the sums between";
  EXPECT_EQ(ingame->balanceText->text, "250");
  EXPECT_EQ(ingame->ShownBalance(), 250);

  hero->SetBalance(240);  // a payment into a place
  EXPECT_EQ(ingame->balanceText->text, "240");
}

// The panel names the bought item in the player's language, shows its icon, and a finger on
// its confirm button (the pointer path, as a player presses it) closes it.
TEST_F(PlayScreenFeedbackTest, WellDonePanelNamesThePurchaseAndClosesUnderAFinger) {
  struct Case {
    Quarn::Language lang;
    bool bed;
    const char* name;
  } cases[] = {{Quarn::Language::English, false, "CAT"},
               {Quarn::Language::Russian, true, "ГРЯДКА"},
               {Quarn::Language::German, false, "KATZE"}};
  UI_Ingame* ingame = openCanvas();
  ASSERT_TRUE(ingame);
  WellDonePanel* panel = UIMain::main()->wellDonePanel.get();
  ASSERT_TRUE(panel && panel->confirmButton && panel->itemName && panel->penIcon && panel->bedIcon);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    speak(c.lang);
    if (c.bed) {
      WorldEvents::get().OnCompleteBuyGardenItem("Bed2");
      hero->OnCompleteBuyGardenItem.invoke();
    } else {
      WorldEvents::get().OnCompleteBuyAviaryItem("Cat");
      hero->OnCompleteBuyAviaryItem.invoke();
    }
    ASSERT_TRUE(panel->object().activeSelf());
    EXPECT_EQ(panel->itemName->text, c.name);
    EXPECT_EQ(panel->bedIcon->activeSelf(), c.bed);
    EXPECT_EQ(panel->penIcon->activeSelf(), !c.bed);
    stepSeconds(WellDonePanel::kPopTime + 0.1f);
    tap(*engine::ui::rectOf(panel->confirmButton->object()));
    EXPECT_FALSE(panel->object().activeSelf());
  }
}

}  // namespace
}  // namespace petshop
