#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas.h"

namespace engine::ui {

namespace {
glm::mat3 translate2(Vec2 t) {
  glm::mat3 m(1.0f);
  m[2] = glm::vec3(t, 1);
  return m;
}
glm::mat3 rotateScale2(float radians, Vec2 s) {
  const float c = std::cos(radians), sn = std::sin(radians);
  glm::mat3 m(1.0f);
  m[0] = glm::vec3(c * s.x, sn * s.x, 0);
  m[1] = glm::vec3(-sn * s.y, c * s.y, 0);
  return m;
}
Vec2 apply(const glm::mat3& m, Vec2 p) {
  return Vec2(m * glm::vec3(p, 1));
}
}  // namespace

void RectTransform::setOffsetMin(Vec2 v) {
  const Vec2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += d * (Vec2(1, 1) - pivot);
}

void RectTransform::setOffsetMax(Vec2 v) {
  const Vec2 d = v - offsetMax();
  sizeDelta += d;
  anchoredPosition += d * pivot;
}

void RectTransform::stretchToParent() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  sizeDelta = {0, 0};
  anchoredPosition = {0, 0};
}

void RectTransform::setPivotKeepingPlace(Vec2 newPivot) {
  // The size must be current (this may run before the first frame laid the canvas out).
  if (Canvas* c = rootCanvasOf(object())) c->updateLayout();
  // The lower-left corner stays: the pivot's point on the anchors moves by the change times
  // the anchor span, the corner by the change times the scaled size.
  const Vec2 scale(object().transform().localScale());
  const Vec2 anchorSpan = rect_.size() - sizeDelta;
  anchoredPosition += (newPivot - pivot) * (rect_.size() * scale - anchorSpan);
  pivot = newPivot;
}

Rect RectTransform::rectIn(const Rect& parent) const {
  const Vec2 refMin = parent.min() + anchorMin * parent.size();
  const Vec2 refMax = parent.min() + anchorMax * parent.size();
  const Vec2 size = (refMax - refMin) + sizeDelta;
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Vec2 RectTransform::pivotIn(const Rect& parent) const {
  const Vec2 refMin = parent.min() + anchorMin * parent.size();
  const Vec2 refMax = parent.min() + anchorMax * parent.size();
  return refMin + (refMax - refMin) * pivot + anchoredPosition;
}

void RectTransform::layoutIn(const Rect& parentRect, const glm::mat3& parentToCanvas,
                             Canvas* canvas) {
  Transform& t = object().transform();
  // The object's local position mirrors the pivot's place in the parent (canvas units from
  // the parent's pivot). Code that moved the transform (a tween, a fly-away effect) moved
  // the rectangle: the change goes into the anchored position.
  const Vec3 local = t.localPosition();
  if (positionWritten_ && local != writtenPosition_)
    anchoredPosition += Vec2(local - writtenPosition_);
  rect_ = rectIn(parentRect);
  const Vec2 pivotAt = pivotIn(parentRect);
  writtenPosition_ = Vec3(pivotAt, local.z);
  positionWritten_ = true;
  if (local != writtenPosition_) t.setLocalPosition(writtenPosition_);
  const Quat& q = t.localRotation();
  const bool turned = q.x != 0 || q.y != 0 || q.z != 0;
  const float angle = turned ? glm::radians(t.localEulerAngles().z) : 0.0f;
  const Vec2 scale(t.localScale());
  toCanvas_ = parentToCanvas * translate2(pivotAt) * rotateScale2(angle, scale);
  canvas_ = canvas;
}

Rect RectTransform::canvasRect() const {
  const Vec2 c[4] = {apply(toCanvas_, rect_.min()), apply(toCanvas_, rect_.max()),
                     apply(toCanvas_, {rect_.x, rect_.y + rect_.height}),
                     apply(toCanvas_, {rect_.x + rect_.width, rect_.y})};
  Vec2 mn = c[0], mx = c[0];
  for (const Vec2& p : c) mn = glm::min(mn, p), mx = glm::max(mx, p);
  return Rect::fromMinMax(mn, mx);
}

Canvas* RectTransform::canvas() const {
  return canvas_.get();
}

bool RectTransform::screenToLocal(Vec2 pixels, Vec2& local) const {
  Canvas* c = canvas();
  if (!c || c->renderMode != RenderMode::ScreenSpaceOverlay) return false;
  const float s = c->scaleFactor();
  const glm::mat3 inv = glm::inverse(toCanvas_);
  if (!std::isfinite(inv[0][0])) return false;
  local = apply(inv, pixels / s);
  return true;
}

Vec2 RectTransform::localToScreen(Vec2 local) const {
  Canvas* c = canvas();
  const float s = c ? c->scaleFactor() : 1.0f;
  return apply(toCanvas_, local) * s;
}

bool RectTransform::containsScreenPoint(Vec2 pixels) const {
  Vec2 local;
  return screenToLocal(pixels, local) && rect_.contains(local);
}

RectTransform* rectOf(SceneObject& object) {
  if (auto* r = object.getComponent<RectTransform>()) return r;
  return object.addComponent<RectTransform>();
}

}  // namespace engine::ui
