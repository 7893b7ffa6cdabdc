// Trigger contacts. Only where a contact can be heard is it looked for: each body whose
// object has a component with trigger callbacks searches the broadphase for what its bounds
// overlap, and keeps the pairs that can matter (a trigger on one side, two objects, layers
// that collide). The pair store keeps them across steps, and a step tests the shapes of the
// pairs whose bodies moved. Enter, stay and exit go out after the whole step is known.
//
// The broadphase itself never pairs anything (its pair finding is switched off): a level of
// a thousand pets that hear nothing costs their bounds' upkeep and no more.

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "world_impl.h"

namespace engine {

namespace {

// A contact point closer than this counts as touching.
constexpr float kTouchSlop = 1e-3f;

// Whether two registered objects touch.
struct TouchTest : btCollisionWorld::ContactResultCallback {
  bool touching = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= kTouchSlop) touching = true;
    return 0;
  }
};

// Whether two bodies touch. The usual pairs (a sphere or capsule against a sphere or a box)
// are answered in closed form: the general test measures penetration depth, which costs
// far more when a small shape sits deep inside a large one, and only yes or no is needed.
btVector3 closestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
  const btVector3 ab = b - a;
  const btScalar len2 = ab.length2();
  const btScalar t =
      len2 > 1e-12f ? btClamped((p - a).dot(ab) / len2, btScalar(0), btScalar(1)) : 0;
  return a + ab * t;
}
btScalar boxDistance2(const btVector3& point, const btTransform& box, const btVector3& half) {
  const btVector3 local = box.invXform(point);
  const btVector3 clamped(btClamped(local.x(), -half.x(), half.x()),
                          btClamped(local.y(), -half.y(), half.y()),
                          btClamped(local.z(), -half.z(), half.z()));
  return (local - clamped).length2();
}
// A sphere, or a capsule as the segment between its cap centres, with its radius.
struct Round {
  btVector3 a, b;
  btScalar radius;
};
bool roundOf(const btCollisionObject& o, Round& out) {
  const btCollisionShape* s = o.getCollisionShape();
  const btTransform& xf = o.getWorldTransform();
  if (s->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
    out = {xf.getOrigin(), xf.getOrigin(), static_cast<const btSphereShape*>(s)->getRadius()};
    return true;
  }
  if (s->getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
    auto* c = static_cast<const btCapsuleShape*>(s);
    if (c->getUpAxis() != 1) return false;
    const btVector3 up = xf.getBasis().getColumn(1) * c->getHalfHeight();
    out = {xf.getOrigin() - up, xf.getOrigin() + up, c->getRadius()};
    return true;
  }
  return false;
}
bool touching(btCollisionWorld& world, btCollisionObject& x, btCollisionObject& y) {
  Round rx, ry;
  const bool roundX = roundOf(x, rx), roundY = roundOf(y, ry);
  if (roundX && roundY && (rx.a == rx.b || ry.a == ry.b)) {
    // A point against a segment (or a point).
    const bool xPoint = rx.a == rx.b;
    const Round& p = xPoint ? rx : ry;
    const Round& seg = xPoint ? ry : rx;
    const btScalar reach = p.radius + seg.radius + kTouchSlop;
    return (p.a - closestOnSegment(p.a, seg.a, seg.b)).length2() <= reach * reach;
  }
  if (roundX != roundY) {
    const Round& r = roundX ? rx : ry;
    btCollisionObject& other = roundX ? y : x;
    if (r.a == r.b && other.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      auto* box = static_cast<const btBoxShape*>(other.getCollisionShape());
      const btScalar reach = r.radius + kTouchSlop;
      return boxDistance2(r.a, other.getWorldTransform(), box->getHalfExtentsWithMargin()) <=
             reach * reach;
    }
  }
  TouchTest touch;
  world.contactPairTest(&x, &y, touch);
  return touch.touching;
}

uint64_t mix(uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdull;
  key ^= key >> 33;
  return key;
}

}  // namespace

// ---- pair store -------------------------------------------------------------------------

size_t PairStore::slotOf(uint64_t key) const {
  const size_t mask = slots_.size() - 1;
  size_t i = size_t(mix(key)) & mask;
  while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask;
  return i;
}

void PairStore::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
  for (const Slot& s : old)
    if (s.key) slots_[slotOf(s.key)] = s;
}

void PairStore::insert(uint64_t key, uint32_t index) {
  if ((pairs_.size() + 1) * 2 > slots_.size()) grow();
  slots_[slotOf(key)] = Slot{key, index};
}

void PairStore::erase(uint64_t key) {
  const size_t mask = slots_.size() - 1;
  size_t i = slotOf(key);
  if (slots_[i].key == 0) return;
  // Backward shift: pull later entries of the run into the hole where their home allows.
  for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
    if (slots_[j].key == 0) break;
    const size_t home = size_t(mix(slots_[j].key)) & mask;
    const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
    if (movable) {
      slots_[i] = slots_[j];
      i = j;
    }
  }
  slots_[i] = Slot{};
}

PairStore::Pair* PairStore::find(uint64_t key) {
  if (slots_.empty()) return nullptr;
  const Slot& s = slots_[slotOf(key)];
  return s.key ? &pairs_[s.index] : nullptr;
}

PairStore::Pair& PairStore::get(Body& a, Body& b) {
  const uint64_t key = keyOf(a, b);
  if (Pair* p = find(key)) return *p;
  Pair p;
  p.a = a.id < b.id ? &a : &b;
  p.b = a.id < b.id ? &b : &a;
  p.ra = Ref<Collider>(p.a->collider);
  p.rb = Ref<Collider>(p.b->collider);
  p.key = key;
  insert(key, uint32_t(pairs_.size()));
  pairs_.push_back(p);
  ++a.pairs;
  ++b.pairs;
  return pairs_.back();
}

void PairStore::removeAt(size_t i) {
  Pair& p = pairs_[i];
  --p.a->pairs;
  --p.b->pairs;
  erase(p.key);
  if (i + 1 != pairs_.size()) {
    pairs_[i] = std::move(pairs_.back());
    slots_[slotOf(pairs_[i].key)].index = uint32_t(i);
  }
  pairs_.pop_back();
}

// ---- finding pairs ----------------------------------------------------------------------

bool PhysicsWorld::Impl::wanted(const Body& listener, const Body& other) const {
  return &other != &listener && other.inWorld && other.owner != listener.owner &&
         (listener.trigger || other.trigger) && layersCollide(listener.layer, other.layer);
}

struct PhysicsWorld::Impl::PairSearch : btBroadphaseAabbCallback {
  Impl& world;
  Body& listener;
  PairSearch(Impl& w, Body& l) : world(w), listener(l) {}
  bool process(const btBroadphaseProxy* proxy) override {
    Body* other = bodyOf(proxy);
    if (other && world.wanted(listener, *other))
      world.store.get(listener, *other).seen = world.steps;
    return true;
  }
};

void PhysicsWorld::Impl::findPairs(Body& listener) {
  if (!listener.inWorld) return;
  btVector3 lo, hi;
  paddedAabb(listener, lo, hi);
  PairSearch search(*this, listener);
  broadphase.aabbTest(lo, hi, search);
}

// ---- delivery ---------------------------------------------------------------------------

namespace {

// One trigger callback to the active components of `target`'s object that have trigger
// callbacks.
void deliverTrigger(TriggerKind kind, Collider& target, Collider& other) {
  const SceneObject& o = target.object();
  if (o.triggerListeners() == 0) return;
  // A handler may add or destroy components of this object: hold the listeners by handle.
  // Objects rarely have more listeners than fit on the stack.
  constexpr size_t kInline = 8;
  Ref<Component> inlineRefs[kInline];
  std::vector<Ref<Component>> more;
  size_t n = 0;
  for (auto& c : o.components()) {
    if (!c->handlesTriggers()) continue;
    if (n < kInline)
      inlineRefs[n] = Ref<Component>(c.get());
    else
      more.emplace_back(c.get());
    ++n;
  }
  for (size_t i = 0; i < n; ++i) {
    Component* c = (i < kInline ? inlineRefs[i] : more[i - kInline]).get();
    if (!c || !c->isActiveAndEnabled()) continue;
    try {
      switch (kind) {
        case TriggerKind::Enter:
          c->onTriggerEnter(other);
          break;
        case TriggerKind::Stay:
          c->onTriggerStay(other);
          break;
        case TriggerKind::Exit:
          c->onTriggerExit(other);
          break;
      }
    } catch (const std::exception& e) {
      Log::exception(std::string("trigger callback of ") + c->typeName() + " on '" + c->name() +
                     "' threw: " + e.what());
    }
  }
}

void deliverBoth(TriggerKind kind, const Ref<Collider>& a, const Ref<Collider>& b) {
  if (!a || !b) return;
  deliverTrigger(kind, *a, *b);
  if (!a || !b) return;
  deliverTrigger(kind, *b, *a);
}
}  // namespace

void PhysicsWorld::Impl::endPairsOf(Body& body) {
  if (body.pairs == 0) return;
  Collider& collider = *body.collider;
  struct Ended {
    Ref<Collider> other;
  };
  std::vector<Ended> ended;  // only when contacts end this way, never in a steady step
  auto& pairs = store.pairs();
  for (size_t i = 0; i < pairs.size();) {
    PairStore::Pair& p = pairs[i];
    if (p.a != &body && p.b != &body) {
      ++i;
      continue;
    }
    if (p.touching) ended.push_back({p.a == &body ? p.rb : p.ra});
    store.removeAt(i);
  }
  // An object that is going away (destroyed or deactivated) is not told; the other side is,
  // and so is the rest of an object that only lost this collider.
  const Ref<Collider> self(&collider);
  const bool leaving = collider.object().destroying() || !collider.object().activeInHierarchy();
  for (auto& e : ended) {
    if (!e.other || !self) continue;
    deliverTrigger(TriggerKind::Exit, *e.other, collider);
    if (!leaving && e.other && self) deliverTrigger(TriggerKind::Exit, collider, *e.other);
  }
}

// ---- the step ---------------------------------------------------------------------------

void PhysicsWorld::fixedStep(float /*fixedDelta*/) {
  Impl& m = *impl_;
  m.syncAll(true);
  // The broadphase's own upkeep, which its pair finding would have done.
  btDbvt& moving = m.broadphase.m_sets[0];
  if (moving.m_root) moving.optimizeIncremental(1 + moving.m_leaves / 100);

  ++m.steps;
  if (m.listenersDirty) {
    m.listeners.clear();
    for (auto& b : m.bodies)
      if (b->listens) m.listeners.push_back(b.get());
    m.listenersDirty = false;
  }
  for (Body* l : m.listeners) m.findPairs(*l);

  // Test the pairs whose bodies moved; note what changed.
  m.exits.clear();
  m.events.clear();
  auto& pairs = m.store.pairs();
  for (size_t i = 0; i < pairs.size();) {
    PairStore::Pair& p = pairs[i];
    if (p.seen != m.steps) {  // bounds apart, or the pair no longer matters
      if (p.touching) m.exits.push_back({TriggerKind::Exit, p.key, p.ra, p.rb});
      m.store.removeAt(i);
      continue;
    }
    const bool was = p.touching;
    if (!p.tested || p.revA != p.a->revision || p.revB != p.b->revision) {
      p.touching = touching(m.world, p.a->object, p.b->object);
      p.tested = true;
      p.revA = p.a->revision;
      p.revB = p.b->revision;
    }
    if (p.touching)
      m.events.push_back({was ? TriggerKind::Stay : TriggerKind::Enter, p.key, p.ra, p.rb});
    else if (was)
      m.exits.push_back({TriggerKind::Exit, p.key, p.ra, p.rb});
    ++i;
  }

  // Deliver, exits first. A handler may disable or destroy colliders; that ends their
  // contacts (with their exit) and the rest of their events is skipped. The lists are
  // taken while delivering, in case a handler steps the world again.
  std::vector<Impl::Event> exits = std::move(m.exits), events = std::move(m.events);
  for (auto& e : exits) deliverBoth(e.kind, e.a, e.b);
  for (auto& e : events) {
    const PairStore::Pair* p = m.store.find(e.key);
    if (!p || !p->touching) continue;
    deliverBoth(e.kind, e.a, e.b);
  }
  exits.clear();
  events.clear();
  if (m.exits.capacity() < exits.capacity()) m.exits = std::move(exits);
  if (m.events.capacity() < events.capacity()) m.events = std::move(events);
}

size_t PhysicsWorld::contactCount() const {
  size_t n = 0;
  for (auto& p : impl_->store.pairs()) n += p.touching ? 1 : 0;
  return n;
}

// ---- layers -----------------------------------------------------------------------------

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) {
    Log::error("PhysicsWorld::setLayerCollision: layers are 0..31, not " + std::to_string(a) +
               " and " + std::to_string(b));
    return;
  }
  Impl& m = *impl_;
  if (m.layersCollide(a, b) == collide) return;
  if (collide) {
    m.layerMasks[size_t(a)] |= 1u << b;
    m.layerMasks[size_t(b)] |= 1u << a;
  } else {
    m.layerMasks[size_t(a)] &= ~(1u << b);
    m.layerMasks[size_t(b)] &= ~(1u << a);
  }
}

bool PhysicsWorld::layersCollide(int a, int b) const {
  return a >= 0 && a < 32 && b >= 0 && b < 32 && impl_->layersCollide(a, b);
}

// ---- registration -----------------------------------------------------------------------

void PhysicsWorld::add(Collider& collider) {
  if (collider.body_) return;
  Impl& m = *impl_;
  auto body = std::make_unique<Body>();
  body->collider = &collider;
  body->ref = Ref<Collider>(&collider);
  body->id = m.nextId++;
  body->object.setUserPointer(body.get());
  body->movedList = &m.moved;
  collider.body_ = body.get();
  Body& b = *body;
  m.bodies.push_back(std::move(body));
  m.watch(b);
  m.syncBody(b, true);
  m.listenersDirty |= b.listens;
}

void PhysicsWorld::remove(Collider& collider) {
  auto* body = static_cast<Body*>(collider.body_);
  if (!body) return;
  Impl& m = *impl_;
  // Out of the world first, so that nothing a handler does below sees it; then its contacts
  // end, while both sides still exist.
  if (body->inWorld) m.world.removeCollisionObject(&body->object);
  body->inWorld = false;
  m.unwatch(*body);
  collider.body_ = nullptr;
  std::unique_ptr<Body> owned;
  auto it =
      std::find_if(m.bodies.begin(), m.bodies.end(), [&](auto& b) { return b.get() == body; });
  owned = std::move(*it);
  m.bodies.erase(it);
  m.listenersDirty |= owned->listens;
  m.endPairsOf(*owned);
}

}  // namespace engine
