// Keeping each body in step with its collider: a moved transform moves the body, a changed
// size or scale gives it a new shape in place (the body stays where it is in the
// broadphase, and keeps its pairs).

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "world_impl.h"

namespace engine {

namespace {

// Rotation turning +y onto `dir` (unit).
Quat rotationFromUp(const Vec3& dir) {
  const float d = glm::dot(kUp, dir);
  if (d > 0.99999f) return Quat(1, 0, 0, 0);
  if (d < -0.99999f) return glm::angleAxis(3.14159265f, kRight);
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)),
                        glm::normalize(glm::cross(kUp, dir)));
}

LocalKey localKeyOf(const Collider& c) {
  LocalKey k;
  k.center = c.center;
  switch (c.shape()) {
    case Collider::Shape::Box:
      k.size = static_cast<const BoxCollider&>(c).size;
      break;
    case Collider::Shape::Sphere:
      k.radius = static_cast<const SphereCollider&>(c).radius;
      break;
    case Collider::Shape::Capsule: {
      auto& cc = static_cast<const CapsuleCollider&>(c);
      k.radius = cc.radius;
      k.height = cc.height;
      k.direction = cc.direction;
      break;
    }
    case Collider::Shape::Mesh:
      k.mesh = static_cast<const MeshCollider&>(c).mesh.get();
      break;
  }
  return k;
}

ShapeKey shapeKeyOf(const Collider& c) {
  ShapeKey k;
  k.shape = c.shape();
  const Vec3 s = glm::abs(c.transform().lossyScale());
  switch (c.shape()) {
    case Collider::Shape::Box:
      k.a = static_cast<const BoxCollider&>(c).size * s * 0.5f;
      break;
    case Collider::Shape::Sphere:
      k.r = static_cast<const SphereCollider&>(c).radius * std::max({s.x, s.y, s.z});
      break;
    case Collider::Shape::Capsule: {
      Vec3 a, b;
      static_cast<const CapsuleCollider&>(c).segment(a, b, k.r);
      k.a = Vec3(glm::length(b - a));
      k.dir = std::clamp(static_cast<const CapsuleCollider&>(c).direction, 0, 2);
      break;
    }
    case Collider::Shape::Mesh:
      k.mesh = static_cast<const MeshCollider&>(c).mesh.get();
      k.a = c.transform().lossyScale();
      break;
  }
  return k;
}

}  // namespace

std::unique_ptr<btCapsuleShape> capsuleShape(float radius, float length, btTransform& xf,
                                             const Vec3& a, const Vec3& b) {
  Vec3 axis = b - a;
  const Vec3 dir = length > 1e-6f ? axis / length : kUp;
  xf.setIdentity();
  xf.setOrigin(bt((a + b) * 0.5f));
  xf.setRotation(bt(rotationFromUp(dir)));
  return std::make_unique<btCapsuleShape>(radius, length);
}

void Body::transformMoved() {
  for (Body* b = this; b; b = b->nextOnTransform)
    if (!b->queued) {
      b->queued = true;
      b->movedList->push_back(b);
    }
}

void PhysicsWorld::Impl::watch(Body& body) {
  Transform& t = body.collider->transform();
  // Only bodies watch transforms.
  body.nextOnTransform = static_cast<Body*>(t.watcher());
  t.setWatcher(&body);
}

void PhysicsWorld::Impl::unwatch(Body& body) {
  Transform& t = body.collider->transform();
  if (t.watcher() == &body) {
    t.setWatcher(body.nextOnTransform);
  } else {
    for (Body* b = static_cast<Body*>(t.watcher()); b; b = b->nextOnTransform)
      if (b->nextOnTransform == &body) {
        b->nextOnTransform = body.nextOnTransform;
        break;
      }
  }
  body.nextOnTransform = nullptr;
  if (body.queued) std::erase(moved, &body);
  body.queued = false;
}

void PhysicsWorld::Impl::syncAll(bool full) {
  const uint64_t frame = time ? time->frameCount : ~uint64_t(0);
  if (full || !time || frame != settingsFrame) {
    for (auto& b : bodies) syncBody(*b);
    settingsFrame = frame;
  } else {
    // Queries come in bursts within a frame: only what moved since the last one. Placing a
    // body reads transforms and moves none, so the list stays as it is during the walk.
    for (Body* b : moved) syncBody(*b);
  }
  for (Body* b : moved) b->queued = false;
  moved.clear();
}

void PhysicsWorld::Impl::syncBody(Body& body, bool force) {
  Collider& c = *body.collider;
  const SceneObject& o = c.object();
  // What the pair search reads; a pair that no longer passes is ended by the next step.
  const bool listens = o.triggerListeners() > 0;
  if (body.listens != listens) listenersDirty = true;
  body.trigger = c.isTrigger;
  body.layer = o.layer();
  body.listens = listens;
  body.owner = &o;
  // The transform's version first: most bodies have not moved, and reading their settings
  // is cheaper than working out their world scale.
  const uint64_t version = c.transform().version();
  const LocalKey local = localKeyOf(c);
  if (!force && version == body.version && local == body.local) return;
  body.local = local;
  place(body, shapeKeyOf(c));
}

void PhysicsWorld::Impl::place(Body& body, const ShapeKey& key) {
  Collider& c = *body.collider;
  if (!body.shape || !(key == body.key)) rebuildShape(body, key);
  btTransform xf;
  xf.setIdentity();
  const Transform& t = c.transform();
  if (c.shape() == Collider::Shape::Mesh) {
    xf.setOrigin(bt(t.position()));
    xf.setRotation(bt(t.rotation()));
  } else if (c.shape() == Collider::Shape::Capsule) {
    Vec3 a, b;
    float r;
    static_cast<CapsuleCollider&>(c).segment(a, b, r);
    Vec3 axis = b - a;
    const float length = glm::length(axis);
    xf.setOrigin(bt((a + b) * 0.5f));
    xf.setRotation(bt(rotationFromUp(length > 1e-6f ? axis / length : kUp)));
  } else {
    xf.setOrigin(bt(t.transformPoint(c.center)));
    xf.setRotation(bt(t.rotation()));
  }
  body.object.setWorldTransform(xf);
  if (!body.inWorld) {
    world.addCollisionObject(&body.object, body.trigger ? kTriggerGroup : kSolidGroup,
                             body.trigger ? kAllGroups : (kTriggerGroup | kQueryGroup));
    body.inWorld = true;
  } else {
    btVector3 lo, hi;
    paddedAabb(body, lo, hi);
    // Every search of the tree goes by the boxes of its leaves, and every query then tests
    // the shapes themselves: a body still inside its leaf's (padded) box needs no update.
    auto* proxy = static_cast<btDbvtProxy*>(body.object.getBroadphaseHandle());
    if (!proxy->leaf || !proxy->leaf->volume.Contain(btDbvtVolume::FromMM(lo, hi)))
      broadphase.setAabb(proxy, lo, hi, &dispatcher);
  }
  body.version = t.version();
  body.revision = ++revisions;  // never reused, also across re-added bodies
}

void paddedAabb(const Body& body, btVector3& lo, btVector3& hi) {
  body.object.getCollisionShape()->getAabb(body.object.getWorldTransform(), lo, hi);
  const btVector3 pad(kAabbPad, kAabbPad, kAabbPad);
  lo -= pad;
  hi += pad;
}

void PhysicsWorld::Impl::rebuildShape(Body& body, const ShapeKey& key) {
  // The shape is swapped under the body, which stays in the broadphase (the contact tests
  // build their algorithms per call, so none holds the old shape).
  std::unique_ptr<btCollisionShape> old = std::move(body.shape);
  std::unique_ptr<btTriangleIndexVertexArray> oldArray = std::move(body.meshArray);
  std::shared_ptr<const TriangleMesh> oldMesh = std::move(body.mesh);
  switch (key.shape) {
    case Collider::Shape::Box:
      body.shape = std::make_unique<btBoxShape>(bt(glm::max(key.a, Vec3(1e-4f))));
      break;
    case Collider::Shape::Sphere:
      body.shape = std::make_unique<btSphereShape>(std::max(key.r, 1e-4f));
      break;
    case Collider::Shape::Capsule:
      body.shape = std::make_unique<btCapsuleShape>(std::max(key.r, 1e-4f), key.a.x);
      break;
    case Collider::Shape::Mesh: {
      auto& mc = static_cast<MeshCollider&>(*body.collider);
      body.mesh = mc.mesh;
      if (body.mesh && body.mesh->indices.size() >= 3 && !body.mesh->vertices.empty()) {
        const TriangleMesh& m = *body.mesh;
        body.meshArray = std::make_unique<btTriangleIndexVertexArray>(
            int(m.indices.size() / 3),
            reinterpret_cast<int*>(const_cast<uint32_t*>(m.indices.data())),
            int(3 * sizeof(uint32_t)), int(m.vertices.size()),
            reinterpret_cast<btScalar*>(const_cast<Vec3*>(m.vertices.data())), int(sizeof(Vec3)));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(body.meshArray.get(), true);
        shape->setLocalScaling(bt(key.a));
        body.shape = std::move(shape);
      } else {
        // An empty mesh takes part as a point so that it still has a place in the world.
        body.shape = std::make_unique<btSphereShape>(1e-4f);
      }
      break;
    }
  }
  body.key = key;
  body.object.setCollisionShape(body.shape.get());
}

}  // namespace engine
