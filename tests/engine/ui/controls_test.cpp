// Canvas groups, toggles and input fields.

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Builds small canvases in code, drives their controls with simulated taps, typed text and key
// states, and checks the component state, draw list and callbacks that result. Each test makes its
// own canvas and objects through the shared UI fixture. Text and key states set on Input are
// followed by step() before the outcome is read, because the frame is what delivers them to the
// focused field. Callback results are gathered in local counters and vectors, so a missing or
// repeated notification shows up as well as a wrong final state.
class ControlsTest : public UiTest {};

// One group sits on the screen object and one on the image itself, so the image sees both: 0.5 *
// 0.5 = 0.25.
TEST_F(ControlsTest, CanvasGroupsMultiplyAlphaAndCombineFlags) {
  Canvas* canvas = makeCanvas();
  SceneObject* screen = create("Screen", &canvas->object());
  rectOf(*screen)->stretchToParent();
  auto* outer = screen->addComponent<CanvasGroup>();
  ui::Image* img = makeImage(screen, "Img", {0, 0}, {10, 10});
  img->color = {1, 1, 1, 0.8f};
  auto* inner = objectOf(img)->addComponent<CanvasGroup>();
  outer->alpha = 0.5f;
  inner->alpha = 0.5f;
  EXPECT_FLOAT_EQ(CanvasGroup::effectiveAlpha(*objectOf(img)), 0.25f);

  DrawList list;
  canvas->buildDrawList(list);
  ASSERT_EQ(list.vertices.size(), 4u);
  // The image's own colour alpha is a further factor: 0.8 * 0.25 = 0.2 in the vertex.
  EXPECT_NEAR(list.vertices[0].color.a, 0.8f * 0.25f, 1e-6f);

  // Cutting the chain at the inner group leaves only its own 0.5; the flag is put back because the
  // checks below need both groups to count.
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::effectiveAlpha(*objectOf(img)), 0.5f);
  inner->ignoreParentGroups = false;

  // Fully transparent: nothing is drawn, but the element still takes the pointer.
  outer->alpha = 0;
  // Without the clear, the four vertices of the first build could still be in the list and spoil
  // the emptiness check.
  list.clear();
  canvas->buildDrawList(list);
  EXPECT_TRUE(list.vertices.empty());
  EXPECT_EQ(EventSystem::raycastAll({5, 5}).size(), 1u);

  outer->interactable = false;
  EXPECT_FALSE(CanvasGroup::effectiveInteractable(*objectOf(img)));
  outer->interactable = true;
  // The outer group still blocks ray casts here, so a single false anywhere in the chain is enough
  // to let the pointer through.
  inner->blocksRaycasts = false;
  EXPECT_FALSE(CanvasGroup::effectiveBlocksRaycasts(*objectOf(img)));
  EXPECT_TRUE(EventSystem::raycastAll({5, 5}).empty());
}

TEST_F(ControlsTest, TogglesAndGroups) {
  Canvas* canvas = makeCanvas();
  auto* group = canvas->object().addComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<int> changes(3, 0);
  for (int i = 0; i < 3; ++i) {
    ui::Image* bg =
        makeImage(&canvas->object(), "T" + std::to_string(i), {float(i) * 100, 0}, {80, 80});
    auto* t = objectOf(bg)->addComponent<Toggle>();
    ui::Image* mark = makeImage(objectOf(bg), "Check", {10, 10}, {60, 60});
    t->graphic = mark;
    // Only the first toggle is on when it joins the group, and the listener is added last, so the
    // counters start at zero whatever the setup does.
    t->setIsOnWithoutNotify(i == 0);
    t->setGroup(group);
    // The index is captured by value because the loop variable is gone by the time a tap calls the
    // listener.
    t->onValueChanged.add([&changes, i](bool) { ++changes[size_t(i)]; });
    toggles.push_back(t);
  }
  EXPECT_TRUE(toggles[0]->graphic->enabled());
  EXPECT_FALSE(toggles[1]->graphic->enabled());

  // The backgrounds start at x = 0, 100 and 200 and are 80 wide, so x = 140 is the middle of the
  // second. The toggle that the group switches off notifies too, hence a count of one for each of
  // the first two.
  tap({140, 40});  // the second toggle goes on, the first off
  EXPECT_TRUE(toggles[1]->isOn());
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_EQ(changes, (std::vector<int>{1, 1, 0}));
  EXPECT_TRUE(toggles[1]->graphic->enabled());
  EXPECT_FALSE(toggles[0]->graphic->enabled());

  tap({140, 40});  // the last one on stays on
  EXPECT_TRUE(toggles[1]->isOn());
  group->allowSwitchOff = true;
  // The count for the second toggle rises from 1 to 2 here, which also shows that the refused tap
  // before it sent no notification.
  tap({140, 40});
  EXPECT_FALSE(group->anyOn());
  EXPECT_EQ(changes, (std::vector<int>{1, 2, 0}));
}

TEST_F(ControlsTest, InputFieldContentTypesAndEditing) {
  Canvas* canvas = makeCanvas();
  ui::Image* bg = makeImage(&canvas->object(), "Field", {0, 0}, {300, 40});
  auto* field = objectOf(bg)->addComponent<InputField>();
  SceneObject* textObject = create("Text", objectOf(bg));
  rectOf(*textObject)->stretchToParent();
  auto* text = textObject->addComponent<Text>();
  field->textComponent = text;
  std::vector<std::string> ended;
  field->onEndEdit.add([&](const std::string& s) { ended.push_back(s); });

  // A limit of 0 means no limit. Integer fields drop letters and accept a minus only at the front,
  // so "-12a3-4" becomes "-1234". The password has seven bytes but six characters, and the mask
  // shows one asterisk per character, not per byte.
  struct Case {
    InputField::ContentType type;
    int limit;
    const char* typed;
    const char* value;
    const char* shown;
  } cases[] = {
      {InputField::ContentType::Standard, 0, "Hi there", "Hi there", "Hi there"},
      {InputField::ContentType::IntegerNumber, 0, "-12a3-4", "-1234", "-1234"},
      {InputField::ContentType::IntegerNumber, 0, "5-", "5", "5"},
      {InputField::ContentType::Password, 0, "s3cr\xC3\xA9t", "s3cr\xC3\xA9t", "******"},
      {InputField::ContentType::Standard, 3, "abcdef", "abc", "abc"},
  };
  for (const Case& c : cases) {
    field->contentType = c.type;
    field->characterLimit = c.limit;
    // Type and limit are set before the text is typed, since they filter it; emptying the field
    // keeps the previous case's value out of this one.
    field->setText("");
    tap({20, 20});  // focus
    ASSERT_TRUE(field->isFocused());
    Input::addText(c.typed);
    step();
    EXPECT_EQ(field->text(), c.value) << c.typed;
    EXPECT_EQ(text->text, c.shown) << c.typed;
    tap({900, 600});  // clicking elsewhere ends the edit
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.back(), c.value);
  }

  // Caret movement and deletion.
  field->contentType = InputField::ContentType::Standard;
  field->characterLimit = 0;
  field->setText("abcd");
  field->activate();
  // The caret starts after the last character, at 4. Left moves it to 3, between c and d, and
  // Backspace then removes the c and leaves it at 2, which is where the X goes in.
  Input::setKey(Key::Left, true);
  step();
  Input::setKey(Key::Left, false);
  Input::setKey(Key::Backspace, true);
  step();
  Input::setKey(Key::Backspace, false);
  EXPECT_EQ(field->text(), "abd");
  EXPECT_EQ(field->caretPosition(), 2);
  Input::addText("X");
  step();
  EXPECT_EQ(field->text(), "abXd");
  // Enter ends the edit just as a click elsewhere does: focus is lost and the final text is
  // reported.
  Input::setKey(Key::Enter, true);
  step();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended.back(), "abXd");
}

TEST_F(ControlsTest, CopiesOfATemplatePointIntoTheCopy) {
  Canvas* canvas = makeCanvas();
  ui::Image* bg = makeImage(&canvas->object(), "Toggle", {0, 0}, {80, 80});
  auto* toggle = objectOf(bg)->addComponent<Toggle>();
  ui::Image* mark = makeImage(objectOf(bg), "Check", {10, 10}, {60, 60});
  toggle->graphic = mark;
  SceneObject* copy = engine().instantiate(*objectOf(bg), &canvas->object());
  auto* copied = copy->getComponent<Toggle>();
  ASSERT_NE(copied, nullptr);
  // The copied reference must lead to the copy's own check mark; if it still led to the
  // template's, switching the copy would show or hide the wrong graphic.
  EXPECT_EQ(copied->graphic.get(), copy->findChild("Check")->getComponent<Graphic>());
  EXPECT_EQ(copied->targetGraphic.get(), copy->getComponent<Graphic>());
  // A graphic that never ran onCreate still has its rectangle.
  SceneObject* hidden = create("Hidden", &canvas->object());
  // The object is made inactive before the component is added; the other order would let the text
  // start up normally and miss the case.
  hidden->setActive(false);
  auto* text = hidden->addComponent<Text>();
  ASSERT_NE(text->rectTransform(), nullptr);
}

}  // namespace
}  // namespace engine::ui::testing
