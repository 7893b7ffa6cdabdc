// The hidden menu: the click series, the access gate, the menu built one step per frame with
// the extensions of the table, and closing back to the scene it was opened from.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/data/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/events.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/hidden_information.h"
#include "quarn/shell/hidden_window.h"
#include "quarn/shell/test_helper.h"
#include "shell_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using engine::ui::RectTransform;
using Window = HiddenInformation::HiddenWindow;
using E = HiddenMenuExtensions;

// Drives a HiddenInformation component from its click series through the code gate to the menu
// window and back to a scene. Each test starts in a "Menu" scene loaded from files written into
// the fixture's directory, with 0415 as the access code. Clicks feeds the component, OpenMenu
// carries on through the gate to the window, and StepUntilBuilt runs the engine until the window
// has finished building. Gate and window are reached through static accessors, so that shared
// state is reset around each test. Tests that add extensions do so before OpenMenu, because the
// build that follows is what calls them.
class HiddenMenuTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    HiddenInformation::Reset();
    engine::Screen::setSize(1280, 720);
    UseSettings(R"({"hidden_menu_access_code": "0415"})");
    std::filesystem::create_directories(dir() / "assets" / "scenes");
    // The build list names the only scenes these tests can go to; the fallback test relies on
    // "Gone" and "Nowhere" being absent from it.
    std::ofstream(dir() / "assets" / "build.json") << R"({"scenes": ["InitScene", "Menu"]})";
    for (const char* name : {"InitScene", "Menu"})
      std::ofstream(dir() / "assets" / "scenes" / (std::string(name) + ".json"))
          << R"({"format": "scene", "objects": [{"name": "Logo"}]})";
    ASSERT_NE(engine::SceneManager::of(engine()).loadScene("Menu"), nullptr);
    // The component is created only after "Menu" is loaded, so that it lives in the scene the menu
    // must later return to.
    logo = create("Clickable")->addComponent<HiddenInformation>();
  }
  void TearDown() override {
    // Static state outlives a test object. Without this a gate or a running transition from one
    // test could still be found by the next.
    HiddenInformation::Reset();
    SceneLoaderBase::Reset();
    ShellTest::TearDown();
  }
  // Each click gets its own engine step, as real clicks would. The steps are short enough that six
  // clicks in a row still fall inside one 8 s series.
  void Clicks(int n) {
    for (int i = 0; i < n; ++i) {
      logo->Click();
      step();
    }
  }
  std::string Active() { return engine().activeScene().name(); }
  // Opens the gate and enters the code: the menu is then open on its first step.
  std::shared_ptr<Window> OpenMenu() {
    // Six is the exact length of a series. If the gate did not open, null is returned, so callers
    // assert on the result before using it.
    Clicks(6);
    auto gate = HiddenInformation::currentGate();
    if (!gate) return nullptr;
    gate->passwordInput->setText("0415");
    gate->Enter();
    return HiddenInformation::currentWindow();
  }
  // The limit makes a build that never ends fail the caller's assertion instead of hanging the
  // run.
  bool StepUntilBuilt(const std::shared_ptr<Window>& w) {
    return runner().runUntil([&] { return !w->building(); }, 60);
  }

  // A plain pointer into the loaded scene: it is no longer valid once that scene has been
  // unloaded, and a test that goes on after that must create a new component.
  HiddenInformation* logo = nullptr;
};

TEST_F(HiddenMenuTest, TheSixthClickWithinEightSecondsOpensTheGate) {
  // One click short of a series, so the gate must still be shut.
  Clicks(5);
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);
  // A series is over 8 s after its first click: five more start from one again.
  stepSeconds(8.5);
  // If the first five still counted, the total would reach six on the first of these clicks and
  // the gate would open.
  Clicks(5);
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);
  EXPECT_EQ(Active(), "Menu");
  Clicks(1);
  std::shared_ptr<AccessGateWindow> gate = HiddenInformation::currentGate();
  ASSERT_NE(gate, nullptr);
  EXPECT_EQ(Active(), HiddenInformation::kMenuSceneName);
  EXPECT_EQ(gate->returnToSceneOnCancel, "Menu");
  EXPECT_EQ(gate->passwordInput->contentType, engine::ui::InputField::ContentType::Password);
  // The menu scene has its camera in the menu's colour; the old scene waits under the gate
  // and goes once the code is right.
  step(5);
  // The camera is looked up by name among the root objects of the active scene, which is the menu
  // scene by now.
  engine::SceneObject* camera = nullptr;
  for (engine::SceneObject* o : engine().activeScene().rootObjects())
    if (o->name() == "Camera") camera = o;
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->getComponent<engine::Camera>()->clearColor, HiddenInformation::kCameraColor);
  // Being findable here means the old scene is still loaded, although it is no longer the active
  // one. The same lookup gives null after the code is accepted.
  EXPECT_NE(engine::SceneManager::of(engine()).findScene("Menu"), nullptr);
  gate->passwordInput->setText("0415");
  gate->Enter();
  step(5);
  EXPECT_EQ(engine::SceneManager::of(engine()).findScene("Menu"), nullptr);
}

TEST_F(HiddenMenuTest, ClicksOfAnEndedSeriesDoNotAddUp) {
  // Three and three make six, so the gate would open if the pause between them did not end the
  // series.
  Clicks(3);
  stepSeconds(8.5);
  Clicks(3);
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);
  // The count is 3 and not 6: the first click after the pause started a new series.
  EXPECT_EQ(logo->clicksInRow, 3);
  // While the component is inactive its clicks are ignored. Had they counted, 3 + 6 would have
  // passed the limit of six.
  logo->active = false;
  Clicks(6);
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);
  // The pending reset goes with its component.
  logo->active = true;
  // Leaves a series unfinished, with its 8 s reset still to come. Destroying the component and
  // stepping 9 s goes past that moment; there is no assertion, the test passes if nothing touches
  // the destroyed component.
  Clicks(2);
  engine().destroy(&logo->object());
  stepSeconds(9);
}

TEST_F(HiddenMenuTest, OnlyTheExactCodeOpensAndNothingOfItIsLogged) {
  engine::LogCapture log;
  Clicks(6);
  auto gate = HiddenInformation::currentGate();
  ASSERT_NE(gate, nullptr);
  // Digits only; compared as text, so the leading zero counts.
  for (const char* wrong : {"415", "4150", "0416", "00415"}) {
    gate->passwordInput->setText(wrong);
    gate->Enter();
    EXPECT_EQ(HiddenInformation::currentWindow(), nullptr) << wrong;
  }
  // The field drops the letter as the text is set, which leaves the right code in it. Nothing
  // opens until Enter is called.
  gate->passwordInput->setText("04x15");
  EXPECT_EQ(gate->passwordInput->text(), "0415");
  step();
  EXPECT_NE(HiddenInformation::currentGate(), nullptr);
  // Entries of every level are searched. "415" is also part of "4150" and "00415", so those
  // attempts are covered too.
  for (const engine::LogEntry& e : log.entries())
    for (const char* secret : {"0415", "415", "0416"})
      EXPECT_EQ(e.message.find(secret), std::string::npos) << e.message;

  gate->passwordInput->setText("0415");
  gate->Enter();
  auto window = HiddenInformation::currentWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->backToSceneName, "Menu");
  EXPECT_TRUE(HiddenInformation::isOpened);
  // The gate's objects are checked after one more step, once their destruction has been carried
  // out.
  step();
  EXPECT_EQ(gate->canvasObject.get(), nullptr);  // destroyed on success
  // The test's own reference is dropped first, so that the accessor is not asked about a gate that
  // only this test keeps alive.
  gate.reset();
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);
}

TEST_F(HiddenMenuTest, TheGateGivesTheReturnSceneOrLoadsItOnCancel) {
  std::string got;
  // A gate opened directly, without the menu: on the right code its callback receives the return
  // scene's name. The last argument turns off the destruction on success.
  auto gate = AccessGateWindow::Open(
      "1234", [&](const std::string& s) { got = s; }, "Menu", false);
  gate->passwordInput->setText("1234");
  gate->Enter();
  EXPECT_EQ(got, "Menu");
  EXPECT_NE(gate->canvasObject.get(), nullptr);  // kept: not destroyed on success

  // The menu's own gate covers the scene without ending it: "Cancel" gives back the very same
  // objects (nothing reloaded, nothing reset), running again and seen again.
  engine::SceneObject* camObj = create("SceneCamera");
  auto* cam = camObj->addComponent<engine::Camera>();
  // Set explicitly so that the drop to 0 under the gate and the return to 1 after it are both real
  // changes.
  engine().time().timeScale = 1;
  // Taken before the gate opens and compared after the cancel: a reloaded scene would hold a new
  // component, not this one.
  const engine::Ref<HiddenInformation> before = logo;
  Clicks(6);
  auto menuGate = HiddenInformation::currentGate();
  ASSERT_NE(menuGate, nullptr);
  EXPECT_EQ(Active(), HiddenInformation::kMenuSceneName);
  EXPECT_FALSE(cam->enabled());  // the red code screen alone is seen
  EXPECT_EQ(engine().time().timeScale, 0);
  menuGate->CancelGate();
  menuGate.reset();
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "Menu"; }, 60));
  step(3);
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);  // gone with the menu scene
  EXPECT_EQ(engine().findScene(HiddenInformation::kMenuSceneName), nullptr);
  EXPECT_EQ(before.get(), logo) << "the scene was loaded again";
  EXPECT_TRUE(cam->enabled());
  EXPECT_EQ(engine().time().timeScale, 1);
}

TEST_F(HiddenMenuTest, AMissingOrMalformedCodeKeepsTheMenuLockedAndIsLoggedOnce) {
  // The three ways to have no usable code: the key is absent, a character is not a digit, or there
  // are five digits instead of four.
  for (const char* settings : {R"({})", R"({"hidden_menu_access_code": "12a4"})",
                               R"({"hidden_menu_access_code": "12345"})"}) {
    // Both resets are needed for each case: the settings are kept after their first use, and the
    // error is expected once again for every new case.
    QuarnSettings::Reset();
    HiddenInformation::Reset();
    UseSettings(settings);
    engine::LogCapture log;
    // Twelve clicks are two full series, so the menu is asked for twice while the error may appear
    // only once.
    Clicks(12);
    EXPECT_EQ(HiddenInformation::currentGate(), nullptr) << settings;
    EXPECT_EQ(Active(), "Menu");
    ASSERT_EQ(log.count(LogLevel::Error), 1u) << settings;
    EXPECT_TRUE(log.contains(LogLevel::Error, "hidden_menu_access_code"));
    // The error names the setting but must not repeat its value.
    for (const char* value : {"12a4", "12345"}) EXPECT_FALSE(log.contains(LogLevel::Error, value));
  }
}

TEST_F(HiddenMenuTest, NotOpenedWhileASceneTransitionRuns) {
  SceneLoaderBase::SwitchToScene("Menu", 0.5f);
  ASSERT_TRUE(SceneLoaderBase::IsLoadingLevel());
  engine::LogCapture log;
  // Clicked without stepping in between, so the transition cannot advance or end halfway through
  // the series.
  for (int i = 0; i < 6; ++i) logo->Click();  // the transition will replace the logo's scene
  EXPECT_EQ(HiddenInformation::currentGate(), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "transition"));
  // The transition is run to its end, so that the test does not finish with a scene switch under
  // way.
  ASSERT_TRUE(runner().runUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 600));
}

TEST_F(HiddenMenuTest, CloseRunsTheClosingExtensionsAndReturns) {
  int closed = 0;
  // The braces hold the extension point and the priority; the name after them identifies the
  // extension in the log when it fails.
  E::Add({HiddenMenuExtension::OnClosed, 0}, "Test.OnClosed", E::OnClosedFn([&] { ++closed; }));
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(StepUntilBuilt(window));
  EXPECT_FLOAT_EQ(window->progress, 1);
  EXPECT_FLOAT_EQ(window->safeAreaTopOffset, 0);  // a desktop screen has no inset
  window->CloseWindow();
  window->CloseWindow();  // a second press changes nothing
  EXPECT_EQ(closed, 1);
  // Released before the last check, which expects that no window is left once the scene is back.
  window.reset();
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "Menu"; }, 60));
  step(2);
  // The scene returned to must have a current event system, or its interface could not be clicked.
  EXPECT_NE(engine::ui::EventSystem::current(), nullptr);
  EXPECT_EQ(HiddenInformation::currentWindow(), nullptr);
}

TEST_F(HiddenMenuTest, CloseFallsBackToTheFirstSceneWhenTheRememberedOneCannotLoad) {
  UseSettings(R"({"hidden_menu_access_code": "0415", "first_scene_name": "Menu"})");
  QuarnSettings::Reset();  // read again on next use
  engine::LogCapture log;
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(StepUntilBuilt(window));
  // Replaced after the build, so that only the close has to deal with a scene that cannot load.
  // The settings name "Menu" as first scene, and the close goes there.
  window->backToSceneName = "Gone";  // not in the build list
  window->CloseWindow();
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Gone'"));
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "Menu"; }, 60));

  // With no scene to go to, the button stays alive.
  UseSettings(R"({"hidden_menu_access_code": "0415", "first_scene_name": "Nowhere"})");
  QuarnSettings::Reset();
  // The previous component belonged to the scene that was left when the menu opened, so the click
  // series needs a new one.
  logo = create("Clickable")->addComponent<HiddenInformation>();  // in the new Menu scene
  window = OpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(StepUntilBuilt(window));
  window->backToSceneName = "Gone";
  window->CloseWindow();
  // The failed close must not leave the window marked as closing, or the second CloseWindow below
  // would be ignored like a repeated press.
  EXPECT_FALSE(window->closing());
  EXPECT_TRUE(log.contains(LogLevel::Error, "hidden menu: no scene to close to"));
  window->backToSceneName = "Menu";
  window->CloseWindow();
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "Menu"; }, 60));
}

TEST_F(HiddenMenuTest, RateAppAsksTheStoreForAReview) {
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(StepUntilBuilt(window));
  // The first control of the fixed row is the rating button; a change to that row's order breaks
  // this lookup.
  auto* rate = window->rows[0]->object().child(0)->getComponent<engine::ui::Button>();
  ASSERT_NE(rate, nullptr);
  engine::LogCapture log;
  rate->click();
  step(2);
  // This warning would mean that the request found no service to go to. The one expected below
  // shows that it got as far as the launch.
  EXPECT_FALSE(log.contains(LogLevel::Warning, "no review service"));
  // No review plug-in here: the launch fails and the store page is the fallback.
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Launch In-App review failed"));
}

TEST_F(HiddenMenuTest, TheMenuStartsBelowTheTopInsetOfTheSafeArea) {
  // 648 of 720 pixels are usable, which leaves 72 at the top, and 72 / 720 = 0.1.
  engine::Screen::setSafeArea({0, 0, 1280, 648});  // a notch of a tenth of the height
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  // The offset is in canvas units, not pixels, so it is compared with a tenth of the canvas
  // height. It is already set when the window opens, without waiting for the build.
  RectTransform* canvas = window->baseTran->object().parent()->getComponent<RectTransform>();
  EXPECT_GT(canvas->rect().height, 0);
  EXPECT_NEAR(window->safeAreaTopOffset, canvas->rect().height * 0.1f, 0.01f);
}

TEST_F(HiddenMenuTest, CloseDuringTheBuildStopsIt) {
  int blocks = 0;
  // The comma expression counts the call and returns the height unchanged, so the block takes no
  // room.
  E::Add({HiddenMenuExtension::GUIBlock, 0}, "Test.Block",
         E::GUIBlockFn([&](RectTransform&, float h) { return ++blocks, h; }));
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  // One step leaves the build unfinished; without that, the close would not interrupt anything.
  step();
  ASSERT_TRUE(window->building());
  window->CloseWindow();
  EXPECT_FALSE(window->building());
  // Watches the window without keeping it alive. If it expires after the reset, nothing of the
  // stopped build still holds it.
  std::weak_ptr<Window> gone = window;
  window.reset();
  ASSERT_TRUE(runner().runUntil([&] { return Active() == "Menu"; }, 60));
  // Extra steps give a build that had not really stopped the time to reach the block.
  step(10);
  EXPECT_EQ(blocks, 0);
  EXPECT_TRUE(gone.expired());
}

TEST_F(HiddenMenuTest, ExtensionsRunInPriorityOrderInRowsAndBlocksThatChain) {
  // The size is set before the menu opens, because the number of controls per row follows from it.
  engine::Screen::setSize(720, 1280);  // portrait: four controls per row
  std::vector<std::string> order;
  // The name is captured by value, since the extension runs long after this call has returned. The
  // order list is captured by reference and must outlive the build.
  auto utility = [&](const std::string& name) {
    return E::ContainerFn([&order, name](RectTransform& row) {
      order.push_back(name);
      CanvasConstructor::AddButton(&row, name, [] {});
    });
  };
  // With the framework's two (priorities 100 and 0) these make five Utility controls.
  E::Add({HiddenMenuExtension::Utility, 0}, "Test.A", utility("A"));
  // Added second but with priority 5, so it runs before A and C. Those two share priority 0 and
  // keep the order they were added in: B, A, C.
  E::Add({HiddenMenuExtension::Utility, 5}, "Test.B", utility("B"));
  E::Add({HiddenMenuExtension::Utility, 0}, "Test.C", utility("C"));
  E::Add({HiddenMenuExtension::BuildInfo, 0}, "Test.Info",
         E::BuildInfoFn([](std::string& text) { text += "Extra: <b>1</b>\n"; }));
  // Throws in place of adding a line. The failure is logged with the extension's name, and
  // Test.Line after it must still run.
  E::Add({HiddenMenuExtension::GUILine, 0}, "Test.Broken",
         E::ContainerFn([](RectTransform&) { throw std::runtime_error("no line"); }));
  E::Add({HiddenMenuExtension::GUILine, 0}, "Test.Line",
         E::ContainerFn([](RectTransform& c) { CanvasConstructor::AddHorizontal(&c); }));
  std::vector<float> heights;
  // A block receives the height used so far and returns the new one. From a start of h, Test.First
  // returns h + 100; Test.Second, lower in priority, receives that and returns h + 150.
  E::Add({HiddenMenuExtension::GUIBlock, 0}, "Test.First",
         E::GUIBlockFn([&](RectTransform&, float h) { return heights.push_back(h), h + 100; }));
  E::Add({HiddenMenuExtension::GUIBlock, -1}, "Test.Second",
         E::GUIBlockFn([&](RectTransform&, float h) { return heights.push_back(h), h + 50; }));
  int guiCalls = 0;
  HiddenInformation::onCreateGUI.Add([&](RectTransform&) { ++guiCalls; });

  engine::LogCapture log;
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(StepUntilBuilt(window));

  EXPECT_EQ(order, (std::vector<std::string>{"B", "A", "C"}));
  // The fixed row, then 4 and 1 (the framework's two are in the first of them).
  ASSERT_EQ(window->rows.size(), 3u);
  EXPECT_EQ(window->rows[0]->object().children().size(), 4u);
  EXPECT_EQ(window->rows[1]->object().children().size(), 4u);
  EXPECT_EQ(window->rows[2]->object().children().size(), 1u);
  // Three rows and one line, 70 each.
  EXPECT_FLOAT_EQ(window->controlLines->sizeDelta.y, 4 * Window::singleControllLineHeight);
  EXPECT_EQ(guiCalls, 1);

  ASSERT_EQ(log.count(LogLevel::Exception), 1u);
  const std::string failure = log.messages(LogLevel::Exception)[0];
  // Only the first line is compared exactly; the text of the exception is looked for in the whole
  // message.
  EXPECT_EQ(failure.substr(0, failure.find('\n')),
            "Hidden menu attach GUILine extension failed. Target: Test.Broken");
  EXPECT_NE(failure.find("no line"), std::string::npos);

  ASSERT_EQ(heights.size(), 2u);
  EXPECT_FLOAT_EQ(heights[1], heights[0] + 100);
  EXPECT_FLOAT_EQ(window->contentHeight, heights[0] + 150);
  EXPECT_FLOAT_EQ(window->mainContentTran->sizeDelta.y, heights[0] + 150);

  const std::string& info = window->buildInfoText->text;
  // rfind with position 0 tests for a prefix. The newline added by Test.Info is left out because
  // the finished text has its trailing newline removed.
  EXPECT_EQ(info.rfind(Window::BaseBuildInfo() + "Extra: <b>1</b>", 0), 0u) << info;
  EXPECT_NE(info.back(), '\n');
  EXPECT_EQ(window->loadProgressRect.get(), nullptr);  // the bar is gone
}

TEST_F(HiddenMenuTest, TheFixedRowClearsDataAndSwitchesTheTestHelper) {
  // Saved to disk first: without an old file holding this value, the check of the file after the
  // clearing would prove nothing.
  engine::Preferences::shared().setString("PlayerData", "{\"old\": 1}");
  engine::Preferences::shared().save();
  int cleared = 0;
  HiddenInformation::OnDataCleared().Add([&] { ++cleared; });
  auto window = OpenMenu();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(StepUntilBuilt(window));
  window->ClearData();
  EXPECT_EQ(cleared, 1);
  EXPECT_FALSE(engine::Preferences::shared().hasKey("PlayerData"));
  std::ifstream file(engine::Preferences::shared().path());
  // The file is read directly, because the shared preferences could have dropped the key in memory
  // only.
  const std::string onDisk((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(onDisk.find("old"), std::string::npos);

  EXPECT_FALSE(window->testHelperToggle->isOn());
  window->testHelperToggle->setIsOn(true);
  // The helper is looked for one step after each switch, not at the moment the toggle changes.
  step();
  EXPECT_NE(HiddenInformation::TestHelper::Instance(), nullptr);
  window->testHelperToggle->setIsOn(false);
  step();
  EXPECT_EQ(HiddenInformation::TestHelper::Instance(), nullptr);
}

}  // namespace
}  // namespace Quarn
