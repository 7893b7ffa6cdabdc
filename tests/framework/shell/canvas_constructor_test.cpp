/*
 * Checks the UI building helpers by the objects they leave in the scene, then the priority table
 * that feeds the hidden menu. Controls are built on a fresh canvas, and their names, anchors,
 * colours and components are read back from the live objects. Clicks go in as simulated taps after
 * a step of the engine, so they travel through input handling instead of calling the callback. The
 * table tests reuse the same fixture under an alias and run registered callbacks by hand on a
 * plain row, without opening the menu. The framework's own two utilities are already in the table,
 * so expected orders and counts include them.
 */
#include "quarn/shell/canvas_constructor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/events.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/service_container.h"
#include "quarn/shell/hidden_menu_extension.h"
#include "shell_fixture.h"

namespace Quarn {
namespace {

using engine::Vec2;
using engine::ui::RectTransform;

class CanvasConstructorTest : public testing::ShellTest {
 protected:
  // This overload hands the rectangle back through its last argument, a reference; the wrapper
  // turns that into a value usable inside a larger expression.
  RectTransform* Canvas() {
    RectTransform* rt = nullptr;
    CanvasConstructor::CreateCanvas("Canvas", engine::ui::RenderMode::ScreenSpaceOverlay, rt);
    return rt;
  }
  // Looks only at the root objects of the active scene, so an event system deeper in the hierarchy
  // would not be counted.
  static int EventSystems() {
    int n = 0;
    for (engine::SceneObject* o : engine::Engine::get().activeScene().rootObjects())
      if (o->getComponent<engine::ui::EventSystem>()) ++n;
    return n;
  }
};

TEST_F(CanvasConstructorTest, ToggleShowsItsStateAndReportsOnlyChanges) {
  RectTransform* canvas = Canvas();
  std::vector<bool> calls;
  engine::ui::Toggle* toggle = CanvasConstructor::AddToggle(canvas, "Debug Quarn", true,
                                                            [&](bool on) { calls.push_back(on); });
  RectTransform* rt = toggle->object().getComponent<RectTransform>();
  // A definite size gives the tap below a known target: the flag's anchors then span x 0 to 150 of
  // 300 when on, and 150 to 300 when off.
  rt->sizeDelta = {300, 80};

  // The look is a separate component on the toggle's own object; it owns the references to the
  // flag image and the label.
  auto* look = toggle->object().getComponent<CanvasConstructor::ChangeToggle>();
  ASSERT_NE(look, nullptr);
  engine::ui::Image* flag = look->background.get();
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(flag->object().name(), "Flag");
  EXPECT_EQ(toggle->targetGraphic.get(), flag);
  EXPECT_EQ(look->label->text, "Debug Quarn");
  EXPECT_EQ(flag->rectTransform()->anchorMin, Vec2(0, 0));
  EXPECT_EQ(flag->rectTransform()->anchorMax, Vec2(0.5f, 1));
  EXPECT_EQ(flag->color, CanvasConstructor::kToggleOnColor);
  EXPECT_TRUE(toggle->isOn());
  // The starting value is passed in as true, yet the callback must stay silent: only later changes
  // are reported.
  EXPECT_TRUE(calls.empty());

  step();
  Tap(CenterOf(*rt));
  EXPECT_FALSE(toggle->isOn());
  // Exactly one entry, holding the new value: the tap flips true to false and is reported once.
  EXPECT_EQ(calls, std::vector<bool>{false});
  EXPECT_EQ(flag->rectTransform()->anchorMin, Vec2(0.5f, 0));
  EXPECT_EQ(flag->rectTransform()->anchorMax, Vec2(1, 1));
  EXPECT_EQ(flag->color, CanvasConstructor::kToggleOffColor);
}

// Add is called from four threads with no lock in the test, so the event has to guard its own list
// of handlers.
TEST_F(CanvasConstructorTest, ToggleLookTakesSubscribersFromAnyThread) {
  engine::ui::Toggle* toggle = CanvasConstructor::AddToggle(Canvas(), "Music", false, {});
  auto* look = toggle->object().getComponent<CanvasConstructor::ChangeToggle>();
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // 4 threads with 50 handlers each make 200. They capture the counter by reference, which is
      // fine as it outlives the last call below.
      for (int i = 0; i < 50; ++i) look->OnChangeEvent.Add([&](auto&, bool) { ++calls; });
    });
  // Joining first makes the count final; destroying a thread that is still joinable would end the
  // program.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(look->OnChangeEvent.Count(), 200u);
  // The toggle was built off, so this is a real change and runs each of the 200 handlers once.
  toggle->setIsOn(true);
  EXPECT_EQ(calls.load(), 200);
}

// One table holds the expected layout of five rectangles, so the form pinned to the top can be
// compared with the plain centred one.
TEST_F(CanvasConstructorTest, RowsTextsAndScrollViewsAreNamedAndAnchored) {
  RectTransform* canvas = Canvas();
  RectTransform* view = nullptr;
  // The call gives two rectangles: the content is returned, and the outer view comes back through
  // the last argument.
  RectTransform* content = CanvasConstructor::AddRectView(canvas, 640, view);
  RectTransform* row = CanvasConstructor::AddHorizontal(canvas);
  // Height 70, placed 25 below the top of the parent; without these two arguments the row stays
  // centred at its default size.
  RectTransform* pinned = CanvasConstructor::AddHorizontal(canvas, 70, 25);
  RectTransform* line = CanvasConstructor::AddText("Build 1.0", canvas, 30, 12)
                            ->object()
                            .getComponent<RectTransform>();

  struct Case {
    RectTransform* rt;
    const char* name;
    Vec2 pivot, anchorMin, anchorMax, position, size;
  };
  const Vec2 centre{0.5f, 0.5f}, top{0.5f, 1}, d{100, 100};  // d: a fresh rectangle's size
  // Anchors {0, 1} to {1, 1} stretch a rectangle along the parent's top edge, so a size x of 0
  // means full width while y is the plain height. The pivot lies on the top edge and y grows
  // upwards: position -25 with height 70 covers the band from 25 to 95 below the top, and the text
  // covers 12 to 42.
  const Case cases[] = {
      {view, "RectView", top, centre, centre, {0, 0}, d},
      {content, "Content", top, {0, 1}, {1, 1}, {0, 0}, {0, 640}},
      {row, "Horizontal", centre, centre, centre, {0, 0}, d},
      {pinned, "Horizontal", top, {0, 1}, {1, 1}, {0, -25}, {0, 70}},
      {line, "Text", top, {0, 1}, {1, 1}, {0, -12}, {0, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.rt->object().name(), c.name);
    EXPECT_EQ(c.rt->pivot, c.pivot);
    EXPECT_EQ(c.rt->anchorMin, c.anchorMin);
    EXPECT_EQ(c.rt->anchorMax, c.anchorMax);
    EXPECT_EQ(c.rt->anchoredPosition, c.position);
    EXPECT_EQ(c.rt->sizeDelta, c.size);
  }
  // The view is its own viewport, so the content must be its direct child for the mask on the view
  // to clip it.
  EXPECT_EQ(content->object().parent(), &view->object());

  auto* scroll = view->object().getComponent<engine::ui::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_FALSE(scroll->horizontal);
  EXPECT_TRUE(scroll->vertical);
  EXPECT_EQ(scroll->content.get(), content);
  EXPECT_EQ(scroll->viewport.get(), view);
  EXPECT_NE(view->object().getComponent<engine::ui::Mask>(), nullptr);
  EXPECT_EQ(view->object().getComponent<engine::ui::Image>()->color,
            CanvasConstructor::kRectViewColor);

  // Both forms of the row must carry the same layout group, whichever arguments built them.
  for (RectTransform* r : {row, pinned}) {
    auto* group = r->object().getComponent<engine::ui::HorizontalLayoutGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->spacing, 10);
    EXPECT_EQ(group->padding.left, 5);
    EXPECT_EQ(group->padding.bottom, 5);
  }
  auto* text = line->object().getComponent<engine::ui::Text>();
  EXPECT_EQ(text->text, "Build 1.0");
  EXPECT_TRUE(text->bestFit);
  EXPECT_EQ(text->color, engine::Color::black());
  EXPECT_EQ(text->alignment, engine::ui::TextAnchor::MiddleCenter);
  EXPECT_EQ(text->font, CanvasConstructor::defaultFont());
}

TEST_F(CanvasConstructorTest, CanvasesShareOneEventSystemAndTheServiceCanvasSettings) {
  RectTransform* simple = CanvasConstructor::CreateSimpleCanvas();
  // Here the last argument is the sorting order and the rectangle is the return value, unlike the
  // overload used by the fixture.
  RectTransform* other =
      CanvasConstructor::CreateCanvas("Debug", engine::ui::RenderMode::ScreenSpaceOverlay, 7);
  EXPECT_EQ(simple->object().name(), "SimpleCanvas");
  EXPECT_EQ(simple->object().getComponent<engine::ui::Canvas>()->sortingOrder, -500);
  EXPECT_EQ(other->object().getComponent<engine::ui::Canvas>()->sortingOrder, 7);
  auto* scaler = simple->object().getComponent<engine::ui::CanvasScaler>();
  EXPECT_EQ(scaler->referenceResolution, Vec2(700, 700));
  // Two canvases exist by now, so the second call must have found the first event system instead
  // of adding another.
  EXPECT_EQ(EventSystems(), 1);

  // The service canvas is made with the same settings.
  engine::SceneObject* service = ServiceContainer::canvas();
  for (engine::SceneObject* o : {&simple->object(), service}) {
    SCOPED_TRACE(o->name());
    EXPECT_NE(o->getComponent<engine::ui::GraphicRaycaster>(), nullptr);
    auto* s = o->getComponent<engine::ui::CanvasScaler>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->uiScaleMode, engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(s->screenMatchMode, engine::ui::CanvasScaler::MatchMode::Expand);
  }
}

TEST_F(CanvasConstructorTest, ButtonAndInputFieldCarryTheirParts) {
  RectTransform* canvas = Canvas();
  int clicks = 0;
  engine::ui::Button* button = CanvasConstructor::AddButton(canvas, "Close", [&] { ++clicks; });
  EXPECT_EQ(button->object().name(), "Button");
  EXPECT_EQ(button->object().getComponent<engine::ui::Image>()->color,
            CanvasConstructor::kControlColor);
  // The button gets a frame before the tap looks for it.
  step();
  Tap(CenterOf(*button->object().getComponent<RectTransform>()));
  EXPECT_EQ(clicks, 1);

  engine::ui::InputField* field = CanvasConstructor::AddInputField(canvas);
  EXPECT_EQ(field->object().name(), "InputField");
  ASSERT_NE(field->textComponent.get(), nullptr);
  // With rich text off, markup typed by the user is shown as typed and not interpreted.
  EXPECT_FALSE(field->textComponent->richText);
}

// Anchors at opposite corners with a zero size delta leave no margin, so the window follows the
// canvas at whatever size it has.
TEST_F(CanvasConstructorTest, WindowCoversItsCanvas) {
  CanvasConstructor window("Window");
  ASSERT_NE(window.baseObject.get(), nullptr);
  EXPECT_EQ(window.baseObject->parent(), ServiceContainer::canvas());
  EXPECT_EQ(window.baseTran->anchorMin, Vec2(0, 0));
  EXPECT_EQ(window.baseTran->anchorMax, Vec2(1, 1));
  EXPECT_EQ(window.baseTran->sizeDelta, Vec2(0, 0));
}

// ---- the hidden menu's extension table --------------------------------------------------------

using CanvasConstructorHiddenMenuTest = CanvasConstructorTest;

TEST_F(CanvasConstructorHiddenMenuTest, ExtensionsRunByPriorityAndEqualOnesInRegistrationOrder) {
  using E = HiddenMenuExtensions;
  // The callbacks do nothing because only the order of the entries is examined; none of them is
  // run.
  const auto none = [](RectTransform&) {};
  E::Add({HiddenMenuExtension::Utility, 0}, "A.First", E::ContainerFn(none));
  E::Add({HiddenMenuExtension::Utility, 5}, "B.High", E::ContainerFn(none));
  E::Add({HiddenMenuExtension::Utility, 0}, "C.Second", E::ContainerFn(none));
  E::Add({HiddenMenuExtension::Utility, -100}, "D.Low", E::ContainerFn(none));
  E::Add({HiddenMenuExtension::Utility, 0}, "E.Third", E::ContainerFn(none));
  // An entry of another kind shows that OfKind filters: it must be missing from the Utility list
  // and alone in its own.
  E::Add({HiddenMenuExtension::OnClosed, 0}, "F.Closed", E::OnClosedFn([] {}));

  std::vector<std::string> names;
  for (const auto& e : E::OfKind(HiddenMenuExtension::Utility)) names.push_back(e.name);
  // Higher priority comes first: the debug toggle at 100, then 5, the zeros, and -100 last. The
  // settings toggle also has 0 but was registered before the test's entries, so it leads A, C and
  // E.
  EXPECT_EQ(names,
            (std::vector<std::string>{"QuarnDebugExtensions.AddDebugToggleToHiddenMenu", "B.High",
                                      "QuarnSettings.AddUnlockProgressToHiddenMenu", "A.First",
                                      "C.Second", "E.Third", "D.Low"}));
  EXPECT_EQ(E::OfKind(HiddenMenuExtension::OnClosed).size(), 1u);

  // A method whose form does not fit its kind is refused, and so is an empty one.
  EXPECT_THROW(E::Add({HiddenMenuExtension::GUIBlock, 0}, "G.Wrong", E::ContainerFn(none)),
               std::invalid_argument);
  EXPECT_THROW(E::Add({HiddenMenuExtension::OnClosed, 0}, "H.Empty", E::OnClosedFn()),
               std::invalid_argument);
}

TEST_F(CanvasConstructorHiddenMenuTest, CoreTogglesDriveTheirSwitches) {
  RectTransform* row = CanvasConstructor::AddHorizontal(Canvas(), 80, 0);
  // The list comes in priority order, so the debug toggle becomes child 0 and the progress toggle
  // child 1, matching the cases below.
  const auto utilities = HiddenMenuExtensions::OfKind(HiddenMenuExtension::Utility);
  ASSERT_EQ(utilities.size(), 2u);
  // std::get throws if the entry holds another form; a Utility entry holds the container form
  // because Add refuses others.
  for (const auto& e : utilities) std::get<HiddenMenuExtensions::ContainerFn>(e.method)(*row);
  ASSERT_EQ(row->object().childCount(), 2u);
  QuarnSettings::isUnlockedProgress = false;

  struct Case {
    const char* label;
    // A function and not a value, since the switch is read again after each change of the toggle.
    std::function<bool()> state;
  };
  const Case cases[] = {
      {"Debug Quarn", [] { return QuarnDebugExtensions::HiddenMenuToggleState(); }},
      {"Unlock progress", [] { return QuarnSettings::isUnlockedProgress; }},
  };
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].label);
    auto* toggle = row->object().child(i)->getComponent<engine::ui::Toggle>();
    auto* look = row->object().child(i)->getComponent<CanvasConstructor::ChangeToggle>();
    EXPECT_EQ(look->label->text, cases[i].label);
    EXPECT_FALSE(toggle->isOn());
    toggle->setIsOn(true);
    EXPECT_TRUE(cases[i].state());
    // Switching back proves the other direction too, and leaves the static switches off for
    // whatever runs next.
    toggle->setIsOn(false);
    EXPECT_FALSE(cases[i].state());
  }
}

}  // namespace
}  // namespace Quarn
