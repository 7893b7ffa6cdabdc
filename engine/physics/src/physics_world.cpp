#include "engine/physics/physics_world.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>

#include "engine/core/debug_lines.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {

// Broadphase groups: solid colliders never pair with each other (nothing moves them by
// physics), triggers pair with everything, queries see everything.
constexpr int kSolidGroup = 1 << 0;
constexpr int kTriggerGroup = 1 << 1;
constexpr int kQueryGroup = 1 << 2;
constexpr int kAllGroups = -1;

// A contact point closer than this counts as touching.
constexpr float kTouchSlop = 1e-3f;

btVector3 bt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
Vec3 vec(const btVector3& v) {
  return {float(v.x()), float(v.y()), float(v.z())};
}
btQuaternion bt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}

// Rotation turning +y onto `dir` (unit).
Quat rotationFromUp(const Vec3& dir) {
  const float d = glm::dot(kUp, dir);
  if (d > 0.99999f) return Quat(1, 0, 0, 0);
  if (d < -0.99999f) return glm::angleAxis(3.14159265f, kRight);
  return glm::angleAxis(std::acos(std::clamp(d, -1.0f, 1.0f)),
                        glm::normalize(glm::cross(kUp, dir)));
}

bool layerInMask(int layer, uint32_t mask) {
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// What the collision shape was built from; a change rebuilds it.
struct ShapeKey {
  Collider::Shape shape = Collider::Shape::Box;
  Vec3 a{0}, b{0};
  float r = 0;
  int dir = 0;
  const void* mesh = nullptr;
  bool operator==(const ShapeKey& o) const {
    return shape == o.shape && a == o.a && b == o.b && r == o.r && dir == o.dir && mesh == o.mesh;
  }
};

}  // namespace

// ---- bodies -----------------------------------------------------------------------------

struct Body {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::shared_ptr<const TriangleMesh> mesh;  // kept alive while the shape reads it
  ShapeKey key;
  uint64_t version = 0;
  uint64_t revision = 0;  // bumped whenever the body moves or changes shape
  bool trigger = false;
  bool inWorld = false;
};

namespace {

Collider* colliderOf(const btCollisionObject* o) {
  auto* body = o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
  return body ? body->collider : nullptr;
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
      k.r = static_cast<const SphereCollider&>(c).worldRadius();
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
struct TouchTest : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= kTouchSlop) touching = true;
    return 0;
  }
};

std::unique_ptr<btCapsuleShape> capsuleShape(float radius, float length, btTransform& xf,
                                             const Vec3& a, const Vec3& b) {
  Vec3 axis = b - a;
  const Vec3 dir = length > 1e-6f ? axis / length : kUp;
  xf.setIdentity();
  xf.setOrigin(bt((a + b) * 0.5f));
  xf.setRotation(bt(rotationFromUp(dir)));
  return std::make_unique<btCapsuleShape>(radius, length);
}

}  // namespace

// ---- world ------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<Body>> bodies;

  struct Contact {
    Ref<Collider> a, b;
  };
  using Key = std::pair<uint64_t, uint64_t>;
  std::map<Key, Contact> contacts;
  // Narrow-phase answers for pairs whose bodies have not moved since (most of a level
  // stands still, and a deep trigger-floor overlap is the most expensive test there is).
  struct PairTest {
    uint64_t revA, revB;
    bool touching;
  };
  std::map<Key, PairTest> tests;
  uint64_t revisions = 0;

  static Key keyOf(const Collider& a, const Collider& b) {
    const uint64_t x = a.instanceId(), y = b.instanceId();
    return x < y ? Key{x, y} : Key{y, x};
  }

  void place(Body& body) {
    Collider& c = *body.collider;
    const ShapeKey key = shapeKeyOf(c);
    const bool trigger = c.isTrigger;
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
      capsuleShape(r, glm::length(b - a), xf, a, b);  // only the placement is used
    } else {
      xf.setOrigin(bt(t.transformPoint(c.center)));
      xf.setRotation(bt(t.rotation()));
    }
    body.object.setWorldTransform(xf);
    if (body.inWorld && body.trigger != trigger) {
      world.removeCollisionObject(&body.object);
      body.inWorld = false;
    }
    body.trigger = trigger;
    if (!body.inWorld) {
      world.addCollisionObject(&body.object, trigger ? kTriggerGroup : kSolidGroup,
                               trigger ? kAllGroups : (kTriggerGroup | kQueryGroup));
      body.inWorld = true;
    } else {
      world.updateSingleAabb(&body.object);
    }
    body.version = t.version();
    body.revision = ++revisions;  // never reused, also across re-added bodies
  }

  void rebuildShape(Body& body, const ShapeKey& key) {
    const bool wasInWorld = body.inWorld;
    if (wasInWorld) {
      world.removeCollisionObject(&body.object);
      body.inWorld = false;
    }
    body.shape.reset();
    body.meshArray.reset();
    body.mesh.reset();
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

  void syncAll() {
    for (auto& b : bodies) {
      Collider& c = *b->collider;
      if (b->version != c.transform().version() || b->trigger != c.isTrigger ||
          !(shapeKeyOf(c) == b->key))
        place(*b);
    }
  }

  // Delivers one trigger callback to the active components of `target`'s object.
  static void deliver(int kind, Collider& target, Collider& other) {
    std::vector<Ref<Component>> comps;
    for (auto& c : target.object().components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      Component* c = r.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      try {
        if (kind == 0)
          c->onTriggerEnter(other);
        else if (kind == 1)
          c->onTriggerStay(other);
        else
          c->onTriggerExit(other);
      } catch (const std::exception& e) {
        Log::exception(std::string("trigger callback of ") + c->typeName() + " on '" + c->name() +
                       "' threw: " + e.what());
      }
    }
  }
  static void deliverBoth(int kind, const Ref<Collider>& a, const Ref<Collider>& b) {
    if (!a || !b) return;
    deliver(kind, *a, *b);
    if (!a || !b) return;
    deliver(kind, *b, *a);
  }
};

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

void PhysicsWorld::add(Collider& collider) {
  if (collider.body_) return;
  auto body = std::make_unique<Body>();
  body->collider = &collider;
  body->ref = Ref<Collider>(&collider);
  body->object.setUserPointer(body.get());
  collider.body_ = body.get();
  impl_->place(*body);
  impl_->bodies.push_back(std::move(body));
}

void PhysicsWorld::remove(Collider& collider) {
  auto* body = static_cast<Body*>(collider.body_);
  if (!body) return;
  // End its contacts first, while both sides still exist.
  std::vector<Impl::Contact> ended;
  for (auto it = impl_->contacts.begin(); it != impl_->contacts.end();) {
    if (it->second.a.get() == &collider || it->second.b.get() == &collider) {
      ended.push_back(it->second);
      it = impl_->contacts.erase(it);
    } else {
      ++it;
    }
  }
  if (body->inWorld) impl_->world.removeCollisionObject(&body->object);
  collider.body_ = nullptr;
  auto& bodies = impl_->bodies;
  bodies.erase(
      std::find_if(bodies.begin(), bodies.end(), [&](auto& b) { return b.get() == body; }));
  // An object that is going away (destroyed or deactivated) is not told; the other side is,
  // and so is the rest of an object that only lost this collider.
  const bool leaving = collider.object().destroying() || !collider.object().activeInHierarchy();
  for (auto& c : ended) {
    Collider* other = c.a.get() == &collider ? c.b.get() : c.a.get();
    if (!other) continue;
    Impl::deliver(2, *other, collider);
    if (!leaving && c.a && c.b) Impl::deliver(2, collider, *other);
  }
}

void PhysicsWorld::sync() {
  impl_->syncAll();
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
size_t PhysicsWorld::contactCount() const {
  return impl_->contacts.size();
}

// ---- triggers ---------------------------------------------------------------------------

void PhysicsWorld::fixedStep(float /*fixedDelta*/) {
  Impl& m = *impl_;
  m.syncAll();
  m.broadphase.calculateOverlappingPairs(&m.dispatcher);

  // Gather: every touching pair with a trigger on at least one side.
  std::map<Impl::Key, Impl::Contact> now;
  std::map<Impl::Key, Impl::PairTest> tests;
  btBroadphasePairArray& pairs = m.broadphase.getOverlappingPairCache()->getOverlappingPairArray();
  for (int i = 0; i < pairs.size(); ++i) {
    auto* oa = static_cast<btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
    auto* ob = static_cast<btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
    auto* ba = static_cast<Body*>(oa->getUserPointer());
    auto* bb = static_cast<Body*>(ob->getUserPointer());
    if (!ba || !bb) continue;
    Collider* a = ba->collider;
    Collider* b = bb->collider;
    if ((!a->isTrigger && !b->isTrigger) || &a->object() == &b->object()) continue;
    const Impl::Key key = Impl::keyOf(*a, *b);
    // Keyed by collider ids, so the revisions are stored in key order.
    const bool aFirst = a->instanceId() < b->instanceId();
    const uint64_t r0 = aFirst ? ba->revision : bb->revision,
                   r1 = aFirst ? bb->revision : ba->revision;
    bool touching;
    auto cached = m.tests.find(key);
    if (cached != m.tests.end() && cached->second.revA == r0 && cached->second.revB == r1) {
      touching = cached->second.touching;
    } else {
      TouchTest touch;
      m.world.contactPairTest(oa, ob, touch);
      touching = touch.touching;
    }
    tests.emplace(key, Impl::PairTest{r0, r1, touching});
    if (touching) now.emplace(key, Impl::Contact{Ref<Collider>(a), Ref<Collider>(b)});
  }
  m.tests = std::move(tests);

  struct Event {
    int kind;  // 0 enter, 1 stay, 2 exit
    Impl::Key key;
    Impl::Contact contact;
  };
  std::vector<Event> events;
  for (auto& [key, c] : m.contacts)
    if (!now.count(key)) events.push_back({2, key, c});
  for (auto& [key, c] : now) events.push_back({m.contacts.count(key) ? 1 : 0, key, c});
  m.contacts = std::move(now);

  // Deliver, after the whole step is known. A handler may disable or destroy colliders;
  // that ends their contacts (with their exit) and the rest of their events is skipped.
  for (auto& e : events) {
    if (e.kind != 2 && !m.contacts.count(e.key)) continue;
    Impl::deliverBoth(e.kind, e.contact.a, e.contact.b);
  }
}

// ---- queries ----------------------------------------------------------------------------

std::optional<RayHit> PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction,
                                            float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-6f) || !(maxDistance > 0)) return std::nullopt;
  impl_->syncAll();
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
  impl_->syncAll();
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
  impl_->syncAll();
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
  impl_->syncAll();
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
  impl_->syncAll();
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
  impl_->syncAll();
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
