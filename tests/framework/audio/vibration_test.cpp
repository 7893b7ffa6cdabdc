// Vibration's states against a recording native class, on a forced platform.

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "engine/platform/native_bridge.h"
#include "engine/platform/preferences.h"
#include "quarn/audio/vibration.h"
#include "quarn/audio/vibration_stand_in.h"
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using engine::NativeArgs;
using engine::RuntimePlatform;

// Vibration and the native bridge both hold class-level state, so each is cleared before and after
// a test. The recorded calls belong to the fixture object and therefore start empty in each test.
class VibrationTest : public testing::QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    Vibration::Reset();
    engine::NativeBridge::clear();
  }
  void TearDown() override {
    Vibration::Reset();
    engine::NativeBridge::clear();
    QuarnTest::TearDown();
  }
  // A native class that records each call as "Method(args)".
  void InstallFakeClass(bool failing = false) {
    // Builds one handler per method name. The handlers capture the fixture by pointer, so they
    // must not be called once it is gone; TearDown clears the bridge before that.
    auto record = [this, failing](const char* name) {
      return [this, failing, name](const NativeArgs& a, const engine::NativeListenerPtr&) {
        std::string call = std::string(name) + "(";
        // Integers are written plainly and lists get a semicolon after each element, so {0, 40,
        // 80} becomes "0;40;80;". An argument of another type adds nothing to the text.
        for (const auto& v : a) {
          if (auto* i = std::get_if<int64_t>(&v)) call += std::to_string(*i);
          if (auto* p = std::get_if<std::vector<int64_t>>(&v))
            for (int64_t x : *p) call += std::to_string(x) + ";";
        }
        // Recorded before the throw, so a failing call still appears in the list. The failing row
        // of the state table depends on that.
        calls.push_back(call + ")");
        if (failing) throw std::runtime_error("vibrator service gone");
        return engine::NativeResult::success();
      };
    };
    engine::NativeBridge::registerClass(Vibration::native_android_class_name,
                                        std::make_shared<engine::NativePlugin>()
                                            ->method("Vibrate", record("Vibrate"))
                                            ->method("VibratePattern", record("VibratePattern"))
                                            ->method("Stop", record("Stop")));
  }
  std::vector<std::string> calls;
};

TEST_F(VibrationTest, StateTable) {
  enum class NativeClass { Present, Missing, Failing };
  struct Case {
    const char* what;
    RuntimePlatform platform;
    // An empty value means the key is not written at all, which on Android counts as enabled; a
    // stored 0 means disabled.
    std::optional<int> stored;
    NativeClass native;
    std::vector<std::string> calls;  // after Vibrate(20), VibratePattern, Cancel
    int state;
    bool enabled;
    // How many exception entries the three calls and the queries after them may log together.
    size_t reports;
  };
  const std::vector<Case> cases = {
      {"desktop does nothing, reads the setting",
       RuntimePlatform::DesktopPlayer,
       1,
       NativeClass::Present,
       {},
       Vibration::code_enabled,
       true,
       0},
      {"ios does nothing",
       RuntimePlatform::IPhonePlayer,
       0,
       NativeClass::Present,
       {},
       Vibration::code_disabled,
       false,
       0},
      {"android, nothing stored: on",
       RuntimePlatform::Android,
       std::nullopt,
       NativeClass::Present,
       {"Vibrate(20)", "VibratePattern(0;40;80;)", "Stop()"},
       Vibration::code_enabled,
       true,
       0},
      {"android, stored off: no native call",
       RuntimePlatform::Android,
       0,
       NativeClass::Present,
       {},
       Vibration::code_disabled,
       false,
       0},
      {"android, class missing: one report, off for the run",
       RuntimePlatform::Android,
       1,
       NativeClass::Missing,
       {},
       Vibration::code_invalid,
       false,
       1},
      {"android, failing call: one report, off for the run",
       RuntimePlatform::Android,
       1,
       NativeClass::Failing,
       {"Vibrate(20)"},
       Vibration::code_invalid,
       false,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A row that ended as invalid would stay off for the run, so the state is reset for each row.
    // Platform, preference and native class are then put in place before the first Vibration call.
    Vibration::Reset();
    engine::NativeBridge::clear();
    engine::Preferences::shared().deleteAll();
    calls.clear();
    engine::Application::setPlatform(c.platform);
    if (c.stored) engine::Preferences::shared().setInt(Vibration::settings_enabled, *c.stored);
    if (c.native != NativeClass::Missing) InstallFakeClass(c.native == NativeClass::Failing);

    engine::LogCapture log;
    // In the failing row this call is recorded and throws, which makes the state invalid; the
    // pattern and the cancel then never reach the class, leaving one call and one report. In the
    // missing row nothing is recorded, and the later calls add no second report.
    Vibration::Vibrate(20);
    Vibration::VibratePattern({0, 40, 80});
    Vibration::Cancel();
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Vibration::IsEnabled(), c.enabled);
    EXPECT_EQ(Vibration::ValidState(), c.state);
    EXPECT_EQ(log.count(LogLevel::Exception), c.reports);
    if (c.reports) {
      // A missing class and a class whose call throws are reported with the same text.
      EXPECT_TRUE(log.contains(LogLevel::Exception,
                               "duz.adoriridevad.nativevibration.Vibration class not found!"));
    }
  }
}

TEST_F(VibrationTest, SetEnabledStoresSwitchesAndTellsListenersEvenWhenOffForTheRun) {
  engine::Application::setPlatform(RuntimePlatform::Android);
  std::vector<bool> heard;
  // Registered ahead of the recording listener, so an exception that escaped the notification
  // would keep the second one from hearing anything. It has to end up in the log instead.
  Vibration::AddOnVibroEnabled(
      Vibration::Listener([](bool) { throw std::runtime_error("listener broke"); }));
  Vibration::AddOnVibroEnabled(Vibration::Listener([&](bool on) { heard.push_back(on); }));

  engine::LogCapture log;
  // Without saving, the state changes for this run while the preference key stays absent.
  Vibration::SetEnabled(false, /*save_settings=*/false);
  EXPECT_FALSE(engine::Preferences::shared().hasKey(Vibration::settings_enabled));
  EXPECT_EQ(Vibration::ValidState(), Vibration::code_disabled);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Vibration"));

  Vibration::Vibrate(20);  // the class is missing: vibration is off for the run
  EXPECT_EQ(Vibration::ValidState(), Vibration::code_disabled) << "disabled: no native call yet";
  // Once enabled again, the next Vibrate does look for the native class. SetUp cleared the bridge
  // and this test registers none, so the state turns invalid.
  Vibration::SetEnabled(true, true);
  Vibration::Vibrate(20);
  ASSERT_EQ(Vibration::ValidState(), Vibration::code_invalid);
  // In the invalid state the choice is still stored and announced, but it does not bring vibration
  // back: the state stays invalid and IsEnabled() stays false.
  Vibration::SetEnabled(true, /*save_settings=*/true);
  EXPECT_EQ(engine::Preferences::shared().getInt(Vibration::settings_enabled), 1);
  EXPECT_EQ(Vibration::ValidState(), Vibration::code_invalid);
  EXPECT_FALSE(Vibration::IsEnabled());
  // One entry for each of the three SetEnabled calls. The second true is announced although the
  // setting was already on, and the change to invalid is not announced.
  EXPECT_EQ(heard, (std::vector<bool>{false, true, true}));
}

TEST_F(VibrationTest, StandInLogsAsThePhoneWould) {
  engine::Application::setPlatform(RuntimePlatform::Android);
  // Registered before the first Vibrate, which would otherwise find no class and end vibration for
  // the run.
  RegisterVibrationStandIn();
  engine::LogCapture log;
  Vibration::Vibrate(20);
  Vibration::VibratePattern({0, 50});
  Vibration::Cancel();
  EXPECT_TRUE(log.contains(LogLevel::Info, "Vibrator: vibrate 20 ms"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "Vibrator: pattern [0, 50] ms"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "Vibrator: cancel"));
  EXPECT_EQ(Vibration::ValidState(), Vibration::code_enabled);
  Vibration::Vibrate(-1);  // the phone refuses it; that ends vibration for the run
  EXPECT_EQ(Vibration::ValidState(), Vibration::code_invalid);
}

}  // namespace
}  // namespace Quarn
