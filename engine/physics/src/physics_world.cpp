// The collision world: registration bookkeeping and the queries. Bodies are kept in step in
// bodies.cpp, trigger contacts found in contacts.cpp.

#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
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
  // A moving body's box in the tree reaches twice its size ahead, so that a walker is put
  // back into the tree every dozen steps or so rather than on each (re-inserting a thousand
  // walkers was a fifth of a crowd's frame); queries test the shapes, so only their
  // candidates grow.
  broadphase.m_prediction = 4;
}

PhysicsWorld::Impl::~Impl() = default;

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()), engine_(engine) {
  impl_->time = &engine_.time();
  engine_.addSystem(this);
}

PhysicsWorld::~PhysicsWorld() {
  engine_.removeSystem(this);
  for (auto& b : impl_->bodies) {
    if (b->inWorld) impl_->world.removeCollisionObject(&b->object);
    impl_->unwatch(*b);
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

namespace {

// A sweep: the sphere's centre moves along origin + dir * t for t in [0, dist], and touches
// what comes within `reach` of it.
struct Sweep {
  btVector3 origin, dir;
  btScalar dist, reach;
  btVector3 at(btScalar t) const { return origin + dir * t; }
};

// A shape whose nearest point to any other is known in closed form: a sphere, a capsule (the
// segment a..b with a radius) or a box.
struct Solid {
  bool box = false;
  btVector3 a, b;  // the segment; one point for a sphere
  btScalar radius = 0;
  btTransform xf;  // of the box
  btVector3 half;
  btScalar bound = 0;  // a sphere about `a` holding the whole solid (box) or the segment's far end

  // The point of the solid nearest to p (p itself inside).
  btVector3 nearest(const btVector3& p) const {
    if (box) {
      const btVector3 local = xf.invXform(p);
      return xf(btVector3(btClamped(local.x(), -half.x(), half.x()),
                          btClamped(local.y(), -half.y(), half.y()),
                          btClamped(local.z(), -half.z(), half.z())));
    }
    const btVector3 ab = b - a;
    const btScalar len2 = ab.length2();
    const btVector3 q =
        len2 > 1e-12f ? a + ab * btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : a;
    const btVector3 d = p - q;
    const btScalar len = d.length();
    return len <= radius ? p : q + d * (radius / len);
  }
  btScalar gap2(const btVector3& p) const { return (p - nearest(p)).length2(); }
};

bool solidOf(const btCollisionObject& o, Solid& out) {
  const btCollisionShape* s = o.getCollisionShape();
  const btTransform& xf = o.getWorldTransform();
  switch (s->getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
      out.a = out.b = xf.getOrigin();
      out.radius = static_cast<const btSphereShape*>(s)->getRadius();
      out.bound = out.radius;
      return true;
    case CAPSULE_SHAPE_PROXYTYPE: {
      auto* c = static_cast<const btCapsuleShape*>(s);
      if (c->getUpAxis() != 1) return false;
      const btVector3 up = xf.getBasis().getColumn(1) * c->getHalfHeight();
      out.a = xf.getOrigin() - up;
      out.b = xf.getOrigin() + up;
      out.radius = c->getRadius();
      out.bound = 2 * c->getHalfHeight() + out.radius;
      return true;
    }
    case BOX_SHAPE_PROXYTYPE:
      out.box = true;
      out.xf = xf;
      out.half = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
      out.a = xf.getOrigin();
      out.bound = out.half.length();
      return true;
    default:
      return false;
  }
}

// Where along the sweep the sphere first touches the solid, or a negative number if it does
// not.
btScalar firstTouch(const Sweep& s, const Solid& solid) {
  // Out of reach of the sphere's whole path: nothing more to work out.
  const btScalar along = btClamped((solid.a - s.origin).dot(s.dir), btScalar(0), s.dist);
  const btScalar far = s.reach + solid.bound;
  if ((solid.a - s.at(along)).length2() > far * far) return -1;

  const btScalar reach2 = s.reach * s.reach;
  if (solid.gap2(s.origin) <= reach2) return 0;
  if (!solid.box && solid.a == solid.b) {
    // A sphere: the path meets the sphere grown by the reach.
    const btScalar r = solid.radius + s.reach;
    const btVector3 m = s.origin - solid.a;
    const btScalar b = m.dot(s.dir), c = m.length2() - r * r;
    const btScalar disc = b * b - c;
    if (b > 0 || disc < 0) return -1;
    const btScalar t = -b - std::sqrt(disc);
    return t <= s.dist ? std::max(t, btScalar(0)) : -1;
  }
  // The distance to a convex solid is convex along the path: narrow in on its least value
  // until a point within reach turns up, then on the first point within reach.
  btScalar lo = 0, hi = s.dist, in = -1;
  for (int i = 0; i < 64 && hi - lo > 1e-5f * (1 + s.dist); ++i) {
    const btScalar m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    const btScalar g1 = solid.gap2(s.at(m1)), g2 = solid.gap2(s.at(m2));
    if (g1 <= reach2 || g2 <= reach2) {
      in = g1 <= reach2 ? m1 : m2;
      break;
    }
    if (g1 <= g2)
      hi = m2;
    else
      lo = m1;
  }
  if (in < 0) {
    if (solid.gap2(s.at(hi)) > reach2) return -1;
    in = hi;
  }
  btScalar out = 0;  // the gap at 0 is out of reach
  for (int i = 0; i < 40 && in - out > 1e-6f * (1 + s.dist); ++i) {
    const btScalar m = (out + in) / 2;
    (solid.gap2(s.at(m)) <= reach2 ? in : out) = m;
  }
  return in;
}

}  // namespace

std::vector<SweepHit> PhysicsWorld::sphereCastAll(const Vec3& origin, float radius,
                                                  const Vec3& direction, float maxDistance,
                                                  uint32_t layerMask, QueryTriggers triggers) {
  std::vector<SweepHit> hits;
  sphereCastAll(hits, origin, radius, direction, maxDistance, layerMask, triggers);
  return hits;
}

void PhysicsWorld::setGeneralSweeps(bool on) {
  impl_->generalSweeps = on;
}

void PhysicsWorld::sphereCastAll(std::vector<SweepHit>& hits, const Vec3& origin, float radius,
                                 const Vec3& direction, float maxDistance, uint32_t layerMask,
                                 QueryTriggers triggers) {
  hits.clear();
  Impl& m = *impl_;
  m.syncAll(false);
  if (m.bodies.empty()) return;
  const float len = glm::length(direction);
  Vec3 dir = len > 1e-6f ? direction / len : kUp;
  float dist = len > 1e-6f ? std::max(0.0f, maxDistance) : 0.0f;
  if (!std::isfinite(dist)) dist = 1e5f;
  // Past the far corner of everything in the world the sweep can touch nothing new.
  btVector3 lo, hi;
  m.broadphase.getBroadphaseAabb(lo, hi);
  float reach = 0;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner((i & 1) ? float(hi.x()) : float(lo.x()),
                      (i & 2) ? float(hi.y()) : float(lo.y()),
                      (i & 4) ? float(hi.z()) : float(lo.z()));
    reach = std::max(reach, glm::length(corner - origin));
  }
  dist = std::min(dist, reach + radius);
  radius = std::max(radius, 1e-4f);
  const QueryFilter filter{layerMask, triggers == QueryTriggers::Collide, nullptr};

  // Spheres, boxes and capsules are swept in closed form; the rest is met here, in the order
  // the broadphase gives, and measured by the general test below.
  constexpr float kUntested = std::numeric_limits<float>::infinity();
  auto& rest = m.sweepRest;
  rest.clear();
  if (!m.generalSweeps) {
    const Sweep sweep{bt(origin), bt(dir), dist, radius + kTouchSlop};
    struct Visit : btBroadphaseAabbCallback {
      const Sweep& sweep;
      const QueryFilter& filter;
      std::vector<SweepHit>& hits;
      std::vector<Body*>& rest;
      Visit(const Sweep& s, const QueryFilter& f, std::vector<SweepHit>& h, std::vector<Body*>& r)
          : sweep(s), filter(f), hits(h), rest(r) {}
      bool process(const btBroadphaseProxy* proxy) override {
        if (!filter.accepts(proxy)) return true;
        Body* body = bodyOf(proxy);
        Solid solid;
        if (!solidOf(body->object, solid)) {
          rest.push_back(body);
          hits.push_back({body->collider, Vec3(0), kUntested});
          return true;
        }
        const btScalar t = firstTouch(sweep, solid);
        if (t >= 0) hits.push_back({body->collider, vec(solid.nearest(sweep.at(t))), float(t)});
        return true;
      }
    } visit(sweep, filter, hits, rest);
    const Vec3 end = origin + dir * dist, pad(radius + 2 * kTouchSlop);
    m.broadphase.aabbTest(bt(glm::min(origin, end) - pad), bt(glm::max(origin, end) + pad), visit);
  }

  if (m.generalSweeps || !rest.empty()) {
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
    ContactCollector cc(&query, filter);
    if (m.generalSweeps)
      m.world.contactTest(&query, cc);
    else
      for (Body* b : rest) m.world.contactPairTest(&query, &b->object, cc);
    // One hit per collider: where the moving sphere first reaches any of its contact points.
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
    std::erase_if(hits, [&](const SweepHit& h) { return h.distance == kUntested; });
  }

  // Nearest first; those at one distance keep the broadphase's order.
  if (hits.size() <= 32) {
    for (size_t i = 1; i < hits.size(); ++i) {
      const SweepHit h = hits[i];
      size_t j = i;
      for (; j > 0 && h.distance < hits[j - 1].distance; --j) hits[j] = hits[j - 1];
      hits[j] = h;
    }
  } else {
    std::stable_sort(hits.begin(), hits.end(),
                     [](auto& a, auto& b) { return a.distance < b.distance; });
  }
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
