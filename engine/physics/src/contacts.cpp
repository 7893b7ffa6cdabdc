// Trigger contacts. The broadphase makes a pair only where a contact can matter (a trigger
// on one side, a component that hears it on either side, layers that collide); the pair
// store keeps those pairs across steps, and a step tests the shapes of the pairs whose
// bodies moved. Enter, stay and exit go out after the whole step is known.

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

void PairStore::linked(Body& a, Body& b) {
  const uint64_t key = keyOf(a, b);
  if (Pair* p = find(key)) {
    p->linked = true;
    p->tested = false;  // the body may have changed while out
    return;
  }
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
}

void PairStore::unlinked(Body& a, Body& b) {
  if (Pair* p = find(keyOf(a, b))) p->linked = false;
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

// ---- broadphase callbacks ---------------------------------------------------------------

bool PhysicsWorld::Impl::needBroadphaseCollision(btBroadphaseProxy* p0,
                                                 btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  const Body* a = bodyOf(p0);
  const Body* b = bodyOf(p1);
  if (!a || !b || a->owner == b->owner) return false;
  return (a->trigger || b->trigger) && (a->listens || b->listens) &&
         layersCollide(a->layer, b->layer);
}

btBroadphasePair* PhysicsWorld::Impl::addOverlappingPair(btBroadphaseProxy* p0,
                                                         btBroadphaseProxy* p1) {
  Body* a = bodyOf(p0);
  Body* b = bodyOf(p1);
  if (a && b) store.linked(*a, *b);
  return nullptr;
}

void* PhysicsWorld::Impl::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1,
                                                btDispatcher*) {
  Body* a = bodyOf(p0);
  Body* b = bodyOf(p1);
  if (a && b) store.unlinked(*a, *b);
  return nullptr;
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
  m.broadphase.calculateOverlappingPairs(&m.dispatcher);

  // Test the pairs whose bodies moved; note what changed.
  m.exits.clear();
  m.events.clear();
  auto& pairs = m.store.pairs();
  for (size_t i = 0; i < pairs.size();) {
    PairStore::Pair& p = pairs[i];
    if (!p.linked) {  // dropped by the broadphase and not made again
      if (p.touching) m.exits.push_back({TriggerKind::Exit, p.key, p.ra, p.rb});
      m.store.removeAt(i);
      continue;
    }
    const bool was = p.touching;
    if (!p.tested || p.revA != p.a->revision || p.revB != p.b->revision) {
      TouchTest touch;
      m.world.contactPairTest(&p.a->object, &p.b->object, touch);
      p.touching = touch.touching;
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
  for (auto& body : m.bodies)
    if (body->inWorld && (body->layer == a || body->layer == b)) m.relink(*body);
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
  collider.body_ = body.get();
  Body& b = *body;
  m.bodies.push_back(std::move(body));
  m.syncBody(b, true);
}

void PhysicsWorld::remove(Collider& collider) {
  auto* body = static_cast<Body*>(collider.body_);
  if (!body) return;
  Impl& m = *impl_;
  // Out of the world first, so that nothing a handler does below sees it; then its contacts
  // end, while both sides still exist.
  if (body->inWorld) m.world.removeCollisionObject(&body->object);
  body->inWorld = false;
  collider.body_ = nullptr;
  std::unique_ptr<Body> owned;
  auto it =
      std::find_if(m.bodies.begin(), m.bodies.end(), [&](auto& b) { return b.get() == body; });
  owned = std::move(*it);
  m.bodies.erase(it);
  m.endPairsOf(*owned);
}

}  // namespace engine
