// The testers' overlay: what it collects from the log (on any thread), its information text,
// the time-scale slider and its toggle button on the overlay.

#include "quarn/shell/test_helper.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/render/overlay.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/audio_core_bridge.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/service_container.h"
#include "quarn/shell/active_scene_clock.h"
#include "shell_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using Helper = HiddenInformation::TestHelper;

// Feeds the testers' overlay through the log, the engine clock, the ad state and the pointer, then
// reads its public fields. The helper is added as a service component after the base fixture is
// ready. Log entries reach its error list and count only with a following frame, so tests call
// step() between logging and checking. Tests may destroy the helper and add another.
class TestHelperTest : public testing::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The screen size comes before the helper because its button rectangle and line limit are
    // derived from it.
    engine::Screen::setSize(1280, 720);
    helper = ServiceContainer::AddComponent<Helper>();
  }
  void TearDown() override {
    // A test's handler may hold a reference to one of its local variables, so it is removed before
    // anything else is torn down.
    AudioCoreBridge::SetHandler(nullptr);
    ShellTest::TearDown();
  }
  Helper* helper = nullptr;
};

TEST_F(TestHelperTest, CollectsErrorsAssertsAndExceptionsButNotWarningsOrLogs) {
  engine::LogCapture quiet;  // keeps the lines off the test's output
  engine::Log::info("plain");
  engine::Log::warning("careful");
  // The first line is the message and the rest is its stack. The empty line is skipped and only
  // the first three frames are kept, so "at main" is missing from the expected list.
  engine::Log::error("broken\n at Shop.Level\n\n at Shop.Update\n at Engine.step\n at main");
  engine::Log::check(false, "checked");
  engine::Log::exception("thrown");
  step();
  EXPECT_EQ(helper->errorsCount, 3);
  EXPECT_EQ(helper->errorsList,
            "-- broken\n > at Shop.Level\n > at Shop.Update\n > at Engine.step\n\n"
            "-- checked\n\n"
            "-- thrown\n\n");
  helper->CopyErrors();
  EXPECT_EQ(engine::Application::clipboard(), helper->errorsList);
  // Switched off, it hears nothing more.
  engine::Engine::get().destroy(helper);
  step();
  EXPECT_EQ(Helper::Instance(), nullptr);
  engine::Log::error("later");
  step();
}

TEST_F(TestHelperTest, EntriesFromWorkerThreadsAllArrive) {
  engine::LogCapture quiet;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([] {
      for (int i = 0; i < 50; ++i) engine::Log::error("worker failed");
    });
  // All workers are joined before the frame, so their 4 x 50 = 200 entries are already waiting
  // when the helper collects them.
  for (auto& w : workers) w.join();
  step();
  EXPECT_EQ(helper->errorsCount, 200);
}

TEST_F(TestHelperTest, InformationTextAndItsFpsColours) {
  // 75.6 s is cut, not rounded, to 01:15. The FPS number is red below 15, orange from 15 to 49 and
  // plain from 50 up.
  EXPECT_EQ(Helper::FormatInfo("Shop", 12, 2, 75.6, 60),
            "Scene: <b>Shop</b> : 12 sec\nInter count 2\nTime: 01:15 FPS: 60");
  struct Case {
    int fps;
    const char* shown;
  };
  for (const Case& c : {Case{0, "<color=#FF0000>0</color>"}, Case{14, "<color=#FF0000>14</color>"},
                        Case{15, "<color=#FFA500>15</color>"},
                        Case{49, "<color=#FFA500>49</color>"}, Case{50, "50"}}) {
    const std::string text = Helper::FormatInfo("S", 0, 0, 0, c.fps);
    EXPECT_EQ(text.substr(text.find("FPS: ") + 5), c.shown) << c.fps;
  }
  EXPECT_EQ(Helper::FramesPerSecond(1.0f / 60), 60);
  EXPECT_EQ(Helper::FramesPerSecond(0), 0);  // a frame of no length
  EXPECT_EQ(Helper::FramesPerSecond(-1), 0);

  // Once a second while open, with the interstitials counted as they become visible.
  AdsInterop::isFullscreenAdVisible(true);
  // An interstitial counts when it becomes visible, so showing and hiding one adds 1. The 1.1 s
  // that follow reach the next one-second refresh of the text.
  AdsInterop::isFullscreenAdVisible(false);
  stepSeconds(1.1);
  EXPECT_EQ(helper->interShownCount, 1);
  EXPECT_EQ(helper->lastFPS, 60);
  EXPECT_NE(helper->totalSystemInfo.find("\nInter count 1\n"), std::string::npos)
      << helper->totalSystemInfo;
}

TEST_F(TestHelperTest, SecondsInTheSceneCountFromItsLoadNotFromSwitchingOn) {
  ActiveSceneClock::Install();
  // The first helper is removed before the scene starts, so the 4 s in the text can only come from
  // the scene clock, which ran 4.5 s and is shown in whole seconds.
  engine().destroyImmediate(helper);
  engine::Scene& later = engine().createScene("Later");
  engine().setActiveScene(later);
  stepSeconds(4.5);
  helper = ServiceContainer::AddComponent<Helper>();  // switched on in the running scene
  step();
  helper->RefreshInfo();
  EXPECT_EQ(helper->totalSystemInfo.rfind("Scene: <b>Later</b> : 4 sec\n", 0), 0u)
      << helper->totalSystemInfo;
}

TEST_F(TestHelperTest, TheErrorLogKeepsTheNewestEntriesOfTheSetting) {
  UseSettings(R"({"hidden_menu_error_log_entries": 3})");
  QuarnSettings::Reset();  // read again on next use
  engine::LogCapture quiet;
  // Five errors in one frame already exceed the limit of 3 and leave e3 to e5; e6 in the next
  // frame then pushes out e3. The count is not cut and reaches 6.
  for (int i = 1; i <= 5; ++i) engine::Log::error("e" + std::to_string(i));
  step();
  engine::Log::error("e6");
  step();
  EXPECT_EQ(helper->errorsCount, 6);  // every error counts
  EXPECT_EQ(helper->errorsList, "-- e4\n\n-- e5\n\n-- e6\n\n");
}

TEST_F(TestHelperTest, TheSliderSetsHalfItsValueAsTimeScaleAndAudioFollows) {
  int told = 0;
  AudioCoreBridge::SetHandler([&](bool handle) { told += handle; });
  helper->SetTimeScaleSlider(6);
  EXPECT_FLOAT_EQ(engine().time().timeScale, 3);
  // 2.6 goes to the whole step 3, and half of that is 1.5.
  helper->SetTimeScaleSlider(2.6f);  // whole steps
  EXPECT_FLOAT_EQ(engine().time().timeScale, 1.5f);
  EXPECT_EQ(told, 1);  // on the first change only
  // Slider value 2 is a time scale of 1, so normal speed is back before the test ends.
  helper->SetTimeScaleSlider(2);
}

TEST_F(TestHelperTest, TheToggleButtonOnTheOverlayHidesAndShows) {
  const float w = 1280, h = 720;
  EXPECT_FLOAT_EQ(helper->mainBtnRect.x, w * 0.01f);
  EXPECT_FLOAT_EQ(helper->mainBtnRect.y, h * 0.5f);
  EXPECT_FLOAT_EQ(helper->mainBtnRect.width, w * 0.065f);
  EXPECT_FLOAT_EQ(helper->mainBtnRect.height, h * 0.06f);
  EXPECT_EQ(helper->maxLogLineCount, 110);  // landscape
  step(2);
  auto tap = [&] {
    const Helper::ScreenRect& r = helper->mainBtnRect;
    // The overlay counts from the top-left, the engine's pointers from the bottom-left.
    const engine::Vec2 p(r.x + r.width / 2, h - (r.y + r.height / 2));
    // For 1280 x 720 the button starts at (12.8, 360) and measures 83.2 x 43.2, so the tap lands
    // at x = 54.4 and y = 720 - 381.6 = 338.4.
    Tap(p);
  };
  ASSERT_TRUE(helper->open);
  tap();
  EXPECT_FALSE(helper->open);
  tap();
  EXPECT_TRUE(helper->open);
}

}  // namespace
}  // namespace Quarn
