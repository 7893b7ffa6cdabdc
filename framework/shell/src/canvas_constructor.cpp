/*
 * Builds user interface objects in code: canvases, windows, texts, rows, columns, buttons,
 * toggles, scroll views and input fields. The helpers create their objects through AddObject,
 * which adds a RectTransform first, and then put their components on top; labels go through one
 * AddText overload, so they share font, fitting and alignment. A window is an object stretched
 * over a canvas, and its rectangle is the parent handed to the other helpers. The default font is
 * shared by all windows and is looked up on first use.
 */
#include "quarn/shell/canvas_constructor.h"

#include "engine/core/engine.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "quarn/core/canvas_setup.h"
#include "quarn/core/service_container.h"

namespace Quarn {

namespace {
using engine::Vec2;
using engine::Vec4;
using engine::ui::Rect;
using engine::ui::RectTransform;

// Created on the first call rather than at program start. It returns a reference so that
// defaultFont can fill the slot and Reset can empty it.
std::shared_ptr<engine::ui::Font>& fontSlot() {
  static std::shared_ptr<engine::ui::Font> font;
  return font;
}

// `anchor` packs the lower-left anchor in x, y and the upper-right one in z, w. `rect` is not a
// screen rectangle: x, y become the anchored position and width, height the size delta, so a width
// of 0 between anchors 0 and 1 means the full width of the parent.
void place(RectTransform& rt, Vec4 anchor, Rect rect, float pivotX, float pivotY) {
  rt.pivot = {pivotX, pivotY};
  rt.anchorMin = {anchor.x, anchor.y};
  rt.anchorMax = {anchor.z, anchor.w};
  rt.anchoredPosition = {rect.x, rect.y};
  rt.sizeDelta = {rect.width, rect.height};
}

// A text that fills its parent (anchors 0-1, height 0).
engine::ui::Text* fillingLabel(RectTransform* parent, std::string_view label) {
  engine::ui::Text* text = CanvasConstructor::AddText(parent, Vec2(0, 0), Vec2(1, 1), 0);
  text->text = std::string(label);
  return text;
}

// Both the horizontal rows take the same spacing and padding.
RectTransform* addRow(RectTransform* parent) {
  RectTransform* rt = nullptr;
  engine::SceneObject* row = CanvasConstructor::AddObject("Horizontal", parent, rt);
  auto* group = row->addComponent<engine::ui::HorizontalLayoutGroup>();
  group->spacing = 10;
  group->padding = {5, 5, 5, 5};
  return rt;
}
}  // namespace

// ---- windows ----------------------------------------------------------------------------------

CanvasConstructor::CanvasConstructor(std::string_view nameObj)
    : CanvasConstructor(nameObj, ServiceContainer::canvasRect()) {}

// The new object fills the canvas; a derived window that wants less changes the anchors afterwards
// through baseTran, as AccessGateWindow does.
CanvasConstructor::CanvasConstructor(std::string_view nameObj, RectTransform* canvasRect) {
  RectTransform* rt = nullptr;
  baseObject = AddObject(nameObj, canvasRect, rt);
  rt->stretchToParent();
  baseTran = rt;
}

std::shared_ptr<engine::ui::Font> CanvasConstructor::defaultFont() {
  // The game's display font (the reading font where it is missing): the same face as the
  // screens loaded from files.
  std::shared_ptr<engine::ui::Font>& font = fontSlot();
  if (!font) font = engine::ui::Font::display();
  return font;
}

void CanvasConstructor::Reset() {
  fontSlot().reset();
}

// ---- canvases ---------------------------------------------------------------------------------

engine::ui::Canvas* CanvasConstructor::CreateCanvas(std::string_view nameObj,
                                                    engine::ui::RenderMode renderMode,
                                                    RectTransform*& rectTransform) {
  // The object gets no parent, so a canvas is a root of its own. Its RectTransform has to be there
  // once AddCanvas returns, because the overload below hands it on and CreateSimpleCanvas
  // dereferences it.
  engine::SceneObject* object = engine::Engine::get().createObject(std::string(nameObj));
  engine::ui::Canvas* canvas = CanvasSetup::AddCanvas(*object, renderMode);
  rectTransform = object->getComponent<RectTransform>();
  CreateEventSystemIfNotExist();
  return canvas;
}

RectTransform* CanvasConstructor::CreateCanvas(std::string_view nameObj,
                                               engine::ui::RenderMode renderMode,
                                               int sortingOrder) {
  RectTransform* rt = nullptr;
  CreateCanvas(nameObj, renderMode, rt)->sortingOrder = sortingOrder;
  return rt;
}

RectTransform* CanvasConstructor::CreateSimpleCanvas() {
  RectTransform* rt =
      CreateCanvas("SimpleCanvas", engine::ui::RenderMode::ScreenSpaceOverlay, -500);
  // Relies on AddCanvas having added a CanvasScaler; the result is used without a null check.
  rt->object().getComponent<engine::ui::CanvasScaler>()->referenceResolution = {700, 700};
  return rt;
}

void CanvasConstructor::CreateEventSystemIfNotExist() {
  CanvasSetup::CreateEventSystemIfNotExist();
}

// ---- plain objects and texts ------------------------------------------------------------------

engine::SceneObject* CanvasConstructor::AddObject(std::string_view name, RectTransform* parent,
                                                  RectTransform*& rectTran) {
  // `parent` may be null, and the object is then created without one. The RectTransform comes
  // before any other component, so callers can place the object at once.
  engine::SceneObject* object =
      engine::Engine::get().createObject(std::string(name), parent ? &parent->object() : nullptr);
  rectTran = object->addComponent<RectTransform>();
  return object;
}

engine::SceneObject* CanvasConstructor::AddObject(std::string_view name, RectTransform* parent,
                                                  RectTransform*& rectTran, Vec4 anchor, Rect rect,
                                                  float pivotX, float pivotY) {
  engine::SceneObject* object = AddObject(name, parent, rectTran);
  place(*rectTran, anchor, rect, pivotX, pivotY);
  return object;
}

engine::SceneObject* CanvasConstructor::AddObject(std::string_view name, RectTransform* parent,
                                                  Vec4 anchor, Rect rect, float pivotX,
                                                  float pivotY) {
  RectTransform* rt = nullptr;
  return AddObject(name, parent, rt, anchor, rect, pivotX, pivotY);
}

// The other text overloads end here, so a change to these defaults also reaches the labels of
// buttons, toggles and input fields.
engine::ui::Text* CanvasConstructor::AddText(RectTransform* parent, Vec4 anchor, Rect rect,
                                             float pivotX, float pivotY) {
  auto* text =
      AddObject("Text", parent, anchor, rect, pivotX, pivotY)->addComponent<engine::ui::Text>();
  text->font = defaultFont();
  text->bestFit = true;
  text->color = engine::Color::black();
  text->alignment = engine::ui::TextAnchor::MiddleCenter;
  return text;
}

engine::ui::Text* CanvasConstructor::AddText(RectTransform* parent, Vec2 anchorMin, Vec2 anchorMax,
                                             float height) {
  // `height` is added to the span between the anchors: 0 fills that span exactly, and when both
  // anchors have the same y it is the whole height.
  return AddText(parent, Vec4(anchorMin, anchorMax), Rect(0, 0, 0, height), 0.5f, 0.5f);
}

// `positionY` counts downwards from the parent's top edge, hence the minus sign. With height 30
// and positionY 40 the text spans the parent's width, from 40 to 70 units below its top.
engine::ui::Text* CanvasConstructor::AddText(std::string_view label, RectTransform* parent,
                                             float height, float positionY) {
  engine::ui::Text* text =
      AddText(parent, Vec4(0, 1, 1, 1), Rect(0, -positionY, 0, height), 0.5f, 1.0f);
  text->text = std::string(label);
  return text;
}

// ---- rows, columns and controls ---------------------------------------------------------------

RectTransform* CanvasConstructor::AddHorizontal(RectTransform* parent) {
  return addRow(parent);
}

RectTransform* CanvasConstructor::AddHorizontal(RectTransform* parent, float height,
                                                float positionY) {
  RectTransform* rt = addRow(parent);
  // Same placement as the labelled text above, so rows and texts can be stacked with one running
  // `positionY`.
  place(*rt, Vec4(0, 1, 1, 1), Rect(0, -positionY, 0, height), 0.5f, 1.0f);
  return rt;
}

RectTransform* CanvasConstructor::AddVertical(RectTransform* parent) {
  RectTransform* rt = nullptr;
  AddObject("Vertical", parent, rt)->addComponent<engine::ui::VerticalLayoutGroup>();
  return rt;
}

engine::ui::Button* CanvasConstructor::AddButton(RectTransform* parent, std::string_view label,
                                                 engine::Action<void()> onClick) {
  RectTransform* rt = nullptr;
  engine::SceneObject* object = AddObject("Button", parent, rt);
  object->addComponent<engine::ui::Image>()->color = kControlColor;
  auto* button = object->addComponent<engine::ui::Button>();
  fillingLabel(rt, label);
  button->onClick.add(std::move(onClick));
  return button;
}

// The control's own image is the background and the child "Flag" is the moving half. ChangeToggle
// sits on the same object and links the two: the toggle's change event calls its OnChange, which
// redraws the flag and then passes the value to `onChange`.
engine::ui::Toggle* CanvasConstructor::AddToggle(RectTransform* parent, std::string_view label,
                                                 bool isOn, std::function<void(bool)> onChange) {
  RectTransform* rt = nullptr;
  engine::SceneObject* object = AddObject("Toggle", parent, rt);
  object->addComponent<engine::ui::Image>()->color = kControlColor;
  auto* toggle = object->addComponent<engine::ui::Toggle>();

  RectTransform* flagRect = nullptr;
  auto* flag = AddObject("Flag", rt, flagRect)->addComponent<engine::ui::Image>();
  // With no extra size the flag covers exactly the half that OnChange gives it through the
  // anchors.
  flagRect->sizeDelta = {0, 0};
  toggle->targetGraphic = flag;

  auto* change = object->addComponent<ChangeToggle>();
  change->background = flag;
  change->label = fillingLabel(rt, label);
  change->toggle = toggle;
  // Set before the listener is added and without notifying, so building the control reports no
  // change.
  toggle->setIsOnWithoutNotify(isOn);
  // Holds a reference that is checked on each call, not a bare pointer, so a change arriving after
  // the component is gone does nothing.
  toggle->onValueChanged.add([look = change->ref<ChangeToggle>()](bool on) {
    if (ChangeToggle* c = look.get()) c->OnChange(on);
  });

  // Draws the starting state by hand, since the silent set above did not. It must run before
  // `onChange` is added, or the caller would hear the initial value as if the user had switched
  // it.
  change->OnChange(isOn);
  if (onChange)
    change->OnChangeEvent.Add(
        [onChange = std::move(onChange)](ChangeToggle&, bool on) { onChange(on); });
  return toggle;
}

// On puts the flag over the left half (anchors x 0 to 0.5), off over the right half (0.5 to 1).
// The event fires after the redraw, and also when the flag image no longer exists.
void CanvasConstructor::ChangeToggle::OnChange(bool isOn) {
  if (engine::ui::Image* flag = background.get()) {
    RectTransform* rt = flag->rectTransform();
    if (isOn)
      rt->setAnchors({0, 0}, {0.5f, 1});
    else
      rt->setAnchors({0.5f, 0}, {1, 1});
    flag->color = isOn ? kToggleOnColor : kToggleOffColor;
  }
  OnChangeEvent.Invoke(*this, isOn);
}

// Returns the content, to which callers add their children, and gives the outer view through
// `viewTran` for placing. The view serves as its own viewport and carries the mask.
RectTransform* CanvasConstructor::AddRectView(RectTransform* parent, float contentHeight,
                                              RectTransform*& viewTran) {
  engine::SceneObject* view = AddObject("RectView", parent, viewTran);
  viewTran->pivot = {0.5f, 1};
  auto* scroll = view->addComponent<engine::ui::ScrollRect>();
  scroll->horizontal = false;
  scroll->viewport = viewTran;
  view->addComponent<engine::ui::Image>()->color = kRectViewColor;
  view->addComponent<engine::ui::Mask>();

  RectTransform* content = nullptr;
  // The content hangs from the view's top edge at full width, so it starts at its top row and
  // grows downwards by `contentHeight`.
  AddObject("Content", viewTran, content, Vec4(0, 1, 1, 1), Rect(0, 0, 0, contentHeight), 0.5f,
            1.0f);
  scroll->content = content;
  return content;
}

engine::ui::InputField* CanvasConstructor::AddInputField(RectTransform* parent) {
  RectTransform* rt = nullptr;
  engine::SceneObject* object = AddObject("InputField", parent, rt);
  object->addComponent<engine::ui::Image>();
  auto* field = object->addComponent<engine::ui::InputField>();
  engine::ui::Text* text = fillingLabel(rt, "");
  // Typed text is shown literally, so tags entered by the user are not taken as formatting.
  text->richText = false;
  field->textComponent = text;
  return field;
}

}  // namespace Quarn
