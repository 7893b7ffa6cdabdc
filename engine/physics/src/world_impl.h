#pragma once
// What the collision world keeps: one body per registered collider, the Bullet world they live
// in, and the trigger pairs. Shared by the body upkeep (bodies.cpp), the contacts
// (contacts.cpp) and the queries (physics_world.cpp).

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Broadphase groups, for the record: every query here filters by its own callback, and
// trigger pairs are found by the listeners' own searches (contacts.cpp).
constexpr int kSolidGroup = 1 << 0;
constexpr int kTriggerGroup = 1 << 1;
constexpr int kQueryGroup = 1 << 2;
constexpr int kAllGroups = -1;

inline btVector3 bt(const Vec3& v) {
  return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
  return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion bt(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}

// Bounds kept in the broadphase reach this far past the shape (world units), more than the
// distance at which two shapes count as touching.
constexpr float kAabbPad = 0.02f;
// A capsule shape between two sphere centres, and its placement in `xf`.
std::unique_ptr<btCapsuleShape> capsuleShape(float radius, float length, btTransform& xf,
                                             const Vec3& a, const Vec3& b);

// The collider's own settings that shape or place the body; compared every step, so it
// reads fields only (no transform).
struct LocalKey {
  Vec3 center{0}, size{0};
  float radius = 0, height = 0;
  int direction = 0;
  const void* mesh = nullptr;
  bool operator==(const LocalKey&) const = default;
};

// What the collision shape was built from (world scale included); a change rebuilds it.
struct ShapeKey {
  Collider::Shape shape = Collider::Shape::Box;
  Vec3 a{0}, b{0};
  float r = 0;
  int dir = 0;
  const void* mesh = nullptr;
  bool operator==(const ShapeKey&) const = default;
};

struct Body final : TransformWatcher {
  // Queues this body, and the others on the same transform, for the next sync.
  void transformMoved() override;

  std::vector<Body*>* movedList = nullptr;  // the world's list of bodies to bring up to date
  Body* nextOnTransform = nullptr;          // the next body watching the same transform
  bool queued = false;                      // in the world's moved list
  Collider* collider = nullptr;
  Ref<Collider> ref;
  uint32_t id = 0;  // never reused, so a pair key never names two different bodies
  btCollisionObject object;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  std::shared_ptr<const TriangleMesh> mesh;  // kept alive while the shape reads it
  ShapeKey key;
  LocalKey local;
  uint64_t version = 0;   // of the transform when last placed
  uint64_t revision = 0;  // bumped whenever the body moves or changes shape
  // What the pair filter reads, as of the last sync.
  const SceneObject* owner = nullptr;
  int layer = 0;
  bool trigger = false;
  bool listens = false;  // the object has a component with trigger callbacks
  bool inWorld = false;
  int pairs = 0;  // pairs in the pair store that name this body
};

// A body's bounds now, padded.
void paddedAabb(const Body& body, btVector3& lo, btVector3& hi);

inline Body* bodyOf(const btCollisionObject* o) {
  return o ? static_cast<Body*>(o->getUserPointer()) : nullptr;
}
inline Body* bodyOf(const btBroadphaseProxy* p) {
  return p ? bodyOf(static_cast<const btCollisionObject*>(p->m_clientObject)) : nullptr;
}
inline Collider* colliderOf(const btCollisionObject* o) {
  Body* b = bodyOf(o);
  return b ? b->collider : nullptr;
}

// Trigger pairs whose bounds overlap, kept across steps with whether their shapes touch.
// Each step the listeners' searches mark the pairs still there; a pair not marked has come
// apart. Keyed by body ids, so a body that gets a new shape or layer keeps its pairs.
class PairStore {
 public:
  struct Pair {
    Body* a = nullptr;  // the lower id
    Body* b = nullptr;
    Ref<Collider> ra, rb;
    uint64_t key = 0;
    uint64_t revA = 0, revB = 0;  // of the bodies when last tested
    uint64_t seen = 0;            // the step that last found the pair
    bool tested = false;
    bool touching = false;
  };

  static uint64_t keyOf(const Body& a, const Body& b) {
    const uint64_t x = a.id, y = b.id;
    return x < y ? (x << 32 | y) : (y << 32 | x);
  }
  // The pair of a and b, made (untested) when new.
  Pair& get(Body& a, Body& b);
  Pair* find(uint64_t key);
  // Removes pair i (the last pair takes its place).
  void removeAt(size_t i);

  std::vector<Pair>& pairs() { return pairs_; }
  size_t size() const { return pairs_.size(); }

 private:
  // Open addressing from pair key to index in pairs_; 0 is the empty key (ids start at 1).
  struct Slot {
    uint64_t key = 0;
    uint32_t index = 0;
  };
  size_t slotOf(uint64_t key) const;
  void insert(uint64_t key, uint32_t index);
  void erase(uint64_t key);
  void grow();

  std::vector<Pair> pairs_;
  std::vector<Slot> slots_;  // a power of two long, at most half full
};

enum class TriggerKind : uint8_t { Enter, Stay, Exit };

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btCollisionWorld world{&dispatcher, &broadphase, &config};
  std::vector<std::unique_ptr<Body>> bodies;
  uint32_t nextId = 1;
  uint64_t revisions = 0;
  // The clock of the engine the world belongs to (null for a world of its own): every body's
  // settings are compared once a frame, the moved bodies at every query.
  const Time* time = nullptr;
  uint64_t settingsFrame = ~uint64_t(0);  // the frame of the last walk over every body
  std::vector<Body*> moved;               // bodies whose transforms moved since then
  PairStore store;
  uint64_t steps = 0;
  // Bodies whose objects hear triggers: they look for their pairs. Remade when dirty.
  std::vector<Body*> listeners;
  bool listenersDirty = true;
  // Trigger contacts are found between layers a and b when bit b of layerMasks[a] is set.
  std::array<uint32_t, 32> layerMasks;

  // ---- bodies (bodies.cpp) ----
  // Brings one body up to date with its collider; `force` places it even when unchanged.
  void syncBody(Body& body, bool force = false);
  // Every body with `full`, and at the first sync of a frame; otherwise (queries later in the
  // frame) only the bodies whose transforms moved since the last sync: a collider's own
  // settings (size, layer, trigger, listeners) changed mid-frame are taken up next frame,
  // or at once by PhysicsWorld::sync().
  void syncAll(bool full);
  // Starts and stops a body's watch of its collider's transform.
  void watch(Body& body);
  void unwatch(Body& body);
  void place(Body& body, const ShapeKey& key);
  void rebuildShape(Body& body, const ShapeKey& key);

  // ---- contacts (contacts.cpp) ----
  bool layersCollide(int a, int b) const { return (layerMasks[size_t(a & 31)] >> (b & 31)) & 1u; }
  // Whether a pair of `listener` and `other` can matter: a trigger on one side, two different
  // objects, layers that collide.
  bool wanted(const Body& listener, const Body& other) const;
  // Marks every pair a listener's bounds overlap as found in this step.
  void findPairs(Body& listener);
  struct PairSearch;
  // Ends every pair of `body`, telling the components that hear it (see PhysicsWorld::remove).
  void endPairsOf(Body& body);

  // Events found by a step, delivered once the whole step is known; kept between steps so
  // that a steady step allocates nothing.
  struct Event {
    TriggerKind kind;
    uint64_t key;
    Ref<Collider> a, b;
  };
  std::vector<Event> exits, events;

  // ---- sweeps (physics_world.cpp) ----
  // Bodies a sweep met whose shapes have no closed form; kept between sweeps.
  std::vector<Body*> sweepRest;
  bool generalSweeps = false;
};

}  // namespace engine
