// Every control a player can touch, pressed the way a finger presses it (a pointer down and up
// on the control's middle, through the canvas's event system), on the desktop's landscape
// window and on an upright emulated phone; each case checks what the press did.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/preferences.h"
#include "engine/ui/events.h"
#include "engine/ui/joystick.h"
#include "engine/ui/selectable.h"
#include "game/ui/ui_main.h"
#include "game/world/player_controller.h"
#include "in_process_game.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/ads/local_ad_network.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/hidden_information.h"
#include "quarn/shell/hidden_window.h"
#include "quarn/shell/warning_panel.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using engine::ui::RectTransform;
using petshop::testing::InProcessGame;
using Quarn::Language;

bool IsUnder(const SceneObject* o, const SceneObject& root) {
  for (; o; o = o->parent())
    if (o == &root) return true;
  return false;
}

class TouchControlsTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("petshop_touch_" + std::string(GetParam()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Quarn::HiddenInformation::Reset();
    game = std::make_unique<InProcessGame>(
        petshop::testing::GameOptions{.device = GetParam(), .dataDir = (dir / "D").string()});
    ASSERT_EQ(game->error(), "");
    ASSERT_TRUE(game->StepUntil([&] {
      petshop::UI_Ingame* screen = game->Find<petshop::UI_Ingame>();
      return game->engine().activeScene().name() == "Shop" && screen &&
             screen->object().activeInHierarchy() && petshop::PlayerController::Instance();
    }));
    game->Step(60);
  }
  void TearDown() override {
    game.reset();
    Quarn::HiddenInformation::Reset();
    fs::remove_all(dir);
  }

  // The active object of that name, under `root` when given (depth first).
  SceneObject* Named(const std::string& name, SceneObject* root = nullptr) {
    for (SceneObject* o : game->AllObjects())
      if (o->activeInHierarchy() && o->name() == name && (!root || IsUnder(o, *root))) return o;
    return nullptr;
  }
  void Tap(SceneObject* o) {
    ASSERT_NE(o, nullptr);
    auto* rt = o->getComponent<RectTransform>();
    ASSERT_NE(rt, nullptr) << o->path();
    game->Tap(*rt);
  }
  static engine::Vec2 Middle(SceneObject& o) {
    auto* rt = o.getComponent<RectTransform>();
    if (engine::ui::Canvas* c = engine::ui::rootCanvasOf(o)) c->updateLayout();
    return rt->localToScreen(rt->rect().center());
  }
  // The active button whose label reads `text` (any scene, the persistent one included).
  SceneObject* Labelled(const std::string& text) {
    std::vector<SceneObject*> all = game->AllObjects();
    game->engine().persistentScene().forEachObject([&](SceneObject& o) { all.push_back(&o); });
    for (SceneObject* o : all)
      if (o->activeInHierarchy() && o->getComponent<engine::ui::Button>())
        for (const std::string& t : InProcessGame::TextsUnder(*o))
          if (t == text) return o;
    return nullptr;
  }
  SceneObject& PlayScreen() { return game->Find<petshop::UI_Ingame>()->object(); }
  SceneObject* PauseWindow() { return Named("Window", Named("PausePanel")); }
  bool IsOn(SceneObject* row) {
    auto* t = row ? row->getComponent<engine::ui::Toggle>() : nullptr;
    return t && t->isOn();
  }
  // Opens the pause panel with the play screen's pause button and waits for its tween.
  void OpenPause() {
    Tap(Named("PauseButton", &PlayScreen()));
    game->Step(40);
    ASSERT_NE(PauseWindow(), nullptr);
  }

  fs::path dir;
  std::unique_ptr<InProcessGame> game;
};

// A press on any control of the play screen, the open language list included, lands on that
// control: the joystick's touch area, which covers much of the screen, lies under them all.
TEST_P(TouchControlsTest, NoControlLiesUnderTheJoystick) {
  Tap(Named("LanguageButton", &PlayScreen()));
  game->Step(40);
  std::vector<engine::ui::Selectable*> controls;
  for (SceneObject* o : game->AllObjects())
    if (o->activeInHierarchy() && IsUnder(o, PlayScreen()))
      if (auto* s = o->getComponent<engine::ui::Selectable>()) controls.push_back(s);
  ASSERT_GE(controls.size(), 5u);  // pause, language button, three language rows
  for (engine::ui::Selectable* s : controls) {
    const auto hits = engine::ui::EventSystem::raycastAll(Middle(s->object()));
    ASSERT_FALSE(hits.empty()) << s->object().path();
    EXPECT_TRUE(IsUnder(hits.front().object, s->object()))
        << s->object().path() << " is covered by " << hits.front().object->path();
  }
}

// The play screen's flag opens its list, a row switches the language (and it is stored), and
// the pause panel's list, opened while the game is paused, marks the same language and
// switches it too; the play screen's list follows.
TEST_P(TouchControlsTest, TheLanguagePickersWorkByTouchAndBothMarkTheCurrentLanguage) {
  auto* stick = game->Find<petshop::UI_Ingame>()->Joystick();
  Tap(Named("LanguageButton", &PlayScreen()));
  game->Step(40);
  SceneObject* german = Named("German", &PlayScreen());
  ASSERT_NE(german, nullptr);
  EXPECT_TRUE(IsOn(Named("English", &PlayScreen())));
  Tap(german);
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(Quarn::Languages::GetLanguage(), Language::German);
  EXPECT_EQ(engine::Preferences::shared().getInt("CurrentLanguage", -1), int(Language::German));
  EXPECT_TRUE(IsOn(german));
  EXPECT_FALSE(IsOn(Named("English", &PlayScreen())));

  OpenPause();
  ASSERT_EQ(game->engine().time().timeScale, 0);
  SceneObject* window = PauseWindow();
  EXPECT_TRUE(IsOn(Named("German", window))) << "the pause list shows a stale language";
  EXPECT_FALSE(IsOn(Named("English", window)));
  // Its list slides open although game time stands still, over the panel's own rows.
  Tap(Named("LanguageButton", window));
  game->Step(40);
  SceneObject* russian = Named("Russian", window);
  ASSERT_NE(russian, nullptr);
  const auto hits = engine::ui::EventSystem::raycastAll(Middle(*russian));
  ASSERT_FALSE(hits.empty());
  EXPECT_TRUE(IsUnder(hits.front().object, *russian)) << "the list did not open while paused";
  Tap(russian);
  EXPECT_EQ(Quarn::Languages::GetLanguage(), Language::Russian);
  EXPECT_TRUE(IsOn(Named("Russian", &PlayScreen())));
  EXPECT_FALSE(IsOn(Named("German", &PlayScreen())));
}

// The pause panel's switches and Resume, and its rows closing up where a platform has no
// vibration (no hole in the panel).
TEST_P(TouchControlsTest, PausePanelSwitchesAndResumeByTouch) {
  OpenPause();
  SceneObject* window = PauseWindow();
  const bool phone = std::string(GetParam()) != "desktop";
  EXPECT_EQ(Named("Vibro", window) != nullptr, phone);

  // One column, top to bottom, a fixed gap between neighbours and none left for a hidden row.
  std::vector<RectTransform*> rows;
  for (SceneObject* c : window->children())
    if (c->activeSelf()) rows.push_back(c->getComponent<RectTransform>());
  ASSERT_GE(rows.size(), 5u);
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_NEAR(rows[i - 1]->offsetMin().y - rows[i]->offsetMax().y, 16, 0.5f)
        << "gap above " << rows[i]->object().name();
  // The panel ends below its last row (Resume) by its padding.
  EXPECT_NEAR(rows.back()->offsetMin().y, 32, 0.5f);

  Tap(Named("Sounds", window));
  EXPECT_TRUE(Quarn::AudioControllerBase::IsMuted());
  Tap(Named("Sounds", window));
  EXPECT_FALSE(Quarn::AudioControllerBase::IsMuted());
  Tap(Named("Music", window));
  EXPECT_TRUE(Quarn::AudioControllerBase::GetGroup(2).IsMuted());
  if (phone) {
    const bool before = IsOn(Named("Vibro", window));
    Tap(Named("Vibro", window));
    EXPECT_NE(IsOn(Named("Vibro", window)), before);
  }
  Tap(Named("Resume", window));
  game->Step(40);
  EXPECT_EQ(PauseWindow(), nullptr);
  EXPECT_EQ(game->engine().time().timeScale, 1);
}

// The quit question (the back key) has no title strip of its own, and its Cancel closes it.
TEST_P(TouchControlsTest, QuitQuestionCancelByTouch) {
  engine::Input::setKey(engine::Application::backKey(), true);
  game->Step();
  engine::Input::setKey(engine::Application::backKey(), false);
  game->Step(40);
  Quarn::WarningPanel* question = Quarn::WarningPanel::Registered();
  ASSERT_TRUE(Quarn::WarningPanel::IsShown());
  ASSERT_NE(question, nullptr);
  SceneObject* window = question->object().findChild("Window");
  ASSERT_NE(window, nullptr);
  SceneObject* header = window->findChild("Title/Header");
  EXPECT_TRUE(!header || !header->activeInHierarchy()) << "an empty header strip";
  Tap(window->findChild("Cancel"));
  game->Step(60);
  EXPECT_FALSE(Quarn::WarningPanel::IsShown());
  EXPECT_FALSE(game->engine().quitRequested());
}

// "Cancel" on the hidden menu's code screen gives back the level as it was: the same hero
// where he stood, the play screen taking presses again.
TEST_P(TouchControlsTest, CodeScreenCancelGivesTheLevelBack) {
  petshop::PlayerController* hero = petshop::PlayerController::Instance();
  const engine::Vec3 at = hero->transform().position() + engine::Vec3(1.5f, 0, 1.5f);
  hero->transform().setPosition(at);
  game->Step();
  engine::ui::Text* label = game->Find<petshop::UI_Ingame>()->levelText.get();
  for (int i = 0; i < 6; ++i) game->Tap(*label->rectTransform());
  std::shared_ptr<Quarn::AccessGateWindow> gate = Quarn::HiddenInformation::currentGate();
  ASSERT_NE(gate, nullptr);
  game->Step(30);
  SceneObject* cancel = &gate->cancelButton->object();
  gate.reset();
  Tap(cancel);
  ASSERT_TRUE(game->StepUntil([&] { return game->engine().activeScene().name() == "Shop"; }, 60));
  game->Step(10);
  EXPECT_EQ(petshop::PlayerController::Instance(), hero) << "the level was loaded again";
  EXPECT_LT(glm::length(hero->transform().position() - at), 0.1f);
  EXPECT_EQ(game->engine().findScene(Quarn::HiddenInformation::kMenuSceneName), nullptr);
  OpenPause();
}

// The hidden menu by touch: the code typed into its field and "Enter"; every switch of its
// rows flips under a press; "Rewarded" plays the advert and its close gives the menu back;
// "Close" returns to a level that takes presses.
TEST_P(TouchControlsTest, HiddenMenuRowsAndActionsByTouch) {
  const bool phone = std::string(GetParam()) != "desktop";
  // A phone's ads manager comes a few seconds after the start.
  if (phone) {
    ASSERT_TRUE(game->StepUntil([] { return bool(Quarn::AdsManager::current()); }, 900));
  }
  engine::ui::Text* label = game->Find<petshop::UI_Ingame>()->levelText.get();
  for (int i = 0; i < 6; ++i) game->Tap(*label->rectTransform());
  std::shared_ptr<Quarn::AccessGateWindow> gate = Quarn::HiddenInformation::currentGate();
  ASSERT_NE(gate, nullptr);
  Tap(&gate->passwordInput->object());
  engine::Input::addText(Quarn::QuarnSettings::settings().hidden_menu_access_code);
  game->Step();
  Tap(&gate->enterButton->object());
  gate.reset();
  auto menu = Quarn::HiddenInformation::currentWindow();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(game->StepUntil([&] { return !menu->building(); }, 120));
  game->Step(5);

  int switches = 0;
  for (const auto& row : menu->rows)
    for (SceneObject* o : game->AllObjects())
      if (o->activeInHierarchy() && IsUnder(o, row->object()))
        if (auto* t = o->getComponent<engine::ui::Toggle>()) {
          const bool before = t->isOn();
          Tap(o);
          EXPECT_NE(t->isOn(), before) << o->path();
          Tap(o);
          EXPECT_EQ(t->isOn(), before) << o->path();
          ++switches;
        }
  EXPECT_GE(switches, 4);  // test helper, debug, unlock progress, music, debug ads

  // A phone's advert shows (headless it has no picture: its close is pressed through the ad
  // network); a desktop has none, and the refusal ends the same way.
  auto* network =
      dynamic_cast<Quarn::Mediation::LocalAdNetwork*>(Quarn::Mediation::Service::network().get());
  if (phone) {
    ASSERT_NE(network, nullptr);
    network->SetReady(Quarn::Mediation::AdFormat::Rewarded, true);
  }
  Tap(Labelled("Rewarded"));
  if (phone) {
    EXPECT_EQ(Labelled("Close"), nullptr);  // the menu makes way
    ASSERT_TRUE(game->StepUntil([&] { return network->visibleAd().has_value(); }, 120));
    game->Step(30);
    EXPECT_TRUE(network->Close());
  }
  ASSERT_TRUE(game->StepUntil([&] { return Labelled("Close") != nullptr; }, 120))
      << "the menu did not come back after the advert";

  Tap(Labelled("Close"));
  menu.reset();
  ASSERT_TRUE(game->StepUntil(
      [&] {
        auto* screen = game->Find<petshop::UI_Ingame>();
        return game->engine().activeScene().name() == "Shop" && screen &&
               screen->object().activeInHierarchy();
      },
      1800));
  game->Step(30);
  OpenPause();
}

// On a phone the banner's strip at the bottom is not the joystick's: its area starts above
// the strip, and a press on the strip starts no drag. The code screen shows no banner.
TEST_P(TouchControlsTest, TheBannerStripIsNotTheJoysticks) {
  if (std::string(GetParam()) == "desktop") GTEST_SKIP() << "no adverts on a desktop";
  ASSERT_TRUE(game->StepUntil([] { return Quarn::AdsManager::GetBannerVisible(); }, 900));
  game->Step(5);
  const engine::Vec2 banner = Quarn::AdsManager::GetBannerSizeInPX();
  ASSERT_GT(banner.y, 0);
  auto* stick = game->Find<petshop::UI_Ingame>()->Joystick();
  auto* area = stick->object().getComponent<RectTransform>();
  if (engine::ui::Canvas* c = engine::ui::rootCanvasOf(stick->object())) c->updateLayout();
  EXPECT_GE(area->localToScreen(area->rect().min()).y, banner.y - 0.5f);
  const engine::Vec2 onStrip(float(engine::Screen::width()) / 2, banner.y / 2);
  engine::Input::setPointer(0, onStrip, true);
  game->Step();
  EXPECT_FALSE(stick->dragging());
  engine::Input::setPointer(0, onStrip, false);
  game->Step();

  // The hidden menu's code screen has no banner; the level it gives back has it again.
  engine::ui::Text* label = game->Find<petshop::UI_Ingame>()->levelText.get();
  for (int i = 0; i < 6; ++i) game->Tap(*label->rectTransform());
  std::shared_ptr<Quarn::AccessGateWindow> gate = Quarn::HiddenInformation::currentGate();
  ASSERT_NE(gate, nullptr);
  game->Step(5);
  EXPECT_FALSE(Quarn::AdsManager::GetBannerVisible()) << "the banner shows over the code screen";
  gate->CancelGate();
  gate.reset();
  ASSERT_TRUE(game->StepUntil([] { return Quarn::AdsManager::GetBannerVisible(); }, 120));
}

INSTANTIATE_TEST_SUITE_P(LandscapeAndPortrait, TouchControlsTest,
                         ::testing::Values("desktop", "android"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
