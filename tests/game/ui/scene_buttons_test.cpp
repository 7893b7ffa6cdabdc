// The scene buttons: a click switches to the named scene (or the enumerated one) and may reset
// the analytics game mode; the back key switches once, however often it is pressed.

#include "game/ui/scene_buttons.h"

#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine_fixture.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/key_listener.h"

namespace petshop {
namespace {

class SceneButtonsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Quarn::SceneLoaderBase::Reset();
    Quarn::KeyListener::Reset();
    engine::Input::reset();
    engine().addSystem(&input_);
  }
  void TearDown() override {
    engine().removeSystem(&input_);
    engine::Input::reset();
    Quarn::KeyListener::Reset();
    Quarn::SceneLoaderBase::Reset();
    Quarn::AnalyticsManager::game_mode = 0;
    Quarn::QuarnDebugExtensions::Reset();
    EngineTest::TearDown();
  }
  void PressEscape() {
    engine::Input::setKey(engine::Key::Escape, true);
    step();
    engine::Input::setKey(engine::Key::Escape, false);
    step();
  }

 private:
  engine::InputSystem input_;
};

TEST_F(SceneButtonsTest, ButtonGoesToItsSceneAndMayResetTheGameMode) {
  auto* button = create("Button")->addComponent<GoToSceneButton>();
  button->target = Scenes::MainMenu;
  EXPECT_EQ(button->TargetName(), "MainMenu");
  button->safeTarget = "Shop";  // a name wins over the enumeration
  button->resetGameMode = true;
  Quarn::AnalyticsManager::game_mode = 3;
  engine::ui::PointerEventData click;
  button->onPointerClick(click);
  EXPECT_EQ(Quarn::SceneLoaderBase::GetTargetSceneName(), "Shop");
  EXPECT_TRUE(Quarn::SceneLoaderBase::IsLoadingLevel());
  EXPECT_EQ(Quarn::AnalyticsManager::game_mode, 0);
}

TEST_F(SceneButtonsTest, BackKeySwitchesOnceEvenWhenPressedAgain) {
  auto* back = create("Back")->addComponent<SwitchBackToScene>();
  back->target_scene = Scenes::MainMenu;
  Quarn::QuarnDebugExtensions::SetEnabled(Quarn::QuarnDebug::SceneLoader, true);
  engine::LogCapture log;
  PressEscape();
  ASSERT_TRUE(Quarn::SceneLoaderBase::IsLoadingLevel());
  const Quarn::TransitionPtr first = Quarn::SceneLoaderBase::GetTransitionHandler();
  PressEscape();  // the key listener is silent during the transition
  EXPECT_EQ(Quarn::SceneLoaderBase::GetTransitionHandler(), first);
  size_t switches = 0;
  for (const std::string& line : log.messages(engine::LogLevel::Info))
    switches += line.find("Apply TransitionHandlerMain: MainMenu") != std::string::npos;
  EXPECT_EQ(switches, 1u);
  EXPECT_FALSE(log.contains(engine::LogLevel::Error, "There is still a transition"));

  back->object().setActive(false);  // unsubscribed; the key stays watched for others
  EXPECT_EQ(Quarn::KeyListener::keys_to_check.size(), 1u);
}

}  // namespace
}  // namespace petshop
