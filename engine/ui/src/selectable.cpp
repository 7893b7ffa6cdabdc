/*
 * Tracks pointer state for interactive widgets, shows it as a tint on a graphic, and builds
 * buttons, toggles and toggle groups on top. Pointer handlers set flags, state() ranks them and
 * refreshVisual writes the matching colour. Toggle changes go through apply, which informs the
 * group; the group then switches its other toggles off through that same path.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

namespace engine::ui {

namespace {
Color scaled(Color c, float m) {
  return {c.r * m, c.g * m, c.b * m, c.a * m};
}
}  // namespace

// ---- Selectable ------------------------------------------------------------------------------

void Selectable::onCreate() {
  rectOf(object());
  // A graphic that was assigned beforehand is kept.
  if (!targetGraphic) targetGraphic = object().getComponent<Graphic>();
}

void Selectable::onDisable() {
  // Flags left set would show the widget as pressed or highlighted when it is enabled again.
  pressed_ = hovered_ = false;
  refreshVisual();
}

bool Selectable::isInteractable() const {
  return interactable && CanvasGroup::effectiveInteractable(object());
}

// The order of the tests is the priority: a widget both pressed and hovered shows Pressed, and
// Disabled beats everything.
Selectable::State Selectable::state() const {
  if (!isInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  if (selected_) return State::Selected;
  return State::Normal;
}

void Selectable::refreshVisual() {
  Graphic* g = targetGraphic.get();
  if (!g || transition != Transition::ColorTint) return;
  Color c = colors.normal;
  switch (state()) {
    case State::Normal:
      c = colors.normal;
      break;
    case State::Highlighted:
      c = colors.highlighted;
      break;
    case State::Pressed:
      c = colors.pressed;
      break;
    case State::Selected:
      c = colors.selected;
      break;
    case State::Disabled:
      c = colors.disabled;
      break;
  }
  g->tint = scaled(c, colors.colorMultiplier);
}

void Selectable::onPointerDown(PointerEventData&) {
  if (!isInteractable()) return;
  pressed_ = true;
  refreshVisual();
}
void Selectable::onPointerUp(PointerEventData&) {
  // No interactable check here, so a press is cleared even if interaction was switched off while
  // the pointer was down.
  pressed_ = false;
  refreshVisual();
}
void Selectable::onPointerEnter(PointerEventData&) {
  hovered_ = true;
  refreshVisual();
}
void Selectable::onPointerExit(PointerEventData&) {
  hovered_ = false;
  refreshVisual();
}

// ---- Button ---------------------------------------------------------------------------------

void Button::click() {
  if (isActiveAndEnabled() && isInteractable()) onClick.invoke();
}
void Button::onPointerClick(PointerEventData&) {
  click();
}

// ---- ToggleGroup ------------------------------------------------------------------------------

void ToggleGroup::registerToggle(Toggle* t) {
  // setGroup and onEnable both register, so a repeated call must not add a second entry.
  for (auto& r : toggles_)
    if (r.get() == t) return;
  toggles_.push_back(t);
}
void ToggleGroup::unregisterToggle(Toggle* t) {
  // Entries whose toggle no longer exists are dropped on the same pass.
  std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}
void ToggleGroup::notifyOn(Toggle* t) {
  // Iterates over a copy because setIsOn runs listeners, and these may register or unregister
  // toggles in the middle of the loop.
  auto copy = toggles_;
  for (auto& r : copy)
    if (Toggle* o = r.get(); o && o != t && o->isOn()) o->setIsOn(false);
}
bool ToggleGroup::anyOn() const {
  for (auto& r : toggles_)
    if (r && r->isOn()) return true;
  return false;
}
std::vector<Toggle*> ToggleGroup::activeToggles() const {
  std::vector<Toggle*> out;
  for (auto& r : toggles_)
    if (r && r->isOn()) out.push_back(r.get());
  return out;
}

// ---- Toggle -----------------------------------------------------------------------------------

void Toggle::setIsOn(bool on) {
  apply(on, true);
}
void Toggle::setIsOnWithoutNotify(bool on) {
  apply(on, false);
}

void Toggle::apply(bool on, bool notify) {
  if (on == isOn_) {
    // No change means no event and no word to the group; only the mark is brought back in step.
    if (Graphic* mark = graphic.get()) mark->setEnabled(on);
    return;
  }
  ToggleGroup* g = group_.get();
  // The last toggle of a group that may not be empty stays on.
  if (!on && g && !g->allowSwitchOff && isActiveAndEnabled()) {
    // The active toggles still include this one. If it is the only one on, the call returns with
    // the state unchanged and no event sent.
    bool other = false;
    for (Toggle* t : g->activeToggles()) other = other || t != this;
    if (!other) return;
  }
  // Must be set before notifyOn: the others then find this toggle on and may switch off, even in a
  // group that has to keep one on.
  isOn_ = on;
  if (Graphic* mark = graphic.get()) mark->setEnabled(on);
  if (on && g) g->notifyOn(this);
  if (notify) onValueChanged.invoke(on);
}

void Toggle::setGroup(ToggleGroup* group) {
  // Leaves the old group first, or that group would go on switching this toggle.
  if (ToggleGroup* old = group_.get()) old->unregisterToggle(this);
  group_ = group;
  if (group) {
    group->registerToggle(this);
    // A toggle that joins while on wins over those already on in the group.
    if (isOn_) group->notifyOn(this);
  }
}

void Toggle::onEnable() {
  if (ToggleGroup* g = group_.get()) g->registerToggle(this);
  if (Graphic* mark = graphic.get()) mark->setEnabled(isOn_);
}

void Toggle::onDisable() {
  Selectable::onDisable();
  // A disabled toggle leaves the group's list but keeps group_ and isOn_, so onEnable can put it
  // back.
  if (ToggleGroup* g = group_.get()) g->unregisterToggle(this);
}

void Toggle::onPointerClick(PointerEventData&) {
  if (isActiveAndEnabled() && isInteractable()) setIsOn(!isOn_);
}

}  // namespace engine::ui
