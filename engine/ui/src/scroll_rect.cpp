/*
 * Scrolls a content rectangle behind a viewport by changing the content's anchoredPosition, in
 * answer to drags, the wheel or a normalized position. Measurements are made in the viewport's
 * local space through contentBounds. Dragging and scrolling move the content, clamp it and then
 * report the new normalized position, in that order, so listeners see the clamped result. A drag
 * works from the start values that onBeginDrag stores.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

namespace engine::ui {

RectTransform* ScrollRect::view() const {
  // Without a viewport, the object's own rectangle serves as one.
  if (RectTransform* v = viewport.get()) return v;
  return object().getComponent<RectTransform>();
}

Rect ScrollRect::contentBounds() const {
  RectTransform* c = content.get();
  RectTransform* v = view();
  if (!c || !v) return {};
  if (Canvas* canvas = rootCanvasOf(c->object())) canvas->updateLayout();
  // Goes from content space to canvas space, then back into the viewport's local space.
  const glm::mat3 toView = glm::inverse(v->localToCanvas()) * c->localToCanvas();
  const Rect r = c->rect();
  const Vec2 a = Vec2(toView * glm::vec3(r.min(), 1)), b = Vec2(toView * glm::vec3(r.max(), 1));
  // The corners are sorted again because a negative scale can swap them.
  return Rect::fromMinMax(glm::min(a, b), glm::max(a, b));
}

void ScrollRect::clampContent() {
  if (movementType != MovementType::Clamped || !content || !view()) return;
  const Rect c = contentBounds();
  const Rect v = view()->rect();
  Vec2 offset{0, 0};
  if (c.width <= v.width) {
    offset.x = v.x - c.x;  // narrower content sits at the left edge
  } else {
    // At most one of these two corrections applies, since the content is wider than the view. With
    // a view of 0 to 100 and content 300 wide, x = 20 gives -20 and x = -250 gives +50.
    if (c.x > v.x) offset.x = v.x - c.x;
    if (c.x + c.width < v.x + v.width) offset.x = v.x + v.width - (c.x + c.width);
  }
  if (c.height <= v.height) {
    offset.y = (v.y + v.height) - (c.y + c.height);  // shorter content sits at the top
  } else {
    if (c.y > v.y) offset.y = v.y - c.y;
    if (c.y + c.height < v.y + v.height) offset.y = v.y + v.height - (c.y + c.height);
  }
  // A locked axis is never moved, even if its content lies out of bounds.
  if (!horizontal) offset.x = 0;
  if (!vertical) offset.y = 0;
  content->anchoredPosition += offset;
}

Vec2 ScrollRect::normalizedPosition() const {
  if (!content || !view()) return {0, 0};
  const Rect c = contentBounds();
  const Rect v = view()->rect();
  Vec2 p{0, 0};
  // 0 means the left edges meet, 1 the right edges; on y, 0 is the bottom and 1 the top. Content
  // 300 wide at x = -50 in a view 100 wide at 0 gives 50 / 200 = 0.25. An axis whose content fits
  // reports 0.
  if (c.width > v.width) p.x = std::clamp((v.x - c.x) / (c.width - v.width), 0.0f, 1.0f);
  if (c.height > v.height) p.y = std::clamp((v.y - c.y) / (c.height - v.height), 0.0f, 1.0f);
  return p;
}

void ScrollRect::setNormalizedPosition(Vec2 p) {
  if (!content || !view()) return;
  const Rect c = contentBounds();
  const Rect v = view()->rect();
  Vec2 offset{0, 0};
  // Inverse of normalizedPosition: 0.25 with 200 units of hidden width puts the content's left
  // edge 50 left of the view's.
  if (horizontal && c.width > v.width) offset.x = (v.x - p.x * (c.width - v.width)) - c.x;
  if (vertical && c.height > v.height) offset.y = (v.y - p.y * (c.height - v.height)) - c.y;
  content->anchoredPosition += offset;
  onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::scrollBy(Vec2 delta) {
  if (!content) return;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  content->anchoredPosition += delta;
  clampContent();
  onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
  if (!content || !view() || !isActiveAndEnabled()) return;
  // From the press point, so the content keeps up with the finger past the drag threshold.
  if (!view()->screenToLocal(e.pressPosition, dragStartLocal_)) return;
  contentStart_ = content->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::onDrag(PointerEventData& e) {
  if (!dragging_ || !content) return;
  Vec2 local;
  if (!view()->screenToLocal(e.position, local)) return;
  Vec2 delta = local - dragStartLocal_;
  if (!horizontal) delta.x = 0;
  if (!vertical) delta.y = 0;
  // Measured from the start of the drag, not from the last event, so movement lost to clamping
  // does not shift the content against the pointer later.
  content->anchoredPosition = contentStart_ + delta;
  clampContent();
  onValueChanged.invoke(normalizedPosition());
}

void ScrollRect::onEndDrag(PointerEventData&) {
  dragging_ = false;
}

void ScrollRect::onScroll(PointerEventData& e) {
  // The wheel turned up shows what lies above: the content moves down.
  const float d = e.scrollDelta * scrollSensitivity;
  // When vertical scrolling is off, the wheel moves the content along x instead.
  scrollBy(vertical ? Vec2(0, -d) : Vec2(d, 0));
}

}  // namespace engine::ui
