#include "engine/core/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstring>

#include "engine/core/scene_object.h"

namespace engine {

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

namespace {
uint64_t gChanges = 0;

// The same bits: writing a value a transform already holds changes nothing (a crowd writes
// every agent every frame, most of them standing still), and -0 is not taken for 0.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

uint64_t Transform::changeCount() {
  return gChanges;
}

void Transform::markDirty() {
  ++version_;
  ++gChanges;
  // Before the early return: a watcher that brought this transform up to date since it
  // turned dirty read its world matrix, which cleaned it, so a dirty transform that is
  // watched has been told of every change since it was last read.
  if (watcher_) watcher_->transformMoved();
  if (dirty_) return;  // a dirty node's descendants are dirty already
  dirty_ = true;
  for (size_t i = 0; i < owner_->childCount(); ++i) owner_->child(i)->transform().markDirty();
}

void Transform::setLocalPosition(const Vec3& p) {
  if (sameBits(p, localPosition_)) return;
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(const Quat& q) {
  const Quat n = glm::normalize(q);
  if (sameBits(n, localRotation_)) return;
  localRotation_ = n;
  markDirty();
}
void Transform::setLocalScale(const Vec3& s) {
  if (sameBits(s, localScale_)) return;
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  if (dirty_) {
    // Rotation, then scale on its columns and the position as the last: the same numbers as
    // translate * rotate * scale, without two full matrix products.
    Mat4 local = glm::mat4_cast(localRotation_);
    local[0] *= localScale_.x;
    local[1] *= localScale_.y;
    local[2] *= localScale_.z;
    local[3] = Vec4(localPosition_, 1.0f);
    if (const Transform* p = parent()) {
      // Cleaning the parent first keeps a clean node from sitting under a dirty one, which the
      // early return in markDirty relies on.
      world_ = p->localToWorld() * local;
      worldRotation_ = glm::normalize(p->rotation() * localRotation_);
    } else {
      world_ = local;
      worldRotation_ = localRotation_;
    }
    dirty_ = false;
  }
  return world_;
}

Mat4 Transform::worldToLocal() const {
  return glm::inverse(localToWorld());
}

Vec3 Transform::position() const {
  return Vec3(localToWorld()[3]);
}

Quat Transform::rotation() const {
  // Called for its side effect: it refreshes worldRotation_ when the node is dirty.
  localToWorld();
  return worldRotation_;
}

Vec3 Transform::lossyScale() const {
  // Column lengths carry no sign, so a root with local scale (-2, 1, 1) reports (2, 1, 1).
  const Mat4& m = localToWorld();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

void Transform::setPosition(const Vec3& p) {
  if (const Transform* parentT = parent())
    setLocalPosition(Vec3(parentT->worldToLocal() * Vec4(p, 1.0f)));
  else
    setLocalPosition(p);
}

void Transform::setRotation(const Quat& q) {
  if (const Transform* parentT = parent())
    setLocalRotation(glm::inverse(parentT->rotation()) * q);
  else
    setLocalRotation(q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  setPosition(p);
  setRotation(q);
}

void Transform::setForward(const Vec3& dir) {
  if (glm::dot(dir, dir) < 1e-12f) return;
  lookAt(position() + dir);
}

Vec3 Transform::transformPoint(const Vec3& p) const {
  return Vec3(localToWorld() * Vec4(p, 1));
}
Vec3 Transform::inverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocal() * Vec4(p, 1));
}
Vec3 Transform::transformDirection(const Vec3& d) const {
  return rotation() * d;
}
Vec3 Transform::inverseTransformDirection(const Vec3& d) const {
  return glm::inverse(rotation()) * d;
}
Vec3 Transform::transformVector(const Vec3& v) const {
  // w = 0 leaves out the translation but keeps rotation and scale, while transformDirection only
  // rotates.
  return Vec3(localToWorld() * Vec4(v, 0));
}

void Transform::translate(const Vec3& delta, bool worldSpace) {
  setPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat q = quatFromEuler(eulerDegrees);
  if (worldSpace)
    setRotation(q * rotation());
  else
    setLocalRotation(localRotation_ * q);
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  if (glm::dot(axis, axis) < 1e-12f) return;
  const Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // The offset from the pivot is turned, then added back: 90 degrees about +Y around the origin
  // takes (1, 0, 0) to (0, 0, -1).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 z = target - position();
  if (glm::dot(z, z) < 1e-12f) return;
  z = glm::normalize(z);
  Vec3 x = glm::cross(worldUp, z);
  if (glm::dot(x, x) < 1e-12f) x = glm::cross(Vec3(0, 0, 1), z);  // looking along worldUp
  // Reached when z runs along the Z axis too, so (1, 0, 0) is sure to be perpendicular to it.
  if (glm::dot(x, x) < 1e-12f) x = Vec3(1, 0, 0);
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  // The columns are where the local axes end up, so local +Z points at the target.
  setRotation(glm::quat_cast(glm::mat3(x, y, z)));
}

uint64_t Transform::version() const {
  return version_;
}

void Transform::copyLocal(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  markDirty();
}

}  // namespace engine
