// The order of component callbacks, one table of cases.

#include <functional>
#include <string>
#include <vector>

#include "engine_fixture.h"

namespace engine {
namespace {

// Shared trace for the order tests: a Probe appends "id:callback" here, and the case scripts add
// "--" markers between their own steps, so comparing one list checks the order of callbacks across
// objects as well as whether a callback ran inside the script or in the frame after it. It is a
// global because the probes are made and destroyed by the engine, so a test has to clear it before
// the part it wants to compare. The later tests count updates, starts and system phases in their
// own objects and check what the engine logs when a callback throws.
std::vector<std::string> g_log;

class Probe : public Component {
 public:
  // Disabling here happens before the component belongs to an object, so no "disable" line is
  // recorded; the "added disabled" case expects "create" alone at that point.
  explicit Probe(std::string id = "p", bool enabled = true) : id_(std::move(id)) {
    if (!enabled) setEnabled(false);
  }
  void onCreate() override { rec("create"); }
  void onEnable() override { rec("enable"); }
  void start() override { rec("start"); }
  void update() override { rec("update"); }
  void lateUpdate() override { rec("late"); }
  void onDisable() override { rec("disable"); }
  void onDestroy() override { rec("destroy"); }
  void onApplicationPause(bool p) override { rec(p ? "pause" : "resume"); }
  void onApplicationFocus(bool f) override { rec(f ? "focus" : "blur"); }
  void onApplicationQuit() override { rec("quit"); }

 private:
  void rec(const char* what) { g_log.push_back(id_ + ":" + what); }
  std::string id_;
};

struct LifecycleCase {
  const char* name;
  std::function<void(Engine&, testing::EngineTest&)> script;
  std::vector<std::string> expected;
};

// Makes the fixture's create and step public. The scripts in the table reach them through the test
// object they capture.
class LifecycleTest : public testing::EngineTest {
 public:
  using EngineTest::create;
  using EngineTest::step;
};

TEST_F(LifecycleTest, CallbackOrderTable) {
  using V = std::vector<std::string>;
  // A marker splits what a call did synchronously from what came later: lines before "--frame"
  // were logged inside the script, lines after it by the frame that the loop runs.
  auto mark = [](const char* m) { g_log.push_back(std::string("--") + m); };
  // Each script is followed by one step(1) in the loop below, so the expected list ends with that
  // frame's callbacks.
  const std::vector<LifecycleCase> cases = {
      {"added to an active object",
       [&](Engine&, auto&) {
         create("o")->addComponent<Probe>();
         mark("frame");
       },
       V{"p:create", "p:enable", "--frame", "p:start", "p:update", "p:late"}},
      {"added to an inactive object, then activated",
       [&](Engine&, auto&) {
         auto* o = create("o");
         // Inactive before the component is added, so even onCreate waits for the first
         // activation. Nothing may appear ahead of "--activate".
         o->setActive(false);
         o->addComponent<Probe>();
         mark("activate");
         o->setActive(true);
       },
       V{"--activate", "p:create", "p:enable", "p:start", "p:update", "p:late"}},
      {"added disabled: created but neither enabled nor started",
       [&](Engine& e, auto&) {
         auto* p = create("o")->addComponent<Probe>("p", false);
         // A whole frame passes while the component is disabled. It must leave no line, which
         // shows that start and update both wait for enabling.
         e.step(0.01f);
         mark("enable");
         p->setEnabled(true);
       },
       V{"p:create", "--enable", "p:enable", "p:start", "p:update", "p:late"}},
      {"disable and enable are synchronous",
       [&](Engine& e, auto&) {
         auto* p = create("o")->addComponent<Probe>();
         e.step(0.01f);
         // Drops the create, enable, start and first update lines. What remains shows that
         // enabling again does not repeat start.
         g_log.clear();
         p->setEnabled(false);
         p->setEnabled(true);
         mark("frame");
       },
       V{"p:disable", "p:enable", "--frame", "p:update", "p:late"}},
      {"deactivating the parent disables the children, parent first",
       [&](Engine& e, auto&) {
         auto* parent = create("parent");
         parent->addComponent<Probe>("a");
         create("child", parent)->addComponent<Probe>("b");
         e.step(0.01f);
         g_log.clear();
         // Both disables come before "--frame", so the whole subtree is told before setActive
         // returns.
         parent->setActive(false);
         mark("frame");
       },
       V{"a:disable", "b:disable", "--frame"}},
      {"deferred destroy runs at the end of the frame",
       [&](Engine& e, auto&) {
         auto* o = create("o");
         o->addComponent<Probe>();
         e.step(0.01f);
         g_log.clear();
         // The object still gets update and lateUpdate in the coming frame; disable and destroy
         // follow those.
         e.destroy(o);
         mark("frame");
       },
       V{"--frame", "p:update", "p:late", "p:disable", "p:destroy"}},
      {"destroying a never activated object calls nothing",
       [&](Engine& e, auto&) {
         auto* o = create("o");
         o->setActive(false);
         o->addComponent<Probe>();
         // onCreate never ran for this probe, so it gets neither onDisable nor onDestroy: the
         // callbacks stay paired.
         e.destroyImmediate(o);
         mark("frame");
       },
       V{"--frame"}},
      {"destroying one component leaves its siblings",
       [&](Engine& e, auto&) {
         auto* o = create("o");
         auto* a = o->addComponent<Probe>("a");
         o->addComponent<Probe>("b");
         e.step(0.01f);
         g_log.clear();
         // The component goes within the call, ahead of the marker, and b's next frame is
         // unaffected. Compare the deferred case above, where the same lines come after the
         // update.
         e.destroyImmediate(a);
         mark("frame");
       },
       V{"a:disable", "a:destroy", "--frame", "b:update", "b:late"}},
      {"application broadcasts reach active components only",
       [&](Engine& e, auto&) {
         create("o")->addComponent<Probe>("a");
         auto* off = create("off");
         off->addComponent<Probe>("b");
         // The "b:disable" this causes is wiped by the clear below, so any b line left in the
         // trace would come from a broadcast.
         off->setActive(false);
         e.step(0.01f);
         g_log.clear();
         e.broadcastPause(true);
         e.broadcastFocus(false);
         e.quit();
         mark("frame");
       },
       V{"a:pause", "a:blur", "a:quit", "--frame"}},  // the runner stops once quit is asked
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the engine by hand for each row, so that objects from one case, or a quit that was
    // asked for, do not reach the next. The clear comes after both calls, which discards whatever
    // leftover probes log during the teardown.
    TearDown();
    SetUp();
    g_log.clear();
    c.script(engine(), *this);
    step(1);
    EXPECT_EQ(g_log, c.expected);
  }
  // Leaves the global trace empty for the next test that uses it.
  g_log.clear();
}

// Counts fixed and ordinary updates apart, since the two run at different rates.
class Counter : public Component {
 public:
  int fixed = 0, updates = 0;
  void fixedUpdate() override { ++fixed; }
  void update() override { ++updates; }
};

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
  auto* c = create("o")->addComponent<Counter>();
  step(60);  // one second at 60 Hz
  EXPECT_EQ(c->updates, 60);
  // One second of game time holds about 50 fixed steps, that is 0.02 s each. The tolerance of 1
  // allows for rounding in the sum of 60 frame lengths.
  EXPECT_NEAR(c->fixed, 50, 1);
  // With a time scale of 0 the next 30 frames add no game time, so the fixed count stays where it
  // was while unscaled time goes on.
  engine().time().timeScale = 0;
  step(30);
  EXPECT_NEAR(c->fixed, 50, 1);
  EXPECT_FLOAT_EQ(engine().time().deltaTime, 0);
  EXPECT_GT(engine().time().unscaledDeltaTime, 0);
}

class SpawnsInUpdate : public Component {
 public:
  int spawned = 0;
  void update() override {
    // The post-increment stops the spawning after three objects, though the counter itself keeps
    // rising. The test below runs two frames and so makes two.
    if (spawned++ < 3) object().scene()->createObject("spawned")->addComponent<Counter>();
  }
};

TEST_F(LifecycleTest, ComponentsAddedDuringUpdateStartNextFrame) {
  create("spawner")->addComponent<SpawnsInUpdate>();
  step(1);
  // Taken after the first frame, so it holds the one Counter spawned there. The second frame
  // spawns another, which this list does not include.
  auto counters = engine().findAll<Counter>();
  ASSERT_EQ(counters.size(), 1u);
  // The object was made in the middle of the update pass and must not join it: 0 updates now, 1
  // after the next frame.
  EXPECT_EQ(counters[0]->updates, 0);
  step(1);
  EXPECT_EQ(counters[0]->updates, 1);
}

class Thrower : public Component {
 public:
  void update() override { throw std::runtime_error("boom"); }
  // This name appears in the logged line, which the test below matches in full.
  const char* typeName() const override { return "Thrower"; }
};

TEST_F(LifecycleTest, AnExceptionInUpdateIsLoggedAndTheFrameGoesOn) {
  LogCapture log;
  create("bad")->addComponent<Thrower>();
  auto* c = create("good")->addComponent<Counter>();
  step(2);
  // Two updates in two frames: the exception ended the callback of 'bad' and nothing else, in both
  // frames.
  EXPECT_EQ(c->updates, 2);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "update of Thrower on 'bad' threw: boom"));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Destroys another object from inside its own start, while the engine is still going through the
// components waiting to be started.
class DestroysOther : public Component {
 public:
  Ref<SceneObject> victim;
  bool started = false;
  void start() override {
    started = true;
    if (victim) Engine::get().destroyImmediate(victim.get());
  }
};

class StartCounter : public Component {
 public:
  int starts = 0;
  void start() override { ++starts; }
};

TEST_F(LifecycleTest, DestroyingAQueuedComponentDuringAnotherStartIsSafe) {
  // Created in the order killer, victim, survivor, so the destroyed component stands between the
  // one that removes it and one that must still be started.
  auto* killer = create("killer")->addComponent<DestroysOther>();
  auto* victimObject = create("victim");
  victimObject->addComponent<StartCounter>();
  killer->victim = victimObject;
  auto* survivor = create("survivor")->addComponent<StartCounter>();
  step(1);
  EXPECT_TRUE(killer->started);
  // The handle reads null because the immediate destroy took effect inside start. The survivor's
  // count of exactly 1 shows it was neither skipped nor started twice.
  EXPECT_FALSE(killer->victim);
  EXPECT_EQ(survivor->starts, 1);
}

}  // namespace
}  // namespace engine

// ---- failures and changes inside the frame -------------------------------------------------

namespace engine {
namespace {

// Throws from the one callback whose name it was given and passes quietly through the others. It
// writes nothing to g_log, so the expected lists hold only the probes' lines.
class ThrowsIn : public Component {
 public:
  explicit ThrowsIn(std::string when) : when_(std::move(when)) {}
  void onCreate() override { maybeThrow("onCreate"); }
  void onEnable() override { maybeThrow("onEnable"); }
  void onDisable() override { maybeThrow("onDisable"); }
  const char* typeName() const override { return "ThrowsIn"; }

 private:
  void maybeThrow(const char* now) {
    // The left side is a std::string, so this compares the text and not the pointers.
    if (when_ == now) throw std::runtime_error("boom");
  }
  std::string when_;
};

TEST_F(LifecycleTest, AThrowingLifecycleCallbackLeavesSiblingsAndChildrenRunning) {
  using V = std::vector<std::string>;
  struct Case {
    const char* callback;
    bool deactivate;  // after the activation, deactivate again
    V expected;       // the sibling's and the child's callbacks
  };
  const std::vector<Case> cases = {
      {"onCreate", false, V{"s:create", "s:enable", "c:create", "c:enable"}},
      {"onEnable", false, V{"s:create", "s:enable", "c:create", "c:enable"}},
      {"onDisable", true, V{"s:disable", "c:disable"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.callback);
    LogCapture log;
    g_log.clear();
    auto* parent = create("parent");
    // Holding the parent inactive delays all callbacks until everything is attached. The single
    // setActive(true) then meets the throwing component first, with the sibling and the child
    // still to come.
    parent->setActive(false);
    parent->addComponent<ThrowsIn>(c.callback);
    parent->addComponent<Probe>("s");
    create("child", parent)->addComponent<Probe>("c");
    EXPECT_NO_THROW(parent->setActive(true));
    if (c.deactivate) {
      // For onDisable the activation itself succeeds and logs its own lines; they are dropped so
      // that only the disables are compared.
      g_log.clear();
      EXPECT_NO_THROW(parent->setActive(false));
    }
    EXPECT_EQ(g_log, c.expected);
    EXPECT_TRUE(log.contains(LogLevel::Exception,
                             std::string(c.callback) + " of ThrowsIn on 'parent' threw: boom"));
    // The probes log their disable and destroy lines here; the clear at the top of the next round
    // removes them.
    engine().destroyImmediate(parent);
  }
  g_log.clear();
  // Added to an active object: the throwing onCreate is logged and the component still runs.
  LogCapture log;
  ThrowsIn* added = nullptr;
  EXPECT_NO_THROW(added = create("o")->addComponent<ThrowsIn>("onCreate"));
  EXPECT_TRUE(added->isActiveAndEnabled());
  // Exactly one entry: the failed onCreate is reported once, and enabling the component afterwards
  // adds no other.
  EXPECT_EQ(log.count(LogLevel::Exception), 1u);
}

// A system that records its phases and runs a hook in one of them.
class Recorder : public System {
 public:
  // Keeps a reference to the caller's vector, which must outlive the recorder. Recorders that
  // share one vector show how their phases interleave.
  Recorder(std::string name, int order, std::vector<std::string>& log)
      : name_(std::move(name)), order_(order), log_(log) {}
  int order() const override { return order_; }
  void pollEvents() override { run("poll"); }
  void afterUpdate() override { run("after"); }
  void endOfFrame() override { run("end"); }
  // Optional and set after construction. It gets the phase name, so a test can act in one phase
  // and ignore the rest.
  std::function<void(const std::string& phase)> hook;

 private:
  void run(const char* phase) {
    // Logged before the hook runs, so a system that removes itself in the hook still shows the
    // phase it was in.
    log_.push_back(name_ + ":" + phase);
    if (hook) hook(phase);
  }
  std::string name_;
  int order_;
  std::vector<std::string>& log_;
};

class ThrowingSystem : public System {
 public:
  // Ordered before the good system's 0, so in each phase it throws first and the good one must
  // still get its turn.
  int order() const override { return -1; }
  void pollEvents() override { throw std::runtime_error("no events"); }
  // Not a std::exception, so there is no message to report; this gives the "threw an unknown
  // exception" line checked below.
  void fixedStep(float) override { throw 7; }
  void afterUpdate() override { throw std::runtime_error("no tweens"); }
  void render() override { throw std::runtime_error("no screen"); }
  void endOfFrame() override { throw std::runtime_error("no scenes"); }
};

TEST_F(LifecycleTest, AThrowingSystemPhaseIsLoggedAndTheFrameRunsToItsEnd) {
  LogCapture log;
  std::vector<std::string> calls;
  ThrowingSystem bad;
  Recorder good("good", 0, calls);
  engine().addSystem(&bad);
  engine().addSystem(&good);
  auto* sleeper = create("sleeper");
  sleeper->setActive(false);
  sleeper->addComponent<ThrowsIn>("onCreate");
  // The scene loader wakes objects from a system phase; a throwing onCreate stays inside it.
  good.hook = [&](const std::string& phase) {
    // This runs inside the good system's endOfFrame. The failure has to be logged against the
    // component, as the last string below expects.
    if (phase == "end") sleeper->setActive(true);
  };
  EXPECT_NO_THROW(engine().step(0.05f));  // long enough for two fixed steps
  EXPECT_EQ(calls, (std::vector<std::string>{"good:poll", "good:after", "good:end"}));
  for (const char* line : {"pollEvents of system engine::(anonymous namespace)::ThrowingSystem "
                           "threw: no events",
                           "fixedStep of system", "threw an unknown exception",
                           "afterUpdate of system", "render of system", "endOfFrame of system",
                           "onCreate of ThrowsIn on 'sleeper' threw: boom"})
    EXPECT_TRUE(log.contains(LogLevel::Exception, line)) << line;
  // The engine was given plain pointers to these locals, so they are taken out before the locals
  // go out of scope.
  engine().removeSystem(&bad);
  engine().removeSystem(&good);
}

// An added system is first called in the next phase, in its place by order. A removed one is not
// called again, not even in the phase that is still running.
TEST_F(LifecycleTest, SystemsAddedOrRemovedDuringAPhaseChangeBetweenPhases) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    // Given the systems a (order 0) and b (order 1) and a spare n (order -1).
    std::function<void(Engine&, Recorder& a, Recorder& b, Recorder& n)> arrange;
    V expected;  // one frame
  };
  const std::vector<Case> cases = {
      {"a adds a system ordered before itself",
       [](Engine& e, Recorder& a, Recorder&, Recorder& n) {
         a.hook = [&e, &n](const std::string& p) {
           // Order -1 would put n ahead of a, but polling has already begun, so there is no
           // "n:poll"; from the next phase on n comes first.
           if (p == "poll") e.addSystem(&n);
         };
       },
       V{"a:poll", "b:poll", "n:after", "a:after", "b:after", "n:end", "a:end", "b:end"}},
      {"a removes itself",
       [](Engine& e, Recorder& a, Recorder&, Recorder&) {
         a.hook = [&e, &a](const std::string& p) {
           // Removing the entry being called must not make the walk skip the one after it:
           // "b:poll" is still expected.
           if (p == "poll") e.removeSystem(&a);
         };
       },
       V{"a:poll", "b:poll", "b:after", "b:end"}},
      {"a removes the next one",
       [](Engine& e, Recorder& a, Recorder& b, Recorder&) {
         a.hook = [&e, &b](const std::string& p) {
           // b has order 1 and has not polled yet, so it loses even this phase.
           if (p == "poll") e.removeSystem(&b);
         };
       },
       V{"a:poll", "a:after", "a:end"}},
      {"a adds a system and removes it again in the same phase",
       [](Engine& e, Recorder& a, Recorder&, Recorder& n) {
         a.hook = [&e, &n](const std::string& p) {
           // The addition is still pending when it is taken back, so n is never called.
           if (p == "poll") e.addSystem(&n), e.removeSystem(&n);
         };
       },
       V{"a:poll", "b:poll", "a:after", "b:after", "a:end", "b:end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared before the recorders, which refer to it and are destroyed first.
    V calls;
    Recorder a("a", 0, calls), b("b", 1, calls), n("n", -1, calls);
    // Added in reverse, so that a running before b proves that order() decides and not the order
    // of adding.
    engine().addSystem(&b);
    engine().addSystem(&a);
    c.arrange(engine(), a, b, n);
    engine().step(0.01f);
    EXPECT_EQ(calls, c.expected);
    // All three are removed whatever the case did; removeSystem is also called for systems already
    // removed or never added.
    for (System* s : {static_cast<System*>(&a), static_cast<System*>(&b), static_cast<System*>(&n)})
      engine().removeSystem(s);
  }
}

}  // namespace
}  // namespace engine
