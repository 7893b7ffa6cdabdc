#pragma once
// Scroll views: a content rectangle dragged (or wheeled) inside a viewport; masks clip
// everything below them to their rectangle, for drawing and for the pointer alike.

#include "engine/ui/events.h"

namespace engine::ui {

class Mask : public Component {
 public:
  bool showMaskGraphic = true;  // draw the graphic on the mask object itself
  const char* typeName() const override { return "Mask"; }
};

class ScrollRect : public Component,
                   public BeginDragListener,
                   public DragListener,
                   public EndDragListener,
                   public ScrollListener {
 public:
  enum class MovementType { Unrestricted, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // null: this object's rectangle
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  float scrollSensitivity = 20;  // canvas units per wheel step
  Event<Vec2> onValueChanged;    // the normalised position

  // 0..1 per axis: (0, 0) shows the bottom-left end of the content, (1, 1) the top-right.
  Vec2 normalizedPosition() const;
  void setNormalizedPosition(Vec2 p);
  // Moves the content by a delta in canvas units, keeping it inside the viewport when clamped.
  void scrollBy(Vec2 delta);

  void onBeginDrag(PointerEventData& e) override;
  void onDrag(PointerEventData& e) override;
  void onEndDrag(PointerEventData& e) override;
  void onScroll(PointerEventData& e) override;
  void remapReferences(const CloneMap& map) override {
    content = map.map(content);
    viewport = map.map(viewport);
  }
  const char* typeName() const override { return "ScrollRect"; }

 private:
  RectTransform* view() const;
  // Content bounds in viewport space.
  Rect contentBounds() const;
  void clampContent();
  Vec2 dragStartLocal_{0, 0};
  Vec2 contentStart_{0, 0};
  bool dragging_ = false;
};

}  // namespace engine::ui
