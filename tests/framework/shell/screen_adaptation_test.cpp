// Aspect and safe-area adaptation, placement at the view's edges, the orientation monitor and
// the small scene helpers.

#include <gtest/gtest.h>

#include <string>

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/data/scene_file.h"
#include "engine/platform/application.h"
#include "engine/render/camera.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/shell/alignment.h"
#include "quarn/shell/get_screen.h"
#include "quarn/shell/orientation_monitor.h"
#include "quarn/shell/safe_area_container.h"
#include "quarn/shell/small_components.h"
#include "quarn/shell/smart_aspect_ratio.h"
#include "quarn/shell/toggle_button.h"
#include "shell_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using engine::Screen;
using engine::ScreenOrientation;
using engine::ScreenRect;
using engine::Vec2;
using engine::Vec3;

// Supplies the two things these tests adapt: a camera whose view is easy to compute by hand and a
// rectangle on a canvas.
class ScreenAdaptationTest : public testing::ShellTest {
 protected:
  // An orthographic camera of size 5 at (x, y, -10).
  engine::Camera* Camera(float x = 0, float y = 0, engine::SceneObject* on = nullptr) {
    // The default name matters, since the camera search favours "Main Camera"; pass an object to
    // put the camera elsewhere.
    engine::SceneObject* o = on ? on : create("Main Camera");
    o->transform().setPosition({x, y, -10});
    auto* cam = o->addComponent<engine::Camera>();
    cam->projection = engine::Camera::Projection::Orthographic;
    // The orthographic size is half the view's height, so the view is 10 units tall and 10 times
    // the aspect wide. The edges expected in later tests rest on this.
    cam->orthographicSize = 5;
    return cam;
  }
  // A rectangle on an overlay canvas.
  engine::ui::RectTransform* Rect(const char* name = "Panel") {
    engine::ui::RectTransform* canvas = nullptr;
    CanvasConstructor::CreateCanvas("Canvas", engine::ui::RenderMode::ScreenSpaceOverlay, canvas);
    engine::ui::RectTransform* rt = nullptr;
    CanvasConstructor::AddObject(name, canvas, rt);
    return rt;
  }
};

// ---- SmartAspectRatio -----------------------------------------------------------------------

TEST_F(ScreenAdaptationTest, SmartAspectRatioPicksTheWidestEntryTheScreenReaches) {
  // At 16:10 the size is 5 × (16/9) / (16/10) = 5.5556. The 19.5:9 and 4:3 rows do not follow this
  // plain ratio, which would give 4.1026 and 6.6667, so they cannot be recomputed from the screen
  // alone. 5:4 is narrower than the other rows and keeps the size of 5, yet the component still
  // goes.
  const struct {
    const char* name;
    int w, h;
    float size;
    bool kept;  // only the designed aspect leaves the component in place
  } cases[] = {
      {"16:10", 1600, 1000, 5.5556f, false}, {"19.5:9", 1950, 900, 4.5070f, false},
      {"4:3", 1600, 1200, 5.7143f, false},   {"16:9", 1920, 1080, 5.0f, true},
      {"5:4", 1250, 1000, 5.0f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Screen::setSize(c.w, c.h);
    engine::SceneObject* o = create("Camera");
    engine::Camera* cam = Camera(0, 0, o);
    // The camera is added before this component because the size is adjusted as soon as the
    // component arrives on an active object; the check below runs before any frame.
    auto* smart = o->addComponent<SmartAspectRatio>();
    EXPECT_NEAR(cam->orthographicSize, c.size, 1e-4f);
    // The component's removal is looked for after a frame, not straight after it was added.
    step();
    EXPECT_EQ(o->getComponent<SmartAspectRatio>() != nullptr, c.kept);
    (void)smart;
    engine().destroyImmediate(o);
  }
}

// A zero in the designed aspect must lead to a warning that names the field and an unchanged
// camera, not to a division by zero.
TEST_F(ScreenAdaptationTest, SmartAspectRatioRefusesAZeroDesignedAspect) {
  Screen::setSize(1600, 1000);
  engine::SceneObject* o = create("Camera");
  // An inactive object delays the component's start, so the bad values are in place before it
  // reads them.
  o->setActive(false);
  engine::Camera* cam = Camera(0, 0, o);
  auto* smart = o->addComponent<SmartAspectRatio>();
  smart->defaultAspectY = 0;
  smart->aspects.push_back({3, 0, 1.0f});  // a ratio without height never matches
  engine::LogCapture log;
  o->setActive(true);
  EXPECT_FLOAT_EQ(cam->orthographicSize, 5);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "defaultAspectY"));
  // The ratio is cut after two decimals, not rounded: 37/18 is 2.0556 and gives 2.05, where
  // rounding would give 2.06. A height of zero gives 0.
  EXPECT_FLOAT_EQ(SmartAspectRatio::CutRatio({37, 18, 1}), 2.05f);
  EXPECT_FLOAT_EQ(SmartAspectRatio::CutRatio({3, 0, 1}), 0);
}

// ---- Alignment and the view's edges ---------------------------------------------------------

TEST_F(ScreenAdaptationTest, AlignmentOffsetsRoundTripForEveryAlignment) {
  using H = Alignment::hAlignment;
  using V = Alignment::vAlignment;
  // Placed off the origin on purpose: if only one of the two calculations took the camera's
  // position into account, the offsets would not come back.
  engine::Camera* cam = Camera(2, -1);
  const Vec3 current{0.25f, 0.75f, 3};
  // Walks all 25 pairs by casting 0 to 4 to the enums. Value 0 leaves its axis alone, so the
  // position there stays as it was and the offset read back is 0; renumbering the enums would
  // break this.
  for (int h = 0; h <= 4; ++h)
    for (int v = 0; v <= 4; ++v) {
      SCOPED_TRACE(std::to_string(h) + "/" + std::to_string(v));
      const Vec3 p = Alignment::CalculatePosition(current, cam, H(h), V(v), 0.4f, -0.3f);
      EXPECT_FLOAT_EQ(p.z, current.z);
      if (h == 0) {
        EXPECT_FLOAT_EQ(p.x, current.x);
      }
      if (v == 0) {
        EXPECT_FLOAT_EQ(p.y, current.y);
      }
      // The inverse of the call above: from the position alone it must recover 0.4 and -0.3 on
      // each aligned axis. The z value passes through untouched.
      const Vec2 back = Alignment::CalculateOffsetForPosition(p, cam, H(h), V(v));
      EXPECT_NEAR(back.x, h == 0 ? 0 : 0.4f, 1e-5f);
      EXPECT_NEAR(back.y, v == 0 ? 0 : -0.3f, 1e-5f);
    }

  // A view without width or height: the relative offset is 0, not a division by zero.
  cam->orthographicSize = 0;
  const Vec2 flat =
      Alignment::CalculateOffsetForPosition({7, 7, 0}, cam, H::centerRelative, V::centerRelative);
  EXPECT_EQ(flat, Vec2(0, 0));
}

// Half the view's width is 5 × width / 720, and the camera stands at x = 1. A width of 720 puts
// the right edge at 6 and the object at 5; a width of 1280 puts them at 9.8889 and 8.8889.
TEST_F(ScreenAdaptationTest, RightAlignmentSitsOneUnitInsideTheRightEdgeOnEveryWidth) {
  engine::Camera* cam = Camera(1, 0);
  for (int width : {1280, 1600, 2400, 720}) {
    SCOPED_TRACE(width);
    Screen::setSize(width, 720);
    engine::SceneObject* o = create("Pinned");
    // Set up while inactive so that activation aligns the object with both fields already chosen.
    o->setActive(false);
    auto* a = o->addComponent<Alignment>();
    a->hAlign = Alignment::hAlignment::right;
    a->xOffset = -1;
    o->setActive(true);
    EXPECT_NEAR(o->transform().position().x, GetScreen::right() - 1, 1e-4f);
    EXPECT_NEAR(GetScreen::right(), 1 + 5.0f * width / 720, 1e-3f);
    // Two ways to the same edge, one with the camera passed in and one that finds it, must agree.
    EXPECT_NEAR(GetScreen::MaxWorld(cam).x, GetScreen::right(), 1e-5f);
    engine().destroyImmediate(o);
  }
}

TEST_F(ScreenAdaptationTest, SafeAreaAlignmentKeepsClearOfTheNotch) {
  engine::Application::setPlatform(engine::RuntimePlatform::IPhonePlayer);
  engine::Camera* cam = Camera();
  const ScreenRect safe = Screen::safeArea();
  // Both insets have to be real. With a safe area that filled the screen, the rows with and
  // without `relativeSafeArea` would expect the same edges.
  ASSERT_GT(safe.y, 0);
  ASSERT_LT(safe.yMax(), Screen::height());
  // Turns pixels into world units: the view is 10 units tall whatever the screen's height, so an
  // inset of a tenth of the height moves the edge by one unit.
  const float unitsPerPixel = 10.0f / float(Screen::height());
  using H = SafeAreaAlignment::hAlignment;
  using V = SafeAreaAlignment::vAlignment;
  const struct {
    V v;
    bool relativeSafeArea;
    float y;
  } cases[] = {
      {V::top, true, 5 - (Screen::height() - safe.yMax()) * unitsPerPixel},
      {V::bottom, true, -5 + safe.y * unitsPerPixel},
      {V::center, true, -5 + (safe.y + safe.height / 2) * unitsPerPixel},
      {V::top, false, 5},
      {V::bottom, false, -5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.v) * 10 + c.relativeSafeArea);
    const Vec3 p = SafeAreaAlignment::CalculatePosition({0, 0, 0}, cam, H::none, c.v, 0, 0,
                                                        c.relativeSafeArea);
    EXPECT_NEAR(p.y, c.y, 1e-3f);
  }
  // Uses the first two rows by index, top and then bottom, both relative to the safe area. Keep
  // them in that order when adding rows.
  EXPECT_NEAR(SafeAreaContainer::top(), cases[0].y, 1e-3f);
  EXPECT_NEAR(SafeAreaContainer::bottom(), cases[1].y, 1e-3f);
}

TEST_F(ScreenAdaptationTest, WithoutACameraHelpersLogOnceAndLeaveThingsAlone) {
  // One capture spans all the calls below, so the count at the end shows that they share a single
  // warning.
  engine::LogCapture log;
  EXPECT_EQ(GetScreen::FindCamera(), nullptr);
  EXPECT_FLOAT_EQ(GetScreen::left(), 0);
  EXPECT_FLOAT_EQ(GetScreen::width(), 0);
  EXPECT_EQ(GetScreen::MaxWorld(nullptr), Vec3(0, 0, 0));
  engine::SceneObject* o = create("Pinned");
  o->transform().setPosition({3, 4, 5});
  auto* a = o->addComponent<Alignment>();
  a->hAlign = Alignment::hAlignment::right;
  // The component was added to an active object before `hAlign` was set, so alignment is asked for
  // again here. With no camera it must leave the position at (3, 4, 5).
  a->SetAlignment();
  EXPECT_EQ(o->transform().position(), Vec3(3, 4, 5));
  // With a null camera the given position comes back unchanged, even though both axes ask for an
  // edge.
  EXPECT_EQ(
      SafeAreaAlignment::CalculatePosition({1, 2, 3}, nullptr, SafeAreaAlignment::hAlignment::left,
                                           SafeAreaAlignment::vAlignment::top, 0, 0, true),
      Vec3(1, 2, 3));
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);

  // A camera found again ends the silence: the next loss is reported again.
  Camera();
  EXPECT_NE(GetScreen::FindCamera(), nullptr);
  EXPECT_GT(GetScreen::width(), 0);
}

TEST_F(ScreenAdaptationTest, FindCameraPrefersTheTaggedThenTheNamedCamera) {
  engine::Camera* first = Camera(0, 0, create("Other"));
  EXPECT_EQ(GetScreen::FindCamera(), first);
  // The first camera stays in the scene, so this one has to win by its name and not by being the
  // only candidate.
  engine::Camera* named = Camera(0, 0, create("Main Camera"));
  EXPECT_EQ(GetScreen::FindCamera(), named);
  engine::SceneObject* tagged = create("Tagged");
  tagged->setTag("MainCamera");
  EXPECT_EQ(GetScreen::FindCamera(), Camera(0, 0, tagged));
}

// ---- SafeAreaContainer ----------------------------------------------------------------------

TEST_F(ScreenAdaptationTest, SafeAreaContainerFitsTheSafeAreaAndFollowsIt) {
  Screen::setSize(1000, 2000);
  // Anchors are fractions of the screen: x runs from 50/1000 = 0.05 to (50 + 900)/1000 = 0.95, and
  // y from 100/2000 = 0.05 to (100 + 1700)/2000 = 0.9. An ignored axis spans 0 to 1.
  Screen::setSafeArea({50, 100, 900, 1700});
  const struct {
    bool ignoreX, ignoreY;
    Vec2 min, max;
  } cases[] = {
      {false, false, {0.05f, 0.05f}, {0.95f, 0.9f}},
      {true, false, {0, 0.05f}, {1, 0.9f}},
      {false, true, {0.05f, 0}, {0.95f, 1}},
      {true, true, {0, 0}, {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ignoreX * 2 + c.ignoreY);
    engine::ui::RectTransform* rt = Rect();
    // Kept inactive until the flags are set, because the rectangle is fitted on activation.
    rt->object().setActive(false);
    auto* fit = rt->object().addComponent<SafeAreaContainer>();
    fit->ignoreX = c.ignoreX;
    fit->ignoreY = c.ignoreY;
    rt->object().setActive(true);
    EXPECT_NEAR(rt->anchorMin.x, c.min.x, 1e-6f);
    EXPECT_NEAR(rt->anchorMin.y, c.min.y, 1e-6f);
    EXPECT_NEAR(rt->anchorMax.x, c.max.x, 1e-6f);
    EXPECT_NEAR(rt->anchorMax.y, c.max.y, 1e-6f);
  }

  // The notch of the emulated phone: the container follows the new safe area next frame.
  engine::ui::RectTransform* rt = Rect();
  // Here the flag is set after the component has started, so the y anchors of 0 and 1 checked
  // below must come from a later fit that reads it again.
  rt->object().addComponent<SafeAreaContainer>()->ignoreY = true;
  engine::Application::setPlatform(engine::RuntimePlatform::IPhonePlayer);
  Screen::setOrientation(ScreenOrientation::LandscapeLeft);  // the notch turns to the left
  step();
  const ScreenRect safe = Screen::safeArea();
  // Makes sure that the turned notch really cuts into the x axis; otherwise the left anchor could
  // be 0 without any fitting.
  ASSERT_GT(safe.x, 0);
  EXPECT_NEAR(rt->anchorMin.x, safe.x / Screen::width(), 1e-6f);
  EXPECT_NEAR(rt->anchorMax.x, safe.xMax() / Screen::width(), 1e-6f);
  EXPECT_EQ(rt->anchorMin.y, 0);
  EXPECT_EQ(rt->anchorMax.y, 1);
}

TEST_F(ScreenAdaptationTest, SafeAreaContainerWaitsForAMeasuredScreen) {
  engine::ui::RectTransform* rt = Rect();
  rt->anchorMin = {0.5f, 0.5f};
  rt->anchorMax = {0.5f, 0.5f};
  Screen::setSafeArea({0, 72, 1280, 576});
  // A screen size of zero cannot be divided by, so the fit is put off to the next frame and done
  // with the real size: 72/720 = 0.1 and (72 + 576)/720 = 0.9.
  SafeAreaContainer::Refresh(Screen::safeArea(), Vec2(0, 0), rt, false, false);
  EXPECT_EQ(rt->anchorMin, Vec2(0.5f, 0.5f));  // untouched, not NaN
  EXPECT_EQ(rt->anchorMax, Vec2(0.5f, 0.5f));
  step();
  EXPECT_NEAR(rt->anchorMin.y, 0.1f, 1e-6f);
  EXPECT_NEAR(rt->anchorMax.y, 0.9f, 1e-6f);

  // Destroyed before the next frame: the deferred fit finds nothing and does nothing.
  engine::ui::RectTransform* gone = Rect("Gone");
  SafeAreaContainer::Refresh(Screen::safeArea(), Vec2(0, 0), gone, false, false);
  // Destroyed while the deferred call is still queued. The call must notice that its target is
  // gone, and the queue must be empty afterwards.
  engine().destroyImmediate(&gone->object());
  step();
  EXPECT_EQ(NextFrameCall::QueuedCount(), 0u);
}

// An ordinary scene object has no rectangle to fit. The error names the object so that it can be
// found in the scene, and the frame stepped afterwards must pass quietly.
TEST_F(ScreenAdaptationTest, SafeAreaContainerWithoutRectangleSaysSo) {
  engine::LogCapture log;
  create("Plain")->addComponent<SafeAreaContainer>();
  EXPECT_TRUE(log.contains(LogLevel::Error, "'Plain'"));
  step();
}

// ---- OrientationMonitor ---------------------------------------------------------------------

TEST_F(ScreenAdaptationTest, OrientationMonitorReportsEachSwitchOnce) {
  int events = 0;
  const OrientationMonitor::Listener listener = [&] { ++events; };

  // Locked to portrait: the class can never change, the listener is not taken.
  Screen::setAutorotation({true, true, false, false});
  EXPECT_FALSE(OrientationMonitor::AddOrientationChanged(listener));
  EXPECT_EQ(OrientationMonitor::Instance(), nullptr);

  Screen::setAutorotation({});
  // Sets a known starting class before subscribing, so the first turn in the table is certain to
  // be a switch.
  Screen::setOrientation(ScreenOrientation::Portrait);
  ASSERT_TRUE(OrientationMonitor::AddOrientationChanged(listener));
  OrientationMonitor* monitor = OrientationMonitor::Instance();
  ASSERT_NE(monitor, nullptr);
  EXPECT_TRUE(monitor->enabled());
  EXPECT_FALSE(OrientationMonitor::IsLandscape());

  // The event counts are running totals: turning from one landscape side to the other keeps it at
  // 1, and upside-down portrait raises it to 2.
  const struct {
    ScreenOrientation to;
    int events;
    bool landscape;
  } turns[] = {
      {ScreenOrientation::LandscapeLeft, 1, true},
      {ScreenOrientation::LandscapeRight, 1, true},  // still landscape
      {ScreenOrientation::PortraitUpsideDown, 2, false},
      {ScreenOrientation::Portrait, 2, false},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(engine::toString(t.to));
    Screen::setOrientation(t.to);
    step(2);
    EXPECT_EQ(events, t.events);
    EXPECT_EQ(OrientationMonitor::IsLandscape(), t.landscape);
  }

  OrientationMonitor::RemoveOrientationChanged(listener);
  EXPECT_FALSE(monitor->enabled());
  // Not following any more, yet the answer is the present orientation.
  Screen::setOrientation(ScreenOrientation::LandscapeLeft);
  // With the monitor disabled a remembered value would still say portrait, so the answer has to be
  // read from the screen.
  EXPECT_TRUE(OrientationMonitor::IsLandscape());
  step();
  EXPECT_EQ(events, 2);
}

// ---- small components -----------------------------------------------------------------------

struct SoundToggle : ToggleButton {
  std::vector<bool> values;
  void OnValueChanged(bool val) override { values.push_back(val); }
};

TEST_F(ScreenAdaptationTest, ToggleButtonCentresItsPivotInPlaceAndForwardsChanges) {
  engine::ui::RectTransform* rt = Rect("Sound");
  rt->pivot = {0, 0};
  rt->anchoredPosition = {10, 20};
  rt->sizeDelta = {100, 40};
  // The toggle and the animator must be on the object before the button starts, since the button
  // sets up both the animator and the rectangle when it is activated.
  rt->object().setActive(false);
  auto* toggle = rt->object().addComponent<engine::ui::Toggle>();
  auto* animator = rt->object().addComponent<engine::Animator>();
  auto* button = rt->object().addComponent<SoundToggle>();
  rt->object().setActive(true);
  EXPECT_EQ(animator->updateMode, engine::Animator::UpdateMode::UnscaledTime);  // plays in pause
  EXPECT_EQ(rt->pivot, Vec2(0.5f, 0.5f));
  // Moving the pivot to the centre shifts the anchored position by half the size, so the rectangle
  // stays where it was: 10 + 100/2 = 60 and 20 + 40/2 = 40.
  EXPECT_EQ(rt->anchoredPosition, Vec2(60, 40));
  // Flips whatever state the toggle starts in, so the test does not depend on its default.
  button->SetToggle(!toggle->isOn());
  button->SetToggle(toggle->isOn());  // no change, no call
  EXPECT_EQ(button->values.size(), 1u);
}

TEST_F(ScreenAdaptationTest, SmallHelpersTurnExpireAndRetire) {
  auto* spin = create("Spinner")->addComponent<EndlessRotation>();
  // At the default speed, ten frames turn the object by ten degrees about z, one degree a frame.
  step(10);
  EXPECT_NEAR(spin->transform().localEulerAngles().z, 10, 1e-3f);
  spin->setSpeed({0, 2, 0});
  EXPECT_EQ(spin->speed(), Vec3(0, 2, 0));

  engine::SceneObject* doomed = create("Doomed");
  auto* delay = doomed->addComponent<DestroyWithDelay>();
  // The reference does not keep the object alive; it reads as null once the object is destroyed,
  // where a plain pointer would dangle.
  engine::Ref<engine::SceneObject> watch = doomed;
  stepSeconds(5);
  EXPECT_NE(watch.get(), nullptr);  // nothing happens until it is told to
  // The countdown begins here and not when the component was added. The object is still there
  // after 2.9 seconds and gone after 3.1, which brackets the default delay.
  delay->OnStart();
  stepSeconds(2.9);
  EXPECT_NE(watch.get(), nullptr);
  stepSeconds(0.2);
  EXPECT_EQ(watch.get(), nullptr);

  engine::LogCapture log;
  engine::SceneObject* old = create("OldPopup");
  // The comment is set after the component was added to an active object, so the message, logged
  // by the next frame, must read it late.
  old->addComponent<ObsoletedTemplateComponent>()->comment = "use NewPopup";
  step();
  EXPECT_TRUE(log.contains(LogLevel::Error, "Game object OldPopup on scene " +
                                                engine().activeScene().name() +
                                                " are obsoleted: use NewPopup"));
  EXPECT_FALSE(old->activeSelf());
}

// ---- scene files ----------------------------------------------------------------------------

TEST_F(ScreenAdaptationTest, SceneFilesNameTheFieldOfAWrongKind) {
  // Each value is valid JSON of the wrong kind for its field, down to a fraction where
  // `defaultAspectX` takes a whole number. Names with the "Linker." prefix must be checked just as
  // strictly.
  const struct {
    const char* type;
    const char* field;
    const char* value;
  } cases[] = {
      {"Alignment", "hAlign", "\"middle\""},
      {"Linker.Alignment", "xOffset", "\"far\""},
      {"SafeAreaAlignment", "relativeSafeArea", "3"},
      {"SafeAreaContainer", "ignoreY", "\"yes\""},
      {"SmartAspectRatio", "aspects", "[{\"x\": \"wide\"}]"},
      {"Linker.SmartAspectRatio", "defaultAspectX", "1.5"},
      {"EndlessRotation", "current_speed", "1"},
      {"DestroyWithDelay", "seconds", "true"},
      {"ObsoletedTemplateComponent", "comment", "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    // Puts one component with one bad field on a nested object, so that the error has a path of
    // more than one name to report.
    const std::string text = std::string(R"({"format": "scene", "objects": [{"name": "Root",
        "children": [{"name": "Holder", "components": [{"type": ")") +
                             c.type + R"(", "fields": {")" + c.field + "\": " + c.value +
                             "}}]}]}]}";
    std::string error;
    EXPECT_FALSE(engine::SceneFile::load(engine::DataJson::parse(text), "adapt.json",
                                         engine().activeScene(), &error));
    // The three checks together let someone find the mistake from the message alone: the file, the
    // object's path and the field.
    EXPECT_NE(error.find("adapt.json"), std::string::npos) << error;
    EXPECT_NE(error.find("Root/Holder"), std::string::npos) << error;
    EXPECT_NE(error.find(c.field), std::string::npos) << error;
  }

  // The right kinds load, aliases included.
  const std::string good = R"({"format": "scene", "objects": [{"name": "Cam", "components": [
      {"type": "Linker.SmartAspectRatio", "fields": {"defaultAspectX": 16, "defaultAspectY": 9,
        "aspects": [{"x": 4, "y": 3, "type": 1.0}]}},
      {"type": "Linker.Alignment", "fields": {"hAlign": "centerRelative", "xOffset": 0.5}}]}]})";
  std::string error;
  // Shows the accepted counterparts: an alignment given by its name, whole numbers for the
  // designed aspect and a list of complete entries. The error text is printed if loading fails.
  EXPECT_TRUE(engine::SceneFile::load(engine::DataJson::parse(good), "adapt.json",
                                      engine().activeScene(), &error))
      << error;
}

}  // namespace
}  // namespace Quarn
