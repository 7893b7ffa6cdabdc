// The hidden menu in the whole game on an emulated Android phone, headless: six taps on the
// level label, the code typed into the gate, the menu's build text and controls; and "Clear
// data" really clearing: neither the next save nor a pause writes the old balance back.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/platform/application.h"
#include "engine/platform/preferences.h"
#include "game/save/player_data.h"
#include "game/ui/ui_main.h"
#include "game/world/player_controller.h"
#include "in_process_game.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/hidden_information.h"
#include "quarn/shell/hidden_window.h"

namespace {

namespace fs = std::filesystem;
using petshop::testing::InProcessGame;
using Window = Quarn::HiddenInformation::HiddenWindow;

class HiddenMenuEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("petshop_hidden_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    Quarn::HiddenInformation::Reset();
  }
  void TearDown() override {
    Quarn::HiddenInformation::Reset();
    fs::remove_all(dir);
  }
  // The stored "PlayerData" text as the file on disk holds it ("" when absent).
  std::string StoredSave() {
    std::ifstream file(engine::Preferences::shared().path());
    if (!file) return {};
    const nlohmann::json prefs = nlohmann::json::parse(file, nullptr, false);
    if (!prefs.is_object()) return {};
    for (const auto& [key, value] : prefs.items()) {
      if (key == "PlayerData") return value.dump();
      if (value.is_object() && value.contains("PlayerData")) return value["PlayerData"].dump();
    }
    return {};
  }
  fs::path dir;
};

TEST_F(HiddenMenuEndToEndTest, LevelLabelCodeMenuAndAClearThatStaysClear) {
  InProcessGame game({.device = "android", .dataDir = (dir / "D").string()});
  ASSERT_EQ(game.error(), "");
  ASSERT_EQ(engine::Application::platform(), engine::RuntimePlatform::Android);
  // Into the level, with the play screen up.
  ASSERT_TRUE(game.StepUntil([&] {
    petshop::UI_Ingame* screen = game.Find<petshop::UI_Ingame>();
    return game.engine().activeScene().name() == "Shop" && screen && screen->levelText &&
           petshop::PlayerController::Instance();
  }));
  game.Step(120);
  auto* hero = petshop::PlayerController::Instance();
  hero->SetBalance(777);
  game.engine().broadcastPause(true);  // the save a phone makes when it goes to the background
  game.engine().broadcastPause(false);
  ASSERT_NE(StoredSave().find("777"), std::string::npos) << StoredSave();
  // The pause followed the application and opened the pause panel; it closes again (a short
  // animation during which its backdrop still takes taps).
  game.Step(30);

  // Six taps on the level label open the gate.
  engine::ui::Text* label = game.Find<petshop::UI_Ingame>()->levelText.get();
  ASSERT_NE(label->object().getComponent<Quarn::HiddenInformation>(), nullptr);
  for (int i = 0; i < 6; ++i) game.Tap(*label->rectTransform());
  std::shared_ptr<Quarn::AccessGateWindow> gate = Quarn::HiddenInformation::currentGate();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(game.engine().activeScene().name(), Quarn::HiddenInformation::kMenuSceneName);
  // The level waits under the code screen.
  game.Step(5);
  ASSERT_NE(game.engine().findScene("Shop"), nullptr);

  // The code, typed into the focused field; "Enter" opens the menu.
  game.Tap(*gate->passwordInput->object().getComponent<engine::ui::RectTransform>());
  engine::Input::addText(Quarn::QuarnSettings::settings().hidden_menu_access_code);
  game.Step();
  EXPECT_EQ(gate->passwordInput->text().size(), 4u);
  game.Tap(*gate->enterButton->object().getComponent<engine::ui::RectTransform>());
  gate.reset();
  std::shared_ptr<Window> menu = Quarn::HiddenInformation::currentWindow();
  ASSERT_NE(menu, nullptr);
  // The right code ends the level.
  ASSERT_TRUE(game.StepUntil([&] { return !game.engine().findScene("Shop"); }, 600));
  ASSERT_TRUE(game.StepUntil([&] { return !menu->building(); }, 60));

  const std::string& info = menu->buildInfoText->text;
  EXPECT_EQ(info.rfind(engine::Application::bundleIdentifier() + ": <b>", 0), 0u) << info;
  EXPECT_NE(info.find("Prototype:"), std::string::npos);
  EXPECT_NE(info.find("Core: "), std::string::npos);
  // The fixed row, then the Utility extensions of the framework, audio and ads.
  ASSERT_GE(menu->rows.size(), 2u);
  const auto fixed = InProcessGame::TextsUnder(menu->rows[0]->object());
  EXPECT_EQ(fixed, (std::vector<std::string>{"Rate app", "Test Helper", "Clear data", "Close"}));
  std::vector<std::string> utility;
  for (size_t r = 1; r < menu->rows.size(); ++r)
    for (const std::string& t : InProcessGame::TextsUnder(menu->rows[r]->object()))
      utility.push_back(t);
  for (const char* want : {"Debug Quarn", "Unlock progress", "Enable Music", "Debug Ads"})
    EXPECT_NE(std::find(utility.begin(), utility.end(), want), utility.end()) << want;
  // The ads panel below everything else, and its line in the build information.
  const auto blocks = InProcessGame::TextsUnder(menu->mainContentTran->object());
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), "Ads Manager"), blocks.end());
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), "- - - ADS - - -"), blocks.end());
  EXPECT_NE(info.find("|Inter delay:<b>"), std::string::npos) << info;

  // "Clear data", then "Close", then the phone goes to the background.
  menu->ClearData();
  menu->CloseWindow();
  menu.reset();
  ASSERT_TRUE(game.StepUntil([&] {
    return game.engine().activeScene().name() == "Shop" && petshop::PlayerController::Instance();
  }));
  game.Step(120);
  game.engine().broadcastPause(true);
  game.engine().broadcastPause(false);
  EXPECT_EQ(StoredSave().find("777"), std::string::npos) << StoredSave();
  EXPECT_NE(petshop::PlayerController::Instance()->Balance(), 777);
}

}  // namespace
