// The floating joystick: deflection from a drag and from the keys.

#include <cmath>

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

class JoystickTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* canvas = makeCanvas();
    // The lower-left quarter of the screen is the joystick's area.
    SceneObject* area = create("JoystickArea", &canvas->object());
    place(area, {0, 0}, {640, 360});
    stick = area->addComponent<Joystick>();
    SceneObject* base = create("Base", area);
    auto* brt = rectOf(*base);
    brt->sizeDelta = {200, 200};  // centred anchors: range 100
    base->addComponent<ui::Image>();
    SceneObject* knob = create("Handle", base);
    auto* hrt = rectOf(*knob);
    hrt->sizeDelta = {80, 80};
    knob->addComponent<ui::Image>();
    stick->background = brt;
    stick->handle = hrt;
    step();
  }
  Joystick* stick = nullptr;
};

TEST_F(JoystickTest, DragFromTheTouchPointGivesTheDeflection) {
  EXPECT_FALSE(stick->background->object().activeSelf());  // hidden while idle

  press({200, 150}, 100);
  EXPECT_TRUE(stick->dragging());
  EXPECT_TRUE(stick->background->object().activeSelf());
  EXPECT_NEAR(stick->background->canvasRect().center().x, 200, 1e-3f);  // base at the press
  EXPECT_NEAR(stick->background->canvasRect().center().y, 150, 1e-3f);
  EXPECT_EQ(stick->direction(), Vec2(0, 0));

  moveTo({250, 150}, 100);  // half the range to the right: no drag threshold to cross
  EXPECT_NEAR(stick->horizontal(), 0.5f, 1e-4f);
  EXPECT_NEAR(stick->vertical(), 0, 1e-4f);
  EXPECT_NEAR(stick->handle->anchoredPosition.x, 50, 1e-3f);

  moveTo({200, 50}, 100);  // full range down
  EXPECT_NEAR(stick->vertical(), -1, 1e-4f);

  moveTo({500, 450}, 100);  // far outside, even outside the area: clamped to the rim
  const float d = std::sqrt(0.5f);
  EXPECT_NEAR(stick->horizontal(), d, 1e-4f);
  EXPECT_NEAR(stick->vertical(), d, 1e-4f);
  EXPECT_NEAR(glm::length(stick->handle->anchoredPosition), 100, 1e-3f);

  release({500, 450}, 100);
  EXPECT_FALSE(stick->dragging());
  EXPECT_EQ(stick->direction(), Vec2(0, 0));
  EXPECT_FALSE(stick->background->object().activeSelf());

  // A touch outside the area does nothing.
  press({1000, 600}, 101);
  EXPECT_FALSE(stick->dragging());
  release({1000, 600}, 101);
}

TEST_F(JoystickTest, KeysGiveTheSameDeflectionWithoutADrag) {
  struct KeyCase {
    std::vector<Key> keys;
    Vec2 expected;
  };
  const float d = std::sqrt(0.5f);
  const KeyCase cases[] = {
      {{Key::D}, {1, 0}},         {{Key::Right}, {1, 0}},
      {{Key::A}, {-1, 0}},        {{Key::Left}, {-1, 0}},
      {{Key::W}, {0, 1}},         {{Key::Up}, {0, 1}},
      {{Key::S}, {0, -1}},        {{Key::Down}, {0, -1}},
      {{Key::W, Key::D}, {d, d}}, {{Key::Up, Key::Left}, {-d, d}},
      {{Key::A, Key::D}, {0, 0}}, {{}, {0, 0}},
  };
  for (const KeyCase& c : cases) {
    Input::reset();
    for (Key k : c.keys) Input::setKey(k, true);
    step();
    EXPECT_NEAR(stick->horizontal(), c.expected.x, 1e-4f) << c.keys.size();
    EXPECT_NEAR(stick->vertical(), c.expected.y, 1e-4f) << c.keys.size();
  }
  // While a drag is active it wins over the keys.
  Input::reset();
  Input::setKey(Key::D, true);
  press({300, 200}, 100);
  EXPECT_EQ(stick->direction(), Vec2(0, 0));
  moveTo({300, 100}, 100);
  EXPECT_NEAR(stick->vertical(), -1, 1e-4f);
  EXPECT_NEAR(stick->horizontal(), 0, 1e-4f);
  release({300, 100}, 100);
  EXPECT_NEAR(stick->horizontal(), 1, 1e-4f);
  // Keys typed into a focused text field do not steer.
  ui::Image* fieldBg = makeImage(&stick->object(), "Field", {600, 300}, {40, 40});
  auto* field = objectOf(fieldBg)->addComponent<InputField>();
  field->activate();
  EXPECT_EQ(stick->direction(), Vec2(0, 0));
  field->deactivate();
  events->setSelected(nullptr);
  EXPECT_NEAR(stick->horizontal(), 1, 1e-4f);
  // A driver's override wins over both.
  stick->setOverride(Vec2(0, 0.25f));
  EXPECT_NEAR(stick->vertical(), 0.25f, 1e-4f);
  EXPECT_NEAR(stick->horizontal(), 0, 1e-4f);
}

TEST_F(JoystickTest, BuiltJoystickWorksOverTheWholeParent) {
  Canvas* canvas = makeCanvas("Hud", 1);
  Joystick* built = Joystick::build(canvas->object());
  step();
  EXPECT_FALSE(built->background->object().activeSelf());
  press({1000, 500}, 100);  // anywhere on the screen
  moveTo({1000, 610}, 100);
  EXPECT_NEAR(built->vertical(), 1, 1e-4f);  // 110 units up: the full range of a 220 base
  release({1000, 610}, 100);
  EXPECT_EQ(built->direction(), Vec2(0, 0));
}

}  // namespace
}  // namespace engine::ui::testing
