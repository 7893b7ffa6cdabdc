#include "engine/ui/world_label.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {
Quat g_cameraRotation{1, 0, 0, 0};
Vec3 g_cameraPosition{0, 0, 0};
std::vector<WorldLabel*>& registry() {
  static std::vector<WorldLabel*> labels;
  return labels;
}
}  // namespace

void WorldLabel::setCameraRotation(const Quat& q) {
  g_cameraRotation = q;
}
Quat WorldLabel::cameraRotation() {
  return g_cameraRotation;
}
void WorldLabel::setCameraPosition(const Vec3& p) {
  g_cameraPosition = p;
}
Vec3 WorldLabel::cameraPosition() {
  return g_cameraPosition;
}
const std::vector<WorldLabel*>& WorldLabel::all() {
  return registry();
}

void WorldLabel::onCreate() {
  UiRuntime::ensure();
}
void WorldLabel::onEnable() {
  auto& r = registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}
void WorldLabel::onDisable() {
  std::erase(registry(), this);
}

void WorldLabel::buildDrawList(DrawList& out) {
  Look look{text, fontSize, color, alignment, size, richText, outlineWidth, outlineColor};
  if (!laidOut_ || !(look == look_)) {
    label_.text = text;
    label_.fontSize = fontSize;
    label_.color = color;
    label_.alignment = alignment;
    label_.richText = richText;
    label_.wrap = true;
    label_.outlineWidth = outlineWidth;
    label_.outlineColor = outlineColor;
    const Rect r(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    const TextLayout layout = label_.layout(r);
    geometry_.clear();
    GeometrySink sink(geometry_);
    for (const TextLayout::Quad& q : layout.quads)
      sink.addQuad(q.texture, q.min, q.max, q.uv, q.color);
    look_ = std::move(look);
    laidOut_ = true;
  }
  out.worldSpace = true;
  out.sortingOrder = sortingOrder;
  float k = unitsPerWorld > 0 ? 1.0f / unitsPerWorld : 0.01f;
  Vec3 at = object().transform().position() + offset;
  const Vec3 toCamera = g_cameraPosition - at;
  const float distance = glm::length(toCamera);
  if (lift > 0 && distance > 0.0001f) {
    const float step = std::min(lift, distance * 0.5f);
    at += toCamera * (step / distance);
    k *= (distance - step) / distance;
  }
  out.model = glm::translate(Mat4(1.0f), at) * glm::mat4_cast(g_cameraRotation) *
              glm::scale(Mat4(1.0f), Vec3(k, k, k));
  out.vertices = geometry_.vertices;
  out.indices = geometry_.indices;
  out.commands = geometry_.commands;
}

}  // namespace engine::ui
