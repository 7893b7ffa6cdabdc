#pragma once
// Position, rotation and scale of a scene object, local to its parent, with cached world
// values. Hierarchy (parent, children, sibling index) lives on SceneObject.

#include "engine/core/types.h"

namespace engine {

class SceneObject;

// Told when a transform's world matrix changes (it or an ancestor moved). A module that keeps
// copies of some transforms (the collision world) watches just those, and brings up to date
// what moved instead of walking everything it keeps. A transform has one watcher; watchers
// that share a transform chain themselves.
class TransformWatcher {
 public:
  virtual void transformMoved() = 0;

 protected:
  ~TransformWatcher() = default;
};

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& object() const { return *owner_; }
  Transform* parent() const;

  // Local values (relative to the parent).
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return eulerFromQuat(localRotation_); }
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(quatFromEuler(degrees)); }

  // World values.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return eulerFromQuat(rotation()); }
  void setEulerAngles(const Vec3& degrees) { setRotation(quatFromEuler(degrees)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }
  void setForward(const Vec3& dir);

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const;
  Vec3 transformPoint(const Vec3& p) const;
  Vec3 inverseTransformPoint(const Vec3& p) const;
  Vec3 transformDirection(const Vec3& d) const;         // rotation only
  Vec3 inverseTransformDirection(const Vec3& d) const;  // rotation only
  Vec3 transformVector(const Vec3& v) const;            // rotation and scale

  void translate(const Vec3& delta, bool worldSpace = false);
  void rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void lookAt(const Vec3& target, const Vec3& worldUp = kUp);

  // Bumped whenever the world matrix changes (not by writing the value already held); lets
  // other modules sync cheaply.
  uint64_t version() const;
  // Bumped whenever any transform changes: a module that keeps copies of many transforms
  // skips its walk over them while this stands still.
  static uint64_t changeCount();

  TransformWatcher* watcher() const { return watcher_; }
  void setWatcher(TransformWatcher* w) { watcher_ = w; }

 private:
  friend class SceneObject;
  friend class Engine;
  void markDirty();
  void copyLocal(const Transform& other);

  SceneObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable Quat worldRotation_{1, 0, 0, 0};
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
  TransformWatcher* watcher_ = nullptr;
};

}  // namespace engine
