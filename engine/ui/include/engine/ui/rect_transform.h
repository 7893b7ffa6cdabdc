#pragma once
// A rectangle on a canvas, placed relative to its parent's rectangle.
//
// The anchors (fractions of the parent's rectangle) give a reference rectangle; the size
// delta is added to its size and the anchored position moves the pivot away from the
// pivot's point on that reference rectangle:
//
//   reference = parent.min + anchors * parent.size
//   size      = (anchorMax - anchorMin) * parent.size + sizeDelta
//   pivot at  = lerp(refMin, refMax, pivot) + anchoredPosition
//
// The object's local scale and z rotation apply around the pivot, and its local position
// follows the pivot (canvas units from the parent's pivot): moving the transform moves the
// anchored position by as much at the next layout. Rectangles are computed by the canvas
// once per frame (and on demand through Canvas::updateLayout), for active objects only.

#include <glm/mat3x3.hpp>

#include "engine/core.h"

namespace engine::ui {

class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  Rect() = default;
  Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  static Rect fromMinMax(Vec2 mn, Vec2 mx) { return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y}; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Edges relative to the anchor corners (lower-left and upper-right).
  Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1, 1) - pivot); }
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
  // Anchors at the parent's corners and zero offsets: covers the parent exactly.
  void stretchToParent();
  // Moves the pivot without moving the rectangle (the anchored position compensates).
  void setPivotKeepingPlace(Vec2 newPivot);

  // ---- computed by the layout pass ----
  // The rectangle in its own space: the pivot is the origin.
  const Rect& rect() const { return rect_; }
  // Bounds in canvas units (lower-left origin of the canvas), scale and rotation included.
  Rect canvasRect() const;
  const glm::mat3& localToCanvas() const { return toCanvas_; }
  // The root canvas this rectangle was laid out under at the last pass (null before).
  Canvas* canvas() const;
  // Conversions to and from screen pixels (overlay canvases; world-space canvases use the
  // canvas plane and return false for the screen).
  bool screenToLocal(Vec2 pixels, Vec2& local) const;
  Vec2 localToScreen(Vec2 local) const;
  bool containsScreenPoint(Vec2 pixels) const;

  // Places this rectangle inside a parent rectangle given in the parent's own space.
  void layoutIn(const Rect& parentRect, const glm::mat3& parentToCanvas, Canvas* canvas);
  // The rectangle this transform would get inside `parent` (parent's own space, pivot origin).
  Rect rectIn(const Rect& parent) const;
  // Where the pivot lands in the parent's space.
  Vec2 pivotIn(const Rect& parent) const;

  const char* typeName() const override { return "RectTransform"; }

 private:
  friend class Canvas;
  Rect rect_;
  glm::mat3 toCanvas_{1.0f};
  Vec3 writtenPosition_{0, 0, 0};  // the local position the last layout gave the transform
  bool positionWritten_ = false;
  Ref<Canvas> canvas_;
};

// The rectangle of an object, added when missing.
RectTransform* rectOf(SceneObject& object);

}  // namespace engine::ui
