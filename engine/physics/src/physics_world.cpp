// The collision world: registration bookkeeping and the queries. Bodies are kept in step in
// bodies.cpp, trigger contacts found in contacts.cpp.

#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "world_impl.h"

namespace engine {

namespace {

// A contact point closer than this counts as touching.
constexpr float kTouchSlop = 1e-3f;

bool layerInMask(int layer, uint32_t mask) {
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// Filters by layer mask, trigger flag and an excluded collider; shared by every query.
struct QueryFilter {
  uint32_t mask = kAllLayers;
  bool triggers = true;
  const Collider* self = nullptr;
  bool accepts(const btBroadphaseProxy* proxy) const {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    Collider* c = colliderOf(o);
    if (!c || c == self) return false;
    if (!triggers && c->isTrigger) return false;
    return layerInMask(c->layer(), mask);
  }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  RayCallback(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestRayResultCallback(from, to), filter(f) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kAllGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
};

struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
  QueryFilter filter;
  SweepCallback(const btVector3& from, const btVector3& to, QueryFilter f)
      : ClosestConvexResultCallback(from, to), filter(f) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kAllGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
};

// Collects the contact points of a query object against the world.
struct ContactCollector : btCollisionWorld::ContactResultCallback {
  struct Point {
    Collider* collider;
    Vec3 pointOnOther;
    Vec3 pushOut;  // unit direction moving the query object out of the other
    float distance;
  };
  QueryFilter filter;
  const btCollisionObject* query;
  std::vector<Point> points;
  ContactCollector(const btCollisionObject* q, QueryFilter f) : filter(f), query(q) {
    m_collisionFilterGroup = kQueryGroup;
    m_collisionFilterMask = kAllGroups;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override { return filter.accepts(proxy); }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper* w1, int, int) override {
    if (cp.getDistance() > kTouchSlop) return 0;
    const bool queryIsA = w0->getCollisionObject() == query;
    const btCollisionObject* other = queryIsA ? w1->getCollisionObject() : w0->getCollisionObject();
    // The normal on B points from B towards A.
    const Vec3 n = vec(cp.m_normalWorldOnB) * (queryIsA ? 1.0f : -1.0f);
    points.push_back({colliderOf(other),
                      vec(queryIsA ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA()), n,
                      float(cp.getDistance())});
    return 0;
  }
};

// Whether two registered objects touch.
}  // namespace

// ---- world ------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  layerMasks.fill(~0u);
  // Moving a body only updates its place in the tree; pairs are looked for by the
  // listeners (contacts.cpp), never by the broadphase.
  broadphase.m_deferedcollide = true;
  // A moving body's box in the tree reaches half its size ahead, so that a walker is put
  // back into the tree every few steps rather than on each.
  broadphase.m_prediction = 1;
}

PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()), engine_(engine) {
  engine_.addSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
  engine_.removeSystem(this);
  for (auto& b : impl_->bodies) {
    if (b->inWorld) impl_->world.removeCollisionObject(&b->object);
    b->collider->body_ = nullptr;
  }
}

PhysicsWorld& PhysicsWorld::get() {
  return Engine::get().service<PhysicsWorld>();
}

void PhysicsWorld::sync() {
  impl_->syncAll(true);
}

std::vector<Collider*> PhysicsWorld::colliders() const {
  std::vector<Collider*> out;
  out.reserve(impl_->bodies.size());
  for (auto& b : impl_->bodies) out.push_back(b->collider);
  return out;
}
size_t PhysicsWorld::colliderCount() const {
  return impl_->bodies.size();
}

// ---- queries ----------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-6f) || !(maxDistance > 0)) return std::nullopt;
  impl_->syncAll(false);
  const Vec3 dir = direction / len;
  const float dist = std::min(maxDistance, 1e5f);
  const btVector3 from = bt(origin), to = bt(origin + dir * dist);
  RayCallback cb(from, to, {layerMask, triggers == QueryTriggers::Collide, nullptr});
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit()) return std::nullopt;
  RayHit hit;
  hit.point = vec(cb.m_hitPointWorld);
  hit.normal = glm::normalize(vec(cb.m_hitNormalWorld));
  hit.distance = float(cb.m_closestHitFraction) * dist;
  hit.collider = colliderOf(cb.m_collisionObject);
  return hit;
}

std::vector<SweepHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius,
                                                  const Vec3& direction, float maxDistance,
                                                  uint32_t layerMask, QueryTriggers triggers) {
  impl_->syncAll(false);
  const float len = glm::length(direction);
  Vec3 dir = len > 1e-6f ? direction / len : kUp;
  float dist = len > 1e-6f ? std::max(0.0f, maxDistance) : 0.0f;
  if (!std::isfinite(dist)) dist = 1e5f;
  // Past the far corner of everything in the world the sweep can touch nothing new.
  btVector3 lo, hi;
  impl_->broadphase.getBroadphaseAabb(lo, hi);
  if (!impl_->bodies.empty()) {
    float reach = 0;
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? float(hi.x()) : float(lo.x()),
                        (i & 2) ? float(hi.y()) : float(lo.y()),
                        (i & 4) ? float(hi.z()) : float(lo.z()));
      reach = std::max(reach, glm::length(corner - origin));
    }
    dist = std::min(dist, reach + radius);
  } else {
    return {};
  }
  radius = std::max(radius, 1e-4f);
  btCollisionObject query;
  btTransform xf;
  std::unique_ptr<btConvexShape> shape;
  if (dist > 1e-5f) {
    shape = capsuleShape(radius, dist, xf, origin, origin + dir * dist);
  } else {
    xf.setIdentity();
    xf.setOrigin(bt(origin));
    shape = std::make_unique<btSphereShape>(radius);
  }
  query.setCollisionShape(shape.get());
  query.setWorldTransform(xf);
  ContactCollector cc(&query, {layerMask, triggers == QueryTriggers::Collide, nullptr});
  impl_->world.contactTest(&query, cc);

  // One hit per collider: where the moving sphere first reaches any of its contact points.
  std::vector<SweepHit> hits;
  for (auto& p : cc.points) {
    if (!p.collider) continue;
    const Vec3 rel = p.pointOnOther - origin;
    const float along = glm::dot(rel, dir);
    const float side2 = std::max(0.0f, glm::dot(rel, rel) - along * along);
    const float t =
        std::clamp(along - std::sqrt(std::max(0.0f, radius * radius - side2)), 0.0f, dist);
    auto it =
        std::find_if(hits.begin(), hits.end(), [&](auto& h) { return h.collider == p.collider; });
    if (it == hits.end())
      hits.push_back({p.collider, p.pointOnOther, t});
    else if (t < it->distance)
      it->point = p.pointOnOther, it->distance = t;
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](auto& a, auto& b) { return a.distance < b.distance; });
  return hits;
}

namespace {
std::vector<Collider*> distinct(const std::vector<ContactCollector::Point>& points) {
  std::vector<Collider*> out;
  for (auto& p : points)
    if (p.collider && std::find(out.begin(), out.end(), p.collider) == out.end())
      out.push_back(p.collider);
  return out;
}
}  // namespace

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius,
                                                   uint32_t layerMask, QueryTriggers triggers) {
  impl_->syncAll(false);
  btSphereShape shape(std::max(radius, 1e-4f));
  btCollisionObject query;
  query.setCollisionShape(&shape);
  btTransform xf;
  xf.setIdentity();
  xf.setOrigin(bt(center));
  query.setWorldTransform(xf);
  ContactCollector cc(&query, {layerMask, triggers == QueryTriggers::Collide, nullptr});
  impl_->world.contactTest(&query, cc);
  return distinct(cc.points);
}

std::vector<Collider*> PhysicsWorld::overlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, uint32_t layerMask,
                                                QueryTriggers triggers) {
  impl_->syncAll(false);
  btBoxShape shape(bt(glm::max(glm::abs(halfExtents), Vec3(1e-4f))));
  btCollisionObject query;
  query.setCollisionShape(&shape);
  btTransform xf(bt(glm::normalize(rotation)), bt(center));
  query.setWorldTransform(xf);
  ContactCollector cc(&query, {layerMask, triggers == QueryTriggers::Collide, nullptr});
  impl_->world.contactTest(&query, cc);
  return distinct(cc.points);
}

// ---- character controller support -------------------------------------------------------

std::optional<PhysicsWorld::CastHit> PhysicsWorld::castCapsule(const Vec3& a, const Vec3& b,
                                                               float radius, const Vec3& motion,
                                                               uint32_t layerMask,
                                                               const Collider* self) {
  if (!(glm::length(motion) > 1e-7f)) return std::nullopt;
  impl_->syncAll(false);
  btTransform from;
  auto shape = capsuleShape(std::max(radius, 1e-4f), glm::length(b - a), from, a, b);
  btTransform to = from;
  to.setOrigin(from.getOrigin() + bt(motion));
  SweepCallback cb(from.getOrigin(), to.getOrigin(), {layerMask, false, self});
  impl_->world.convexSweepTest(shape.get(), from, to, cb, 0);
  if (!cb.hasHit()) return std::nullopt;
  CastHit hit;
  hit.fraction = float(cb.m_closestHitFraction);
  hit.normal = vec(cb.m_hitNormalWorld);
  const float nl = glm::length(hit.normal);
  hit.normal = nl > 1e-6f ? hit.normal / nl : -glm::normalize(motion);
  if (glm::dot(hit.normal, motion) > 0) hit.normal = -hit.normal;
  hit.point = vec(cb.m_hitPointWorld);
  hit.collider = colliderOf(cb.m_hitCollisionObject);
  return hit;
}

Vec3 PhysicsWorld::depenetrateCapsule(const Vec3& a, const Vec3& b, float radius,
                                      uint32_t layerMask, const Collider* self) {
  impl_->syncAll(false);
  Vec3 total(0);
  for (int iter = 0; iter < 4; ++iter) {
    btTransform xf;
    auto shape =
        capsuleShape(std::max(radius, 1e-4f), glm::length(b - a), xf, a + total, b + total);
    btCollisionObject query;
    query.setCollisionShape(shape.get());
    query.setWorldTransform(xf);
    ContactCollector cc(&query, {layerMask, false, self});
    impl_->world.contactTest(&query, cc);
    const ContactCollector::Point* deepest = nullptr;
    for (auto& p : cc.points)
      if (p.distance < -1e-4f && (!deepest || p.distance < deepest->distance)) deepest = &p;
    if (!deepest) break;
    total += deepest->pushOut * -deepest->distance;
  }
  return total;
}

// ---- debug drawing ----------------------------------------------------------------------

void PhysicsWorld::afterUpdate() {
  if (!DebugLines::enabled()) return;
  for (auto& b : impl_->bodies)
    b->collider->drawDebug(b->collider->isTrigger ? Color(1, 0.8f, 0.1f, 1)
                                                  : Color(0.2f, 1, 0.3f, 1));
}

}  // namespace engine
