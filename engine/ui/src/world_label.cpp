/*
 * Draws text labels that stand in the world and face the camera, each pulled toward it by up to
 * its `lift`, but not through an occluder in front of it. Enabled labels and occluders add
 * themselves to two lists, and leave them when disabled. The camera's position and rotation are
 * shared by all labels and have to be set before the draw lists are built, or the previous values
 * are used.
 */
#include "engine/ui/world_label.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {
Quat g_cameraRotation{1, 0, 0, 0};
Vec3 g_cameraPosition{0, 0, 0};
// Holds plain pointers and owns nothing, so onDisable() must run before a label is destroyed.
std::vector<WorldLabel*>& registry() {
  static std::vector<WorldLabel*> labels;
  return labels;
}
std::vector<LabelOccluder*>& occluders() {
  static std::vector<LabelOccluder*> list;
  return list;
}
}  // namespace

// ---- occluders -------------------------------------------------------------------------------

const std::vector<LabelOccluder*>& LabelOccluder::all() {
  return occluders();
}
void LabelOccluder::onEnable() {
  auto& o = occluders();
  if (std::find(o.begin(), o.end(), this) == o.end()) o.push_back(this);
}
void LabelOccluder::onDisable() {
  std::erase(occluders(), this);
}

// Returns how far the label may move toward the camera and still stay behind this capsule. Height
// 2 and radius 0.5 give 4 steps, so 5 spheres 0.5 apart. A sphere centred 2 in front of the label
// cuts a lift of 3 to 2 - 0.5 = 1.5.
float LabelOccluder::liftLimit(const Vec3& at, const Vec3& camera, const Quat& cameraRotation,
                               Vec2 halfSize, float lift) const {
  const Vec3 toCamera = camera - at;
  const float distance = glm::length(toCamera);
  if (distance < 0.0001f || lift <= 0) return lift;
  const Vec3 dir = toCamera / distance;
  const Vec3 right = cameraRotation * Vec3(1, 0, 0), up = cameraRotation * Vec3(0, 1, 0);
  const Vec3 base = object().transform().position();
  const float r = std::max(radius, 0.0f);
  // The capsule as spheres along its axis, at most a radius apart.
  const int samples =
      std::clamp(int(std::ceil(std::max(height, 0.0f) / std::max(r, 0.05f))), 1, 16);
  float limit = lift;
  for (int i = 0; i <= samples; ++i) {
    const Vec3 c = base + Vec3(0, height * float(i) / float(samples), 0);
    const Vec3 rel = c - at;
    const float along = glm::dot(rel, dir);  // in front of the label, toward the camera
    if (along <= 0 || along - r >= limit) continue;
    // Beside the label's rectangle (seen from the camera), it hides nothing of it.
    const Vec3 across = rel - dir * along;
    if (std::abs(glm::dot(across, right)) > halfSize.x + r ||
        std::abs(glm::dot(across, up)) > halfSize.y + r)
      continue;
    // A label already inside the sphere gets 0 and stays where it is.
    limit = std::max(0.0f, along - r);
  }
  return limit;
}

// ---- labels ----------------------------------------------------------------------------------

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
    // The extent of the laid-out text, not of `size`, so empty space around a short text does not
    // count as covered.
    halfExtent_ = layout.size * 0.5f;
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
    // At most half way, so the label cannot reach the camera. Each occluder receives the step left
    // by the ones before it and can only shorten it.
    float step = std::min(lift, distance * 0.5f);
    for (const LabelOccluder* o : LabelOccluder::all())
      step = o->liftLimit(at, g_cameraPosition, g_cameraRotation, halfExtent_ * k, step);
    at += toCamera * (step / distance);
    // Shrinks the label by as much as it came nearer, so it looks the same size: from distance 10,
    // a step of 2 scales it by 0.8.
    k *= (distance - step) / distance;
  }
  out.model = glm::translate(Mat4(1.0f), at) * glm::mat4_cast(g_cameraRotation) *
              glm::scale(Mat4(1.0f), Vec3(k, k, k));
  out.vertices = geometry_.vertices;
  out.indices = geometry_.indices;
  out.commands = geometry_.commands;
}

}  // namespace engine::ui
