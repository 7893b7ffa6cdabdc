/*
 * Provides a floating on-screen stick whose output is a direction no longer than 1, with keyboard
 * steering when no pointer holds it. A press captures one pointer and moves the base under it;
 * drags of that pointer move the handle, and its release recentres it. value reads the result,
 * giving an override first place, then the pointer, then the keys.
 */
#include "engine/ui/joystick.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"

namespace engine::ui {

Joystick* Joystick::build(SceneObject& parent, float baseSize) {
  Engine& engine = Engine::get();
  SceneObject* area = engine.createObject("Joystick", &parent);
  rectOf(*area)->stretchToParent();
  auto* stick = area->addComponent<Joystick>();
  SceneObject* base = engine.createObject("Base", area);
  auto* baseRect = rectOf(*base);
  baseRect->sizeDelta = {baseSize, baseSize};
  auto* ring = base->addComponent<Image>();
  ring->sprite = SpriteSheet::builtinIcons()->share(2);
  ring->color = {1, 1, 1, 0.6f};
  // The area handles presses, so neither picture should catch them.
  ring->raycastTarget = false;
  SceneObject* knob = engine.createObject("Handle", base);
  auto* knobRect = rectOf(*knob);
  knobRect->sizeDelta = {baseSize * 0.4f, baseSize * 0.4f};
  auto* disc = knob->addComponent<Image>();
  disc->sprite = SpriteSheet::builtinIcons()->share(1);
  disc->color = {1, 1, 1, 0.85f};
  disc->raycastTarget = false;
  stick->background = baseRect;
  stick->handle = knobRect;
  return stick;
}

void Joystick::start() {
  if (hideWhenIdle && !pointerId_) showBase(false);
}

void Joystick::onDisable() {
  // Drops the captured pointer too; a stale id would make onPointerDown refuse later presses.
  pointerId_.reset();
  drag_ = {0, 0};
  if (RectTransform* h = handle.get()) h->anchoredPosition = {0, 0};
}

// How far the handle may travel, in the area's units: the set value, else half the base's width,
// else 50.
float Joystick::range() const {
  if (handleRange > 0) return handleRange;
  if (RectTransform* b = background.get()) {
    // The laid-out width can still be zero before layout, so the size delta stands in.
    const float w = b->rect().width > 0 ? b->rect().width : b->sizeDelta.x;
    if (w > 0) return w * 0.5f;
  }
  return 50;
}

void Joystick::showBase(bool on) {
  if (RectTransform* b = background.get()) b->object().setActive(on);
}

void Joystick::onPointerDown(PointerEventData& e) {
  // While one pointer is held, a second finger is ignored.
  if (pointerId_ || !isActiveAndEnabled() || !CanvasGroup::effectiveInteractable(object())) return;
  auto* area = rectTransform();
  Vec2 local;
  if (!area || !area->screenToLocal(e.position, local)) return;
  pointerId_ = e.pointerId;
  baseCenter_ = local;
  if (RectTransform* b = background.get()) {
    // Put the base's centre on the press point (its parent is this area).
    const Vec2 reference = b->pivotIn(area->rect()) - b->anchoredPosition;
    const Vec2 size = b->rectIn(area->rect()).size();
    // Solves for the anchored position that centres the base on the press. With pivot (0, 0), size
    // 200 x 200, reference (0, 0) and a press at (300, 200) it is (200, 100).
    b->anchoredPosition = local - (Vec2(0.5f, 0.5f) - b->pivot) * size - reference;
  }
  showBase(true);
  // The pointer is at the new centre, so this zeroes the drag and centres the handle.
  follow(e.position);
}

void Joystick::onDrag(PointerEventData& e) {
  if (pointerId_ && *pointerId_ == e.pointerId) follow(e.position);
}

void Joystick::onPointerUp(PointerEventData& e) {
  if (!pointerId_ || *pointerId_ != e.pointerId) return;
  pointerId_.reset();
  drag_ = {0, 0};
  if (RectTransform* h = handle.get()) h->anchoredPosition = {0, 0};
  if (hideWhenIdle) showBase(false);
}

void Joystick::follow(Vec2 pixels) {
  auto* area = rectTransform();
  Vec2 local;
  if (!area || !area->screenToLocal(pixels, local)) return;
  const float r = range();
  Vec2 v = r > 0 ? (local - baseCenter_) / r : Vec2(0, 0);
  // Keeps the direction but caps the reach: with range 100, a pull of 120 to the right gives (1,
  // 0).
  if (glm::length(v) > 1) v = glm::normalize(v);
  drag_ = v;
  if (RectTransform* h = handle.get()) h->anchoredPosition = v * r;
}

Vec2 Joystick::value() const {
  if (override_) {
    Vec2 v = glm::clamp(*override_, Vec2(-1, -1), Vec2(1, 1));
    return glm::length(v) > 1 ? glm::normalize(v) : v;
  }
  // A held pointer inside the dead zone gives zero and still shuts out the keys. Beyond the zone
  // the drag is returned as it is, not rescaled.
  if (pointerId_) return glm::length(drag_) < deadZone ? Vec2(0, 0) : drag_;
  if (!keyboard || !isActiveAndEnabled()) return {0, 0};
  // Letters typed into a text field are not steering.
  if (EventSystem* es = EventSystem::current())
    if (SceneObject* sel = es->selected())
      if (auto* field = sel->getComponent<InputField>(); field && field->isFocused()) return {0, 0};
  Vec2 v{0, 0};
  if (Input::held(Key::D) || Input::held(Key::Right)) v.x += 1;
  if (Input::held(Key::A) || Input::held(Key::Left)) v.x -= 1;
  if (Input::held(Key::W) || Input::held(Key::Up)) v.y += 1;
  if (Input::held(Key::S) || Input::held(Key::Down)) v.y -= 1;
  // Two keys give (1, 1), shortened to about (0.71, 0.71) so diagonals are no faster.
  return glm::length(v) > 1 ? glm::normalize(v) : v;
}

}  // namespace engine::ui
