/*
 * Converts points between world, viewport and screen space for a camera looking along +z, and
 * supplies the matrices and frustum planes used to draw and cull. Enabled cameras sit in a shared
 * registry, which main() and all() read. Screen conversions pass through pixelRect(), so they
 * follow the current Screen size. viewportToWorldPoint() works from the lens settings instead of
 * inverting the matrices, so a change to the projection has to be made in both places. The z of a
 * viewport or screen point is distance along the forward axis, not a depth-buffer value.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/platform/screen.h"
#include "engine/render/renderer.h"
#include "registry.h"

namespace engine {

Camera::~Camera() {
  detail::delist(this);
}
void Camera::onEnable() {
  detail::enlist(this);
}
void Camera::onDisable() {
  detail::delist(this);
}

// The first registered camera with the tag wins; without one the first registered camera serves,
// and null means that none is enabled.
Camera* Camera::main() {
  auto& l = detail::registry<Camera>();
  for (Camera* c : l)
    if (c->object().compareTag("MainCamera")) return c;
  return l.empty() ? nullptr : l.front();
}

std::vector<Camera*> Camera::all() {
  // Sorts a copy, so the registry keeps the order main() relies on; cameras of equal depth stay in
  // registry order.
  std::vector<Camera*> out = detail::registry<Camera>();
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

// ---- projection ---------------------------------------------------------------------------

ViewRect Camera::pixelRect() const {
  const float w = float(Screen::width()), h = float(Screen::height());
  return {viewport.x * w, viewport.y * h, viewport.width * w, viewport.height * h};
}

float Camera::aspect() const {
  const ViewRect r = pixelRect();
  // An empty rectangle gives 1, so the projection never divides by zero.
  return r.height > 0 && r.width > 0 ? r.width / r.height : 1.0f;
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  // The conjugate of a unit quaternion is its inverse. The object's scale is left out, so scaling
  // a camera does not distort its view.
  const Mat4 rotationInv = glm::mat4_cast(glm::conjugate(glm::normalize(t.rotation())));
  const Mat4 toLocal = rotationInv * glm::translate(Mat4(1.0f), -t.position());
  // Camera space has +z ahead; the clip transform expects it behind.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * toLocal;
}

Mat4 Camera::projectionMatrix() const {
  const float a = aspect();
  if (orthographic()) {
    const float s = orthographicSize;
    return glm::ortho(-s * a, s * a, -s, s, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), a, nearClip, farClip);
}

std::array<Plane, 6> Camera::frustumPlanes() const {
  const Mat4 m = viewProjection();
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  // A visible point has -w <= x, y, z <= w in clip space, so each sum or difference of rows is >=
  // 0 inside and the normals point inwards.
  const Vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  std::array<Plane, 6> out;
  for (int i = 0; i < 6; ++i) {
    const Vec3 n(raw[i]);
    const float len = glm::length(n);
    out[size_t(i)] = Plane{n / len, raw[i].w / len};
  }
  return out;
}

bool Camera::isVisible(const Vec3& p) const {
  // A point exactly on a plane counts as visible.
  for (const Plane& pl : frustumPlanes())
    if (pl.distanceTo(p) < 0) return false;
  return true;
}

// ---- conversions --------------------------------------------------------------------------

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Vec4 clip = viewProjection() * Vec4(world, 1);
  // w is near zero for a point level with a perspective camera. Behind it w is negative and x and
  // y come out mirrored, so callers need z > 0 as well.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const Vec3 ndc = Vec3(clip) / w;
  const float z = glm::dot(world - transform().position(), glm::normalize(transform().forward()));
  return {(ndc.x + 1) * 0.5f, (ndc.y + 1) * 0.5f, z};
}

Vec3 Camera::viewportToWorldPoint(const Vec3& v) const {
  const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  Vec3 local;
  if (orthographic()) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  } else {
    // With a 60 degree field of view and v.z = 10, the top edge (v.y = 1) lies 10 * tan(30°),
    // about 5.77 units, above the axis.
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    local = {nx * v.z * t * aspect(), ny * v.z * t, v.z};
  }
  const Transform& tr = transform();
  return tr.position() + glm::normalize(tr.rotation()) * local;
}

Vec3 Camera::screenToViewportPoint(const Vec3& s) const {
  const ViewRect r = pixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  const ViewRect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
  return viewportToWorldPoint(screenToViewportPoint(screen));
}

Camera::Ray Camera::viewportPointToRay(Vec2 v) const {
  Ray r;
  r.origin = viewportToWorldPoint({v.x, v.y, nearClip});
  if (orthographic()) {
    r.direction = glm::normalize(transform().forward());
  } else {
    const Vec3 d = r.origin - transform().position();
    // With a near distance of zero the origin falls on the camera itself and gives no direction,
    // so the forward axis is used.
    r.direction =
        glm::length(d) > 1e-12f ? glm::normalize(d) : glm::normalize(transform().forward());
  }
  return r;
}

Camera::Ray Camera::screenPointToRay(Vec2 s) const {
  const Vec3 v = screenToViewportPoint({s.x, s.y, 0});
  return viewportPointToRay({v.x, v.y});
}

}  // namespace engine
