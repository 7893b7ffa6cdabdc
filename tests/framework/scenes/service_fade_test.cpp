/*
 * Checks how the screen cover fades in and out, which callbacks and receiver events that raises,
 * and how the cover is built from its template file. ServiceFade keeps its running job and its
 * receivers between calls, so the fixture resets it around each case and registers one counting
 * receiver. Cases that need a cover write the template before the first fade, start fades with
 * callbacks that add to a trace, step the clock, and compare alpha, trace and event counts.
 * Several cases interrupt a running fade or change the receivers during an event, where the order
 * of steps matters most.
 */
#include "quarn/scenes/service_fade.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/ui_types.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/scenes/fade_types.h"
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;

// The cover as the shipped one is built: a group and a graphic on the root, one indicator
// child.
constexpr const char* kTemplate = R"({"format": "template", "root": {
  "name": "FadeScreen",
  "components": [{"type": "RectTransform"}, {"type": "CanvasGroup"},
                 {"type": "Image", "fields": {"color": "#FFB347FF"}}, {"type": "ServiceFade"}],
  "children": [{"name": "Spinner", "components": [{"type": "RectTransform"},
                                                  {"type": "Image"}]}]}})";
// The template's image colour #FFB347FF as fractions of 255. The two have to be changed together.
const engine::Color kTemplateColor{1.0f, 0xB3 / 255.0f, 0x47 / 255.0f, 1.0f};

// Counts both events. With a null trace only the counters move, otherwise the name and the event
// are noted as well.
struct Receiver : IFadeCallbackReceiver {
  std::vector<std::string>* trace = nullptr;
  std::string name;
  int dark = 0, visible = 0;
  void OnScreenBeganToGetDark() override {
    ++dark;
    if (trace) trace->push_back(name + ".dark");
  }
  void OnScreenBecameFullyVisible() override {
    ++visible;
    if (trace) trace->push_back(name + ".visible");
  }
};

// Fails on both events, to show that the receivers after it are still told.
struct ThrowingReceiver : IFadeCallbackReceiver {
  void OnScreenBeganToGetDark() override { throw std::runtime_error("receiver broke"); }
  void OnScreenBecameFullyVisible() override { throw std::runtime_error("receiver broke"); }
};

class ServiceFadeTest : public testing::QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    // The template refers to its components by type name, so the UI and fade types must be
    // registered before a cover is built.
    engine::ui::registerTypes();
    RegisterFadeTypes();
    ServiceFade::Reset();
    // Added after the reset, so that the receiver belongs to the fresh state.
    ServiceFade::AddReceiver(&receiver);
  }
  void TearDown() override {
    // The service holds a plain pointer to the receiver, so it is reset while the fixture and its
    // members are still alive.
    ServiceFade::Reset();
    QuarnTest::TearDown();
  }
  void WriteTemplate(const std::string& json = kTemplate) {
    std::ofstream(dir() / "assets" / "Resources" / "FadeScreen.json") << json;
  }
  engine::SceneObject* Cover() {
    ServiceFade* fade = ServiceFade::Instance();
    return fade ? &fade->object() : nullptr;
  }
  // A callback that appends its name to the trace.
  ServiceFade::Callback Note(std::string name) {
    // The name is copied into the callback, which may run many frames after this function has
    // returned.
    return [this, name] { trace.push_back(name); };
  }

  std::vector<std::string> trace;
  Receiver receiver;
};

TEST_F(ServiceFadeTest, InterruptingFadeWarnsRunsOldCallbackFirstAndContinuesFromPresentAlpha) {
  WriteTemplate();
  ServiceFade::FadeScreen(1, 0, {});
  ServiceFade::FadeScreen(0, 1, Note("old"));
  // A quarter of the way from 1 to 0 in one second is 0.75. The tolerance allows for the length of
  // a frame.
  stepSeconds(0.25);
  const float reached = ServiceFade::CurrentAlpha();
  EXPECT_NEAR(reached, 0.75f, 0.03f);

  engine::LogCapture log;
  ServiceFade::FadeScreen(1, 0.5f, Note("new"));
  EXPECT_TRUE(log.contains(
      LogLevel::Warning,
      "ServieFade ► The current dimming operation is interrupted to start a new one."));
  // The old callback runs inside the interrupting call, before it returns. The new one waits for
  // the end of its own fade.
  EXPECT_EQ(trace, std::vector<std::string>{"old"});
  EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), reached);

  // The new fade takes its full 0.5 s although only about 0.25 of alpha is left to cover. After
  // 0.4 s it is near 0.95, and the callback has not run.
  stepSeconds(0.4);
  EXPECT_LT(ServiceFade::CurrentAlpha(), 1.0f);
  EXPECT_EQ(trace.size(), 1u);
  stepSeconds(0.1);
  EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 1.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"old", "new"}));
  EXPECT_EQ(ServiceFade::CurrentJob(), nullptr);
}

TEST_F(ServiceFadeTest, ZeroDurationCoversBeforeReturning) {
  WriteTemplate();
  const engine::RoutineHandle handle = ServiceFade::FadeScreen(1, 0, Note("cb"));
  EXPECT_EQ(trace, std::vector<std::string>{"cb"});
  // Nothing is left to run over time, so no routine is started and the handle is not valid.
  EXPECT_FALSE(handle.valid());
  EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 1.0f);
  ASSERT_NE(Cover(), nullptr);
  EXPECT_TRUE(Cover()->activeSelf());
  // The event for going dark is raised even when the cover appears at once.
  EXPECT_EQ(receiver.dark, 1);
  EXPECT_EQ(receiver.visible, 0);
}

TEST_F(ServiceFadeTest, UncoveringTransparentCoverEndsInItsFirstStep) {
  WriteTemplate();
  // The cover is already at the alpha the next fade aims for, so the duration of one second is not
  // waited out.
  ServiceFade::SetAlpha(0);
  const engine::RoutineHandle handle = ServiceFade::FadeScreen(0, 1, Note("cb"));
  EXPECT_FALSE(handle.running());
  EXPECT_EQ(trace, std::vector<std::string>{"cb"});
  EXPECT_FALSE(Cover()->activeSelf());
  EXPECT_EQ(receiver.visible, 1);
  EXPECT_EQ(ServiceFade::CurrentJob(), nullptr);

  // The job that ended at once is not taken for a running one by the next fade.
  engine::LogCapture log;
  // A job left behind by the fade that ended at once would make this call warn about an
  // interruption.
  ServiceFade::FadeScreen(1, 0.5f, {});
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

TEST_F(ServiceFadeTest, EventsComeAtStartOfCoveringAndEndOfUncoveringAlsoWhenPaused) {
  WriteTemplate();
  // With a time scale of 0 the game clock stands still, yet the same steps must finish the fade:
  // it runs on unscaled time.
  for (float timeScale : {1.0f, 0.0f}) {
    SCOPED_TRACE(timeScale);
    engine().time().timeScale = timeScale;
    // Clears the counters in place. The address stays the same, so the receiver remains
    // registered.
    receiver = Receiver{};
    ServiceFade::FadeScreen(1, 0.5f, {});
    EXPECT_EQ(receiver.dark, 1);
    EXPECT_TRUE(Cover()->activeSelf());
    stepSeconds(0.5);
    EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 1.0f);

    ServiceFade::FadeScreen(0, 0.5f, {});
    // At 0.45 s of 0.5 the cover is still active and the event is held back. The last 0.05 s
    // brings alpha 0, the event and the deactivation together.
    stepSeconds(0.45);
    EXPECT_EQ(receiver.visible, 0);
    EXPECT_TRUE(Cover()->activeSelf());
    stepSeconds(0.05);
    EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 0.0f);
    EXPECT_EQ(receiver.visible, 1);
    EXPECT_FALSE(Cover()->activeSelf());
    // Uncovering does not raise the dark event again.
    EXPECT_EQ(receiver.dark, 1);
  }
}

TEST_F(ServiceFadeTest, MissingOrBrokenTemplateStillRaisesEventsAndCallsBack) {
  const struct {
    const char* name;
    const char* json;  // null: no file
  } cases[] = {
      {"missing", nullptr},
      {"not JSON", "{\"format\": \"template\", \"root\": "},
      {"no canvas group",
       R"({"format": "template", "root": {"name": "FadeScreen", "components": [
           {"type": "RectTransform"}, {"type": "Image"}, {"type": "ServiceFade"}]}})"},
      {"no fade component",
       R"({"format": "template", "root": {"name": "FadeScreen", "components": [
           {"type": "RectTransform"}, {"type": "CanvasGroup"}, {"type": "Image"}]}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceFade::Reset();
    // A cover left from the round before would hide the new template, so it is destroyed at once
    // and not at the end of the frame.
    if (ServiceFade* old = ServiceFade::Instance()) engine().destroyImmediate(&old->object());
    std::filesystem::remove(dir() / "assets" / "Resources" / "FadeScreen.json");
    // In the first case json is null and the file stays missing.
    if (c.json) WriteTemplate(c.json);
    Receiver r;
    ServiceFade::AddReceiver(&r);
    trace.clear();

    engine::LogCapture log;
    ServiceFade::FadeScreen(1, 0.5f, Note("cover"));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "FadeScreen"));
    // Without a usable cover there is nothing to animate, so the callback runs during the call
    // instead of after 0.5 s.
    EXPECT_EQ(trace, std::vector<std::string>{"cover"});
    EXPECT_EQ(r.dark, 1);

    // A target between 0 and 1 raises neither event: the dark count stays at 1, and the visible
    // count reaches 1 only through the fade to 0 that follows.
    ServiceFade::FadeScreen(0.5f, 0.5f, Note("half"));
    ServiceFade::FadeScreen(0, 0.5f, Note("uncover"));
    EXPECT_EQ(trace, (std::vector<std::string>{"cover", "half", "uncover"}));
    EXPECT_EQ(r.dark, 1);
    EXPECT_EQ(r.visible, 1);
    step();
  }
}

TEST_F(ServiceFadeTest, ClearColourUsesTemplateColourOtherColoursAreKept) {
  WriteTemplate();
  ServiceFade::FadeScreen(1, 0, {}, engine::Color{0, 0, 0, 1});
  ServiceFade* fade = ServiceFade::Instance();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->background->color, engine::Color::black());
  // All components zero means no colour was asked for. The template colour comes back, so the
  // black of the fade before did not replace the stored default.
  ServiceFade::FadeScreen(1, 0, {}, engine::Color{0, 0, 0, 0});
  EXPECT_EQ(fade->background->color, kTemplateColor);
}

TEST_F(ServiceFadeTest, LoadingIndicatorIsTheCoverChildren) {
  WriteTemplate();
  // Setting the alpha is enough to create the cover, without starting a fade.
  ServiceFade::SetAlpha(0);
  ServiceFade* fade = ServiceFade::Instance();
  ASSERT_EQ(fade->children.size(), 1u);
  // The child is looked at directly, since hiding the indicator switches the children and not the
  // cover itself.
  engine::SceneObject* spinner = fade->children[0].get();
  ServiceFade::HideLoadingUI();
  EXPECT_FALSE(spinner->activeSelf());
  ServiceFade::ShowLoadingUI();
  EXPECT_TRUE(spinner->activeSelf());
}

TEST_F(ServiceFadeTest, ShippedCoverIsUsable) {
  RegisterLocalizationTypes();  // its hint is a localized label, as in the game
  // Each test has its own asset folder, so the real template is copied in from the source tree.
  std::filesystem::copy_file(
      std::filesystem::path(PETSHOP_SOURCE_DIR) / "assets" / "Resources" / "FadeScreen.json",
      dir() / "assets" / "Resources" / "FadeScreen.json");
  engine::LogCapture log;
  ServiceFade::FadeScreen(1, 0, {});
  ServiceFade* fade = ServiceFade::Instance();
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(log.count(LogLevel::Warning) + log.count(LogLevel::Error), 0u);
  EXPECT_EQ(fade->object().parent(), ServiceContainer::canvas());
  EXPECT_EQ(ServiceContainer::canvas()->child(0), &fade->object());  // below the other views
  EXPECT_FALSE(fade->children.empty());
  // The stored colour has to be opaque, or a cover at alpha 1 would still let the scene show
  // through.
  EXPECT_EQ(fade->default_color.a, 1.0f);
  EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 1.0f);
}

TEST_F(ServiceFadeTest, ReceiversAreKeptOnceAndAThrowingOneIsSkipped) {
  ThrowingReceiver broken;
  Receiver second;
  ServiceFade::AddReceiver(&receiver);  // already there
  ServiceFade::AddReceiver(&broken);
  ServiceFade::AddReceiver(&second);

  engine::LogCapture log;
  ServiceFade::CallEventBeganToGetDark();
  // Registered twice but told once. A duplicate entry would give 2 here.
  EXPECT_EQ(receiver.dark, 1);
  EXPECT_EQ(second.dark, 1);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "ServiceFade"));
  EXPECT_EQ(ServiceFade::FindReceiver<ThrowingReceiver>(), &broken);

  // One receiver is removed by type and the other by pointer. Only the second one is left to hear
  // the next event.
  ServiceFade::RemoveReceiver<ThrowingReceiver>();
  ServiceFade::RemoveReceiver(&receiver);
  ServiceFade::CallEventBecameFullyVisible();
  EXPECT_EQ(receiver.visible, 0);
  EXPECT_EQ(second.visible, 1);
  EXPECT_EQ(ServiceFade::FindReceiver<ThrowingReceiver>(), nullptr);
}

// A receiver may take others away while it is told: a removed one is not told any more (a
// destroyed one is never touched), and one added meanwhile is told from the next event on.
TEST_F(ServiceFadeTest, ReceiversRemovedDuringAnEventAreNotCalled) {
  // Runs a replaceable action on either event, which lets the case change the receiver list from
  // inside a call.
  struct Remover : IFadeCallbackReceiver {
    std::function<void()> act;
    void OnScreenBeganToGetDark() override { act(); }
    void OnScreenBecameFullyVisible() override { act(); }
  };
  Remover remover;
  Receiver removed, added;
  auto destroyed = std::make_unique<Receiver>();
  // Takes out the fixture's receiver, so that the remover is first in line and the later removal
  // by type deals only with this case's receivers.
  ServiceFade::RemoveReceiver(&receiver);
  ServiceFade::AddReceiver(&remover);
  ServiceFade::AddReceiver(&removed);
  ServiceFade::AddReceiver(destroyed.get());
  remover.act = [&] {
    ServiceFade::RemoveReceiver(&removed);
    // Unregistered before it is destroyed, in this order, because the service holds only a plain
    // pointer.
    ServiceFade::RemoveReceiver(destroyed.get());
    destroyed.reset();
    ServiceFade::AddReceiver(&added);
  };
  ServiceFade::CallEventBeganToGetDark();
  EXPECT_EQ(removed.dark, 0);
  EXPECT_EQ(added.dark, 0);

  remover.act = [] {};
  ServiceFade::AddReceiver(&removed);
  // Removal by type takes every receiver of that type. Both are registered again by now, and
  // neither may hear the event that is already under way.
  remover.act = [&] { ServiceFade::RemoveReceiver<Receiver>(); };
  ServiceFade::CallEventBecameFullyVisible();
  EXPECT_EQ(removed.visible + added.visible, 0);
  EXPECT_EQ(ServiceFade::FindReceiver<Receiver>(), nullptr);
  EXPECT_EQ(ServiceFade::FindReceiver<Remover>(), &remover);
}

TEST_F(ServiceFadeTest, FadeStartedByACallbackAtTheNaturalEndStaysTracked) {
  WriteTemplate();
  ServiceFade::SetAlpha(0);
  // The callback runs while the first fade is finishing and starts another. The clean-up of the
  // finished job must not clear the new one.
  ServiceFade::FadeScreen(1, 0.2f, [this] { ServiceFade::FadeScreen(0, 1, Note("second")); });
  stepSeconds(0.3);
  ASSERT_NE(ServiceFade::CurrentJob(), nullptr);
  // The job's alpha is its target, not the present value: 0 shows that it is the second fade that
  // is being tracked.
  EXPECT_FLOAT_EQ(ServiceFade::CurrentJob()->alpha, 0.0f);

  engine::LogCapture log;
  ServiceFade::FadeScreen(1, 0, {});
  // Only a tracked fade can be interrupted, so the one warning and the callback that follows show
  // that the second fade was not lost.
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_EQ(trace, std::vector<std::string>{"second"});
}

TEST_F(ServiceFadeTest, FadeStartedByAnInterruptedCallbackIsInterruptedInTurn) {
  WriteTemplate();
  ServiceFade::FadeScreen(1, 0, {});
  // This callback runs only when the fade is interrupted, since the case stops half way. It then
  // starts a fade in the opposite direction.
  ServiceFade::FadeScreen(0, 1, [this] {
    trace.push_back("first");
    ServiceFade::FadeScreen(1, 0.1f, Note("second"));
  });
  stepSeconds(0.5);

  engine::LogCapture log;
  ServiceFade::FadeScreen(0, 1, Note("third"));
  // One call causes two interruptions. It stops the first fade, whose callback starts another, and
  // then it stops that one too before its own begins.
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second"}));

  // Only the newest fade drives the alpha: half way down in half its time.
  const float from = ServiceFade::CurrentAlpha();
  stepSeconds(0.5);
  // If the fade started by the callback were still running, it would push the alpha up towards 1
  // instead of halving it.
  EXPECT_NEAR(ServiceFade::CurrentAlpha(), from / 2, 0.03f);
  stepSeconds(0.5);
  EXPECT_FLOAT_EQ(ServiceFade::CurrentAlpha(), 0.0f);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second", "third"}));
}

}  // namespace
}  // namespace Quarn
