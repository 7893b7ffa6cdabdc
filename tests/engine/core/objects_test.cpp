// Scene objects: handles, destroy deferral, hierarchy and transforms, instantiate, finding.

#include <glm/gtc/epsilon.hpp>

#include <stdexcept>
#include <thread>

#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  // The tolerance is absolute and applies to each component, so one component out by more than eps
  // fails the whole vector. Returning an AssertionResult lets a failure print both vectors instead
  // of just "false".
  if (glm::all(glm::epsilonEqual(a, b, eps))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                       << b.x << ", " << b.y << ", " << b.z << ")";
}

class Tag : public Component {
 public:
  int value = 0;
  Ref<SceneObject> target;
  Ref<Tag> peer;
  // Runs while a tree is being cloned, with the map from originals to copies. A handle left out
  // here would go on pointing into the template, while one whose target lies outside the tree
  // comes back from the map unchanged.
  void remapReferences(const CloneMap& map) override {
    target = map.map(target);
    peer = map.map(peer);
  }
};

TEST_F(EngineTest, HandlesReadNullAfterDestroy) {
  auto* o = create("o");
  auto* c = o->addComponent<Tag>();
  Ref<SceneObject> ro = o;
  Ref<Tag> rc = c;
  Ref<Component> rbase = rc;
  EXPECT_EQ(ro.get(), o);
  EXPECT_EQ(rbase.as<Tag>().get(), c);

  engine().destroy(o);
  EXPECT_TRUE(ro) << "a deferred destroy keeps the object until the end of the frame";
  EXPECT_TRUE(o->destroying());
  // The end of this frame is when objects queued by destroy() really go. Only the object was
  // queued, yet its component goes with it, so the handles to the component read null too.
  step(1);
  EXPECT_FALSE(ro);
  EXPECT_FALSE(rc);
  EXPECT_FALSE(rbase);

  // A new object reusing the slot is not mistaken for the old one.
  auto* again = create("again");
  EXPECT_FALSE(ro);
  // Compares handles, not pointers: a stale handle must differ from a fresh one even when both
  // name the same slot.
  EXPECT_NE(Ref<SceneObject>(again), ro);
}

TEST_F(EngineTest, DestroyingAParentTakesTheChildrenAlong) {
  auto* parent = create("parent");
  auto* child = create("child", parent);
  Ref<SceneObject> rchild = child;
  engine().destroyImmediate(parent);
  EXPECT_FALSE(rchild);
  EXPECT_EQ(engine().activeScene().rootCount(), 0u);
}

TEST_F(EngineTest, DestroyedComponentsLeaveTheUpdateListAtTheEndOfTheFrame) {
  auto* o = create("o");
  for (int i = 0; i < 5; ++i) o->addComponent<Tag>();
  EXPECT_EQ(engine().componentCount(), 5u);
  for (auto* t : o->getComponents<Tag>()) engine().destroy(t);
  // Queued components stay listed on their owner for the rest of the frame, so code that runs
  // later in the same frame still finds all five.
  EXPECT_EQ(o->getComponents<Tag>().size(), 5u);
  step(1);
  EXPECT_EQ(o->getComponents<Tag>().size(), 0u);
  EXPECT_EQ(engine().componentCount(), 0u);
}

TEST_F(EngineTest, ReparentingKeepsOrResetsWorldValues) {
  auto* a = create("a");
  a->transform().setPosition({10, 0, 0});
  a->transform().setEulerAngles({0, 90, 0});
  a->transform().setLocalScale({2, 2, 2});
  auto* b = create("b");
  b->transform().setPosition({1, 2, 3});

  // Keeping world values means working out new local ones: a is scaled by 2, so b's local scale
  // becomes 1 / 2 = 0.5 and its world scale stays 1.
  b->setParent(a, true);
  EXPECT_TRUE(near(b->transform().position(), {1, 2, 3}));
  EXPECT_TRUE(near(b->transform().lossyScale(), {1, 1, 1}));
  EXPECT_TRUE(near(b->transform().localScale(), {0.5f, 0.5f, 0.5f}));

  b->setParent(nullptr, false);
  b->transform().setLocalPosition({1, 0, 0});
  // Here the local position is kept and the world one follows from the parent: (1, 0, 0) scaled by
  // 2 is (2, 0, 0), turned by a it is (0, 0, -2), and a's position (10, 0, 0) is added last.
  b->setParent(a, false);
  EXPECT_TRUE(near(b->transform().localPosition(), {1, 0, 0}));
  // Yaw 90: local +x lands on world -z, scaled by 2.
  EXPECT_TRUE(near(b->transform().position(), {10, 0, -2}));
  EXPECT_TRUE(near(a->transform().forward(), {1, 0, 0}));
  // Undoes the parent in reverse order: (10, 0, -2) less a's position is (0, 0, -2), turned back
  // it is (2, 0, 0), and divided by 2 it is (1, 0, 0).
  EXPECT_TRUE(near(a->transform().inverseTransformPoint(b->transform().position()), {1, 0, 0}));
}

// Writing what a transform already holds moves nothing: no new version, no watcher call.
// Any other bits do, -0 over 0 included (they differ under atan2).
TEST_F(EngineTest, TransformWritesOfTheHeldValueChangeNothing) {
  struct Count : TransformWatcher {
    int moved = 0;
    void transformMoved() override { ++moved; }
  } watch;
  auto* a = create("a");
  auto* b = create("b", a);
  a->transform().setLocalPosition({1, 2, 3});
  a->transform().setLocalRotation(glm::angleAxis(0.5f, kUp));
  // The watcher is set after the first writes so that its count starts at zero for the writes
  // under test. The versions read next are the baseline for the same reason.
  b->transform().setWatcher(&watch);
  const uint64_t va = a->transform().version(), vb = b->transform().version();
  a->transform().setLocalPosition({1, 2, 3});
  a->transform().setLocalRotation(glm::angleAxis(0.5f, kUp));
  a->transform().setLocalScale({1, 1, 1});
  // a has no parent, so its world position is its local one and comes back with the same bits.
  // Under a turned or scaled parent the conversion could round and count as a move.
  a->transform().setPosition(a->transform().position());
  EXPECT_EQ(a->transform().version(), va);
  EXPECT_EQ(b->transform().version(), vb);
  EXPECT_EQ(watch.moved, 0);

  b->transform().setLocalPosition({0, 0, 0});
  EXPECT_EQ(b->transform().version(), vb);
  // 0 and -0 are equal under ==, so this write counts as a change only if the held and new values
  // are compared by their bits.
  b->transform().setLocalPosition({-0.0f, 0, 0});
  EXPECT_GT(b->transform().version(), vb);
  EXPECT_EQ(watch.moved, 1);
  a->transform().setLocalScale({2, 2, 2});  // a parent's change reaches the child
  EXPECT_GT(a->transform().version(), va);
  EXPECT_EQ(watch.moved, 2);
  EXPECT_TRUE(near(b->transform().lossyScale(), {2, 2, 2}));
  // watch is a local of this test while b lives on in the engine, so the pointer is cleared before
  // the local ends.
  b->transform().setWatcher(nullptr);
}

TEST_F(EngineTest, SiblingIndexAndPaths) {
  auto* root = create("root");
  auto* x = create("x", root);
  auto* y = create("y", root);
  auto* z = create("z", y);
  EXPECT_EQ(y->siblingIndex(), 1);
  y->setAsFirstSibling();
  EXPECT_EQ(root->child(0), y);
  EXPECT_EQ(x->siblingIndex(), 1);
  // A findChild path starts below the object it is called on, whereas path() and engine().find()
  // begin with the root's own name.
  EXPECT_EQ(root->findChild("y/z"), z);
  EXPECT_EQ(root->findChild("y/missing"), nullptr);
  EXPECT_EQ(z->path(), "root/y/z");
  EXPECT_EQ(engine().find("root/y/z"), z);
  EXPECT_EQ(engine().find("z"), z);
  // Only y's own flag changes. z keeps its flag but counts as inactive through its parent, which
  // is enough for find to skip it.
  y->setActive(false);
  EXPECT_EQ(engine().find("z"), nullptr) << "find sees active objects only";
  EXPECT_FALSE(z->activeInHierarchy());
  EXPECT_TRUE(z->activeSelf());
}

TEST_F(EngineTest, FindByComponentTypeIncludingInactive) {
  create("a")->addComponent<Tag>();
  auto* off = create("off");
  off->addComponent<Tag>();
  off->setActive(false);
  EXPECT_EQ(engine().findAll<Tag>().size(), 1u);
  EXPECT_EQ(engine().findAll<Tag>(true).size(), 2u);
  EXPECT_NE(engine().findFirst<Tag>(), nullptr);
}

// Looking components up by a base class or an interface they implement, the way a cast
// would, also for components loaded without their type (the table is only a shortcut).
struct Saveable {
  virtual ~Saveable() = default;
  virtual int saved() const = 0;
};
struct Unit : Component {
  int hp = 1;
};
// Both bases have virtual functions, so the Saveable part lies at another address than the
// Component part. A lookup by interface must return the adjusted pointer, not the component's own
// address.
struct PetUnit : Unit, Saveable {
  int saved() const override { return 7; }
};
struct Desk final : Component, Saveable {
  int saved() const override { return 3; }
};

TEST_F(EngineTest, ComponentsFoundByTheirTypeABaseOrAnInterface) {
  auto* o = create("o");
  o->addComponent<Tag>();
  auto* pet = o->addComponent<PetUnit>();
  auto* desk = o->addComponent<Desk>();
  auto* other = create("loaded");
  // Hands over a ready-made component instead of naming its type as a template argument, the way
  // loaded components arrive. The lookups below must treat it like one added by type.
  auto* loaded = static_cast<PetUnit*>(other->addComponent(std::make_unique<PetUnit>()));
  for (int round = 0; round < 2; ++round) {  // the first answers fill the table
    SCOPED_TRACE(round);
    EXPECT_EQ(o->getComponent<PetUnit>(), pet);
    EXPECT_EQ(o->getComponent<Unit>(), pet);
    EXPECT_EQ(o->getComponent<Desk>(), desk);
    EXPECT_EQ(o->getComponent<Saveable>(), static_cast<Saveable*>(pet));
    EXPECT_EQ(o->getComponent<Component>(), o->components().front().get());
    std::vector<int> values;
    for (Saveable* s : o->getComponents<Saveable>()) values.push_back(s->saved());
    // Results keep the order of adding, pet's 7 before desk's 3, and the Tag is passed over
    // because it is not Saveable.
    EXPECT_EQ(values, (std::vector<int>{7, 3}));
    EXPECT_EQ(other->getComponent<Unit>(), loaded);
    EXPECT_EQ(other->getComponent<Saveable>()->saved(), 7);
    EXPECT_EQ(other->getComponent<Desk>(), nullptr);
    EXPECT_EQ(create("empty")->getComponent<Saveable>(), nullptr);
    EXPECT_EQ(desk->as<Unit>(), nullptr);
  }
  // A copy keeps its type: found the same way.
  SceneObject* copy = engine().instantiate(*o);
  EXPECT_NE(copy->getComponent<Unit>(), nullptr);
  EXPECT_EQ(copy->getComponent<Saveable>()->saved(), 7);
  EXPECT_EQ(copy->getComponent<Desk>()->saved(), 3);
}

TEST_F(EngineTest, InstantiateCopiesTheTreeAndRemapsInnerReferences) {
  auto* outside = create("outside");
  auto* root = create("template");
  root->transform().setPosition({5, 0, 0});
  auto* arm = create("arm", root);
  arm->transform().setLocalPosition({0, 1, 0});
  auto* t = root->addComponent<Tag>();
  t->value = 7;
  t->target = arm;
  // The references cross on purpose: the root's tag points at the arm, the arm's tag points out of
  // the tree, and the two tags point at each other. Remapping therefore needs both copies to exist
  // before either tag is finished.
  auto* armTag = arm->addComponent<Tag>();
  armTag->target = outside;
  armTag->peer = t;
  t->peer = armTag;

  SceneObject* copy = engine().instantiate(*root);
  ASSERT_NE(copy, root);
  auto* ct = copy->getComponent<Tag>();
  SceneObject* carm = copy->findChild("arm");
  ASSERT_NE(carm, nullptr);
  EXPECT_EQ(ct->value, 7);
  EXPECT_EQ(ct->target.get(), carm) << "a reference inside the tree points into the copy";
  EXPECT_EQ(carm->getComponent<Tag>()->target.get(), outside) << "outside stays outside";
  EXPECT_EQ(carm->getComponent<Tag>()->peer.get(), ct);
  EXPECT_EQ(ct->peer.get(), carm->getComponent<Tag>());
  EXPECT_TRUE(near(carm->transform().position(), {5, 1, 0}));

  auto* parent = create("parent");
  parent->transform().setPosition({0, 0, 10});
  // With false the template's position counts as local to the new parent: (5, 0, 0) + (0, 0, 10) =
  // (5, 0, 10). With true, below, the copy stays at (5, 0, 0) in the world.
  SceneObject* underParent = engine().instantiate(*root, parent, false);
  EXPECT_TRUE(near(underParent->transform().position(), {5, 0, 10}));
  SceneObject* keepWorld = engine().instantiate(*root, parent, true);
  EXPECT_TRUE(near(keepWorld->transform().position(), {5, 0, 0}));
}

TEST_F(EngineTest, PersistentObjectsSurviveUnloadingTheirScene) {
  auto* keep = create("keep");
  auto* lose = create("lose");
  Ref<SceneObject> rkeep = keep, rlose = lose;
  engine().markPersistent(*keep);
  Scene& next = engine().createScene("Next");
  // Creating a scene does not make it active, so this is still the scene the objects were made in.
  // The reference has to be taken before the switch, after which activeScene() means the new one.
  Scene& old = engine().activeScene();
  engine().setActiveScene(next);
  engine().unloadScene(old);
  EXPECT_TRUE(rkeep);
  EXPECT_FALSE(rlose);
  EXPECT_EQ(keep->scene(), &engine().persistentScene());
  EXPECT_EQ(engine().find("keep"), keep);
}

TEST_F(EngineTest, ActiveSceneChangeEventCarriesOldAndNew) {
  Scene* seenOld = nullptr;
  Scene* seenNew = nullptr;
  engine().onActiveSceneChanged += [&](Scene* o, Scene* n) { seenOld = o, seenNew = n; };
  Scene& first = engine().activeScene();
  Scene& second = engine().createScene("Second");
  engine().setActiveScene(second);
  EXPECT_EQ(seenOld, &first);
  EXPECT_EQ(seenNew, &second);
}

TEST(EulerTest, RoundTripsAndMatchesAxes) {
  for (Vec3 e : {Vec3(0, 0, 0), Vec3(30, 45, 60), Vec3(0, 270, 0), Vec3(350, 10, 0)}) {
    SCOPED_TRACE(e.y);
    // Euler angles are not unique, 350 degrees being the same turn as -10, so the test compares
    // what the rotations do to a vector and not the angles themselves.
    Vec3 back = eulerFromQuat(quatFromEuler(e));
    EXPECT_TRUE(near(quatFromEuler(back) * Vec3(1, 2, 3), quatFromEuler(e) * Vec3(1, 2, 3), 1e-3f));
  }
  EXPECT_TRUE(near(quatFromEuler({0, 90, 0}) * kForward, {1, 0, 0}));
  EXPECT_TRUE(near(quatFromEuler({90, 0, 0}) * kForward, {0, -1, 0}));
}

TEST(RandomTest, RangesAndSeeds) {
  // Two generators with one seed must give the same sequence. b therefore repeats each draw of a
  // in the loop, even where the result is dropped; skipping one would put the next integer
  // comparison out of step.
  Random a(42), b(42);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = a.range(0, 3);
    EXPECT_EQ(v, b.range(0, 3));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "upper bound excluded";
    sawLow |= v == 0;
    sawHigh |= v == 2;
    float f = a.range(-1.0f, 1.0f);
    b.range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
    ASSERT_LE(glm::length(a.insideUnitSphere()), 1.0f);
    b.insideUnitSphere();
  }
  EXPECT_TRUE(sawLow && sawHigh);
  // An empty range gives back its bound, although the upper bound of an integer range is otherwise
  // excluded.
  EXPECT_EQ(a.range(5, 5), 5);
  EXPECT_FLOAT_EQ(a.range(2.0f, 2.0f), 2.0f);
}

TEST_F(EngineTest, SimulatedWallClockFollowsSteppedTime) {
  auto before = engine().clock().now();
  stepSeconds(3600);
  auto elapsed = std::chrono::duration<double>(engine().clock().now() - before).count();
  EXPECT_NEAR(elapsed, 3600, 0.1);
}

struct Waiter : Component {
  bool done = false;
};
Routine WaitOneSecond(Waiter* self) {
  co_await seconds(1);
  self->done = true;
}

TEST_F(EngineTest, ObjectsAndComponentsAreMadeOnTheEngineThreadOnly) {
  auto* original = create("original");
  original->addComponent<Tag>();
  struct Case {
    const char* call;
    std::function<bool()> refused;  // run on another thread
  };
  const std::vector<Case> cases = {
      {"createObject", [&] { return engine().createObject("elsewhere") == nullptr; }},
      {"addComponent", [&] { return original->addComponent<Tag>() == nullptr; }},
      {"instantiate", [&] { return engine().instantiate(*original) == nullptr; }},
      {"creating an object or component",
       [] {
         try {
           Tag loose;
         } catch (const std::logic_error&) {
           return true;
         }
         return false;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // Each case gets its own capture, so a message logged by one call cannot satisfy the check for
    // the next.
    LogCapture log;
    bool refused = false;
    std::thread([&] { refused = c.refused(); }).join();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(log.contains(LogLevel::Error, std::string(c.call) + " refused"));
  }
  // A refused call must leave nothing half made: the original still has its one Tag and the scene
  // its one root.
  EXPECT_EQ(original->components().size(), 1u);
  EXPECT_EQ(engine().activeScene().rootCount(), 1u);
}

TEST(EngineGetTest, WithoutAnEngineThrowsNamingTheCall) {
  // This test uses no fixture because get() can only throw while no engine exists. The assert
  // stops the test early if one does.
  ASSERT_EQ(Engine::current(), nullptr);
  try {
    Engine::get();
    ADD_FAILURE() << "no exception";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("Engine::get()"), std::string::npos) << e.what();
  }
}

// A week of 1/60 s frames, driven through the engine's own frame clock and a simulated wall
// clock as Engine::step drives them (a week of whole frames takes half a minute under the
// sanitizers): the clocks agree with each other and with the frame count, and the engine,
// carrying on from there, still ends a one-second wait.
TEST_F(EngineTest, AWeekOfFramesKeepsTheClocksTogether) {
  const float dt = 1.0f / 60.0f;
  const uint64_t frames = 7ull * 24 * 3600 * 60;
  Time t;
  FrameClock frameClock;
  const auto wallStart = std::chrono::system_clock::now();
  SimulatedClock wallClock(wallStart);
  for (uint64_t i = 0; i < frames; ++i) {
    // beginFrame sets the frame's delta, which the wall clock then follows. The empty loop below
    // takes the fixed steps that are due; leaving any untaken would let fixedTime fall behind and
    // fail the lower bound further down.
    frameClock.beginFrame(t, dt);
    wallClock.advance(t.unscaledDeltaTime);
    while (frameClock.nextFixedStep(t)) {
    }
  }

  // As a float, 1/60 is about 8.7e-10 too long. Over 36,288,000 frames that adds up to some 0.03
  // s, far more than the 1e-3 allowed, so the expected time uses dt itself and not 604,800 s.
  const double expected = double(frames) * double(dt);  // the frames' own length, no sums
  const double wall = std::chrono::duration<double>(wallClock.now() - wallStart).count();
  EXPECT_EQ(t.frameCount, frames);
  for (double clock :
       std::initializer_list<double>{t.time, t.unscaledTime, t.realtimeSinceStartup, wall})
    EXPECT_NEAR(clock, expected, 1e-3);
  // Fixed time trails game time by what is not yet a whole fixed step.
  EXPECT_LE(t.fixedTime, t.time + 1e-3);
  EXPECT_GT(t.fixedTime, t.time - t.fixedDeltaTime - 1e-3);

  // The wait below starts near 604,800 s, where neighbouring floats are 1/16 s apart, wider than a
  // frame. A timer kept in a float would miss the second here.
  engine().time() = t;
  step(1);
  auto* w = create("waiter")->addComponent<Waiter>();
  w->startRoutine(WaitOneSecond(w));
  // Checked after 59 and 61 steps, either side of one second, so rounding on the 60th does not
  // decide the result.
  step(59);
  EXPECT_FALSE(w->done);
  step(2);
  EXPECT_TRUE(w->done);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A handle can be read where its target type is only declared (headers that refer to each
// other need this).
class LaterDefined;
struct HoldsForwardRef {
  Ref<LaterDefined> target;
  bool alive() const { return target.get() != nullptr; }
};
// Must stay below HoldsForwardRef. Defined above it, the type would be complete there and the test
// would no longer cover the declared-only case.
class LaterDefined : public Component {};

TEST_F(EngineTest, HandlesToDeclaredOnlyTypesReadNullAfterDestroy) {
  HoldsForwardRef holder;
  auto* c = create("o")->addComponent<LaterDefined>();
  holder.target = c;
  EXPECT_TRUE(holder.alive());
  engine().destroyImmediate(c);
  EXPECT_FALSE(holder.alive());
}

}  // namespace
}  // namespace engine
