/*
 * Turns polled pointer state into press, drag, release, click, hover, wheel and selection calls on
 * listeners. EventSystem::process compares each pointer with the event data kept under its id and
 * runs press, move and release in that order; the targets chosen at the press are stored there and
 * steer the later steps. Mouse hover and wheel use separate data. Hits come from raycastAll, which
 * asks the root canvases from the top down.
 */
#include "engine/ui/events.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {
std::vector<EventSystem*>& systems() {
  static std::vector<EventSystem*> list;
  return list;
}
SceneObject* topObject(const std::vector<RaycastResult>& hits) {
  return hits.empty() ? nullptr : hits.front().object;
}
}  // namespace

EventSystem* EventSystem::current() {
  auto& s = systems();
  // The system enabled last is current; disabling it hands over to the one before.
  return s.empty() ? nullptr : s.back();
}

void EventSystem::onCreate() {
  UiRuntime::ensure();
}
void EventSystem::onEnable() {
  auto& s = systems();
  if (std::find(s.begin(), s.end(), this) == s.end()) s.push_back(this);
}
void EventSystem::onDisable() {
  std::erase(systems(), this);
  pointers_.clear();
  mouse_ = {};
  mouseSeen_ = false;
}

void EventSystem::setSelected(SceneObject* object) {
  SceneObject* old = selected_.get();
  if (old == object) return;
  // Stored before the listeners run, so one that calls setSelected again with the same object
  // returns early instead of recursing.
  selected_ = object;
  if (old)
    if (auto* l = findListener<SelectListener>(old)) l->onDeselect();
  if (object)
    if (auto* l = findListener<SelectListener>(object)) l->onSelect();
}

std::vector<RaycastResult> EventSystem::raycastAll(Vec2 pixels) {
  std::vector<RaycastResult> hits;
  const std::vector<Canvas*> canvases = Canvas::rootCanvases();
  // Topmost canvas first: the highest sorting order, the latest within one order.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    auto* caster = (*it)->object().getComponent<GraphicRaycaster>();
    if (!caster || !caster->enabled()) continue;
    auto part = caster->raycast(pixels);
    // Each part is already topmost first, so the front of the joined list is the topmost hit
    // overall.
    hits.insert(hits.end(), part.begin(), part.end());
  }
  return hits;
}

bool EventSystem::isPointerOverUI(int pointerId) const {
  const Pointer* p = Input::pointer(pointerId);
  return isPointerOverUI(p ? p->position : Input::mousePosition());
}

void EventSystem::process() {
  std::vector<int> seen;
  const std::vector<Pointer> pointers = Input::pointers();  // listeners may feed input
  for (const Pointer& p : pointers) {
    seen.push_back(p.id);
    PointerEventData& e = pointers_[p.id];
    e.pointerId = p.id;
    // A pointer that reports pressed but is already up gets its press here and its release below
    // in the same pass, so a very short tap still counts.
    if (!e.down && (p.down || p.pressed)) {
      e.position = p.position;
      e.delta = {0, 0};
      press(e);
    }
    if (e.down && p.position != e.position) {
      e.delta = p.position - e.position;
      e.position = p.position;
      move(e);
    }
    if (e.down && !p.down) release(e);
  }
  // A pointer that vanished from the input while down is released at its last known position, so
  // its control does not stay pressed.
  for (auto& [id, e] : pointers_)
    if (e.down && std::find(seen.begin(), seen.end(), id) == seen.end()) release(e);
  std::erase_if(pointers_, [](const auto& kv) { return !kv.second.down; });

  // Mouse hover and wheel; a mouse that stays still keeps what it hovers (highlights only).
  const Vec2 mouse = Input::mousePosition();
  const float wheel = Input::scrollDelta();
  if (mouse == mouse_.position && wheel == 0 && mouseSeen_) return;
  mouseSeen_ = true;
  const std::vector<RaycastResult> hits = raycastAll(mouse);
  mouse_.position = mouse;
  hover(mouse_, topObject(hits));
  if (wheel != 0)
    if (auto* l = findListener<ScrollListener>(topObject(hits))) {
      mouse_.scrollDelta = wheel;
      l->onScroll(mouse_);
      // Cleared because mouse_ is reused by later hover calls.
      mouse_.scrollDelta = 0;
    }
}

void EventSystem::press(PointerEventData& e) {
  e.down = true;
  e.dragging = false;
  e.pressPosition = e.position;
  const std::vector<RaycastResult> hits = raycastAll(e.position);
  e.currentRaycast = e.pressRaycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* hit = topObject(hits);
  e.pointerEnter = hit;

  SceneObject* clickObject = findListenerObject<PointerClickListener>(hit);
  e.clickTarget = clickObject;
  e.eligibleForClick = true;
  SceneObject* downObject = findListenerObject<PointerDownListener>(hit);
  // Without a down listener the click object counts as the pressed one, so it can still receive
  // the pointer-up.
  e.pointerPress = downObject ? downObject : clickObject;
  e.pointerDrag = findListenerObject<DragListener>(hit);
  // When no select listener is found this passes null, which clears the selection.
  setSelected(findListenerObject<SelectListener>(hit));
  if (downObject)
    if (auto* l = findListener<PointerDownListener>(downObject)) l->onPointerDown(e);
  if (SceneObject* d = e.pointerDrag.get())
    if (auto* l = findListener<DragListener>(d); l && l->dragThreshold() == 0) {
      // A threshold of exactly 0 starts the drag with the press, before any movement.
      e.dragging = true;
      if (auto* b = findListener<BeginDragListener>(d)) b->onBeginDrag(e);
    }
}

void EventSystem::move(PointerEventData& e) {
  SceneObject* dragObject = e.pointerDrag.get();
  if (!dragObject) return;
  DragListener* drag = findListener<DragListener>(dragObject);
  if (!drag) return;
  if (!e.dragging) {
    // A negative threshold defers to the system's own. Distance is measured from the press
    // position, so slow movement adds up: with a threshold of 10, steps of 4 along a line start
    // the drag at the third, at 12.
    const float threshold = drag->dragThreshold() >= 0 ? drag->dragThreshold() : dragThreshold;
    if (glm::length(e.position - e.pressPosition) < threshold) return;
    e.dragging = true;
    // When the dragged object is also the click target the press survives, so releasing over it
    // still clicks.
    if (e.clickTarget.get() != dragObject) {
      // Another control takes the drag: the press ends without a click.
      if (e.pointerPress.get() != dragObject)
        if (auto* up = findListener<PointerUpListener>(e.pointerPress.get())) up->onPointerUp(e);
      e.eligibleForClick = false;
      // Cleared so that release does not send a second pointer-up.
      e.pointerPress = nullptr;
    }
    if (auto* b = findListener<BeginDragListener>(dragObject)) b->onBeginDrag(e);
  }
  // Read again because onBeginDrag receives the event data and may have cleared the target.
  if (e.pointerDrag.get()) drag->onDrag(e);
}

void EventSystem::release(PointerEventData& e) {
  if (SceneObject* pressed = e.pointerPress.get())
    if (auto* up = findListener<PointerUpListener>(pressed)) up->onPointerUp(e);
  const std::vector<RaycastResult> hits = raycastAll(e.position);
  e.currentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  SceneObject* clickObject = findListenerObject<PointerClickListener>(topObject(hits));
  // The object under the pointer now must be the one found at the press: pressing one button and
  // releasing over another clicks neither.
  if (e.eligibleForClick && clickObject && clickObject == e.clickTarget.get())
    if (auto* c = findListener<PointerClickListener>(clickObject)) c->onPointerClick(e);
  if (e.dragging)
    if (SceneObject* d = e.pointerDrag.get())
      if (auto* end = findListener<EndDragListener>(d)) end->onEndDrag(e);
  // Reset only after the listeners have run, so a click or pointer-up handler can still read
  // e.dragging.
  e.down = false;
  e.dragging = false;
  e.eligibleForClick = false;
  e.pointerPress = nullptr;
  e.pointerDrag = nullptr;
  e.clickTarget = nullptr;
}

void EventSystem::hover(PointerEventData& e, SceneObject* over) {
  SceneObject* old = e.pointerEnter.get();
  if (old == over) return;
  PointerExitListener* oldListener = findListener<PointerExitListener>(old);
  PointerEnterListener* newListener = findListener<PointerEnterListener>(over);
  e.pointerEnter = over;
  // Enter and exit listeners are different interfaces, so their owning objects are compared
  // instead. This needs every listener to be a Component, as the cast result is used unchecked.
  const void* oldObj = oldListener ? &dynamic_cast<Component*>(oldListener)->object() : nullptr;
  const void* newObj = newListener ? &dynamic_cast<Component*>(newListener)->object() : nullptr;
  // Different hit objects can lead to listeners on one object; raising nothing then keeps that
  // control from flickering.
  if (oldObj == newObj) return;
  if (oldListener) oldListener->onPointerExit(e);
  if (newListener) newListener->onPointerEnter(e);
}

}  // namespace engine::ui
