#pragma once
// The event system: reads the pointers of engine::Input once per frame (before the
// components update), casts them against the canvases and sends pointer down, up, click,
// enter, exit, drag begin, drag, drag end and scroll to the first object up the hierarchy of
// the topmost hit that listens. The topmost hit is the graphic drawn last: children over
// parents, later siblings over earlier ones, higher canvas sorting orders over lower ones.

#include <map>
#include <vector>

#include "engine/ui/canvas.h"

namespace engine::ui {

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};  // pixels from the bottom-left
  Vec2 delta{0, 0};     // since the previous event of this pointer
  Vec2 pressPosition{0, 0};
  Ref<SceneObject> pointerEnter;  // the object under the pointer (the hit graphic's)
  Ref<SceneObject>
      pointerPress;  // the object that took the press (down listener, else click listener)
  Ref<SceneObject> clickTarget;  // the click listener the press started on
  Ref<SceneObject> pointerDrag;  // the object that takes the drag
  RaycastResult currentRaycast;
  RaycastResult pressRaycast;
  bool down = false;
  bool dragging = false;
  bool eligibleForClick = false;
  float scrollDelta = 0;
};

struct PointerDownListener {
  virtual ~PointerDownListener() = default;
  virtual void onPointerDown(PointerEventData&) = 0;
};
struct PointerUpListener {
  virtual ~PointerUpListener() = default;
  virtual void onPointerUp(PointerEventData&) = 0;
};
struct PointerClickListener {
  virtual ~PointerClickListener() = default;
  virtual void onPointerClick(PointerEventData&) = 0;
};
struct PointerEnterListener {
  virtual ~PointerEnterListener() = default;
  virtual void onPointerEnter(PointerEventData&) = 0;
};
struct PointerExitListener {
  virtual ~PointerExitListener() = default;
  virtual void onPointerExit(PointerEventData&) = 0;
};
struct BeginDragListener {
  virtual ~BeginDragListener() = default;
  virtual void onBeginDrag(PointerEventData&) = 0;
};
struct DragListener {
  virtual ~DragListener() = default;
  virtual void onDrag(PointerEventData&) = 0;
  // Pixels the pointer moves before the drag begins; negative: the event system's threshold.
  virtual float dragThreshold() const { return -1; }
};
struct EndDragListener {
  virtual ~EndDragListener() = default;
  virtual void onEndDrag(PointerEventData&) = 0;
};
struct ScrollListener {
  virtual ~ScrollListener() = default;
  virtual void onScroll(PointerEventData&) = 0;
};
struct SelectListener {
  virtual ~SelectListener() = default;
  virtual void onSelect() {}
  virtual void onDeselect() {}
};

// The first enabled component implementing T on `start` or above it (null when none).
template <class T>
T* findListener(SceneObject* start) {
  for (SceneObject* o = start; o; o = o->parent()) {
    if (!o->activeInHierarchy()) continue;
    for (auto& c : o->components())
      if (c->isActiveAndEnabled())
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}
template <class T>
SceneObject* findListenerObject(SceneObject* start) {
  T* t = findListener<T>(start);
  return t ? &dynamic_cast<Component*>(t)->object() : nullptr;
}

class EventSystem : public Component {
 public:
  float dragThreshold = 10;  // pixels a pressed pointer moves before a drag begins

  // The enabled event system (the most recently enabled one).
  static EventSystem* current();

  SceneObject* selected() const { return selected_.get(); }
  void setSelected(SceneObject* object);

  // Every canvas hit at a screen point, topmost first.
  static std::vector<RaycastResult> raycastAll(Vec2 pixels);
  static bool isPointerOverUI(Vec2 pixels) { return !raycastAll(pixels).empty(); }
  // Whether a pointer that is down (or the mouse) is over some graphic.
  bool isPointerOverUI(int pointerId) const;

  // Reads the pointers and sends the events; the UI runtime calls this once per frame.
  void process();

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "EventSystem"; }

 private:
  void press(PointerEventData& e);
  void move(PointerEventData& e);
  void release(PointerEventData& e);
  void hover(PointerEventData& e, SceneObject* over);
  std::map<int, PointerEventData> pointers_;
  PointerEventData mouse_;
  bool mouseSeen_ = false;
  Ref<SceneObject> selected_;
};

}  // namespace engine::ui
