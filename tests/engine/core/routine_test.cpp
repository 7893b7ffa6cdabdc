// Routines: every awaitable and every rule of starting, stopping and failing.

#include <string>
#include <vector>

#include "engine_fixture.h"

namespace engine {
namespace {

// Drives coroutine routines one frame at a time and checks which frame they resume in, what order
// their steps log in, and what ends them. A component starts a routine, whose first step runs
// inside startRoutine. After that, step(n) advances the engine so that waiting routines can go on.
// Progress shows up in a shared log, tick counters or recorded frame numbers, and endings in the
// handle's running() and the engine's waitingCount(). Tables of cases put many awaitables or
// endings through one body of checks.
class Host : public Component {};

class RoutineTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because create() needs the engine it sets up. Tests that call
    // TearDown and SetUp again get a new host here, so a host pointer saved before that must not
    // be used after it.
    EngineTest::SetUp();
    host = create("host")->addComponent<Host>();
  }
  Host* host = nullptr;
  std::vector<std::string> log;
};

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
  // The log comes in as a parameter because a coroutine keeps its parameters in its own frame,
  // while a lambda's captures stay in the closure object, which has to outlive the routine.
  auto r = [](std::vector<std::string>& log) -> Routine {
    log.push_back("a");
    co_await nextFrame();
    log.push_back("b");
  };
  RoutineHandle h = host->startRoutine(r(log));
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  EXPECT_TRUE(h.running());
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, AwaitablesResumeWhenTheirConditionHolds) {
  // 60 Hz frames; each routine records the frame it resumed in.
  struct Case {
    const char* name;
    // Makes the routine for one case. It writes the frame it resumed in to the first argument,
    // where 0 means it has not resumed yet.
    std::function<Routine(uint64_t&, Engine&)> make;
    // Counted from a start in frame 0. At 60 Hz, 0.51 s is 30.6 frames, so the wait ends in frame
    // 31. 0.26 real seconds is 15.6 frames, hence 16, while at half time scale a scaled wait would
    // need 32.
    uint64_t expectedFrame;
  };
  bool flag = false;
  // The vector keeps the closures alive for the whole test. The two predicate routines read flag
  // through their closure after suspending, so a temporary closure would leave them with a
  // dangling pointer.
  const std::vector<Case> cases = {
      {"next frame",
       [](uint64_t& at, Engine& e) -> Routine {
         co_await nextFrame();
         at = e.time().frameCount;
       },
       1},
      {"scaled seconds",
       [](uint64_t& at, Engine& e) -> Routine {
         co_await seconds(0.51f);
         at = e.time().frameCount;
       },
       31},
      {"zero seconds waits a frame",
       [](uint64_t& at, Engine& e) -> Routine {
         co_await seconds(0);
         at = e.time().frameCount;
       },
       1},
      {"real seconds ignore the time scale",
       [](uint64_t& at, Engine& e) -> Routine {
         e.time().timeScale = 0.5f;
         co_await realSeconds(0.26f);
         at = e.time().frameCount;
       },
       16},
      {"until a predicate",
       [&flag](uint64_t& at, Engine& e) -> Routine {
         co_await until([&] { return flag; });
         at = e.time().frameCount;
       },
       6},
      {"while a predicate",
       [&flag](uint64_t& at, Engine& e) -> Routine {
         co_await whileTrue([&] { return !flag; });
         at = e.time().frameCount;
       },
       6},
      {"fixed step",
       [](uint64_t& at, Engine& e) -> Routine {
         co_await fixedStep();
         at = e.time().frameCount;
       },
       2},  // the first 0.02 s step falls in frame 2 at 60 Hz
      {"end of frame",
       [](uint64_t& at, Engine& e) -> Routine {
         co_await endOfFrame();
         at = e.time().frameCount;
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a frame count of 0 and the default time scale, which the real-seconds case
    // changes. The first pass discards the fixture's own SetUp, and the last SetUp is paired with
    // the framework's final TearDown.
    TearDown();
    SetUp();
    flag = false;
    uint64_t at = 0;
    host->startRoutine(c.make(at, engine()));
    // 40 frames is more than the largest expected value, 31. A routine that never resumes leaves
    // at as 0 and fails the comparison instead of hanging the test.
    for (int i = 0; i < 40 && at == 0; ++i) {
      // The flag turns true after frame 5 has finished and before the next step, so frame 6 is the
      // first in which a predicate can see it.
      if (engine().time().frameCount == 5) flag = true;
      step(1);
    }
    EXPECT_EQ(at, c.expectedFrame);
  }
}

TEST_F(RoutineTest, UntilAlreadyTrueDoesNotSuspend) {
  int n = 0;
  auto r = [](int& n) -> Routine {
    co_await until([] { return true; });
    n = 1;
  };
  host->startRoutine(r(n));
  // No step() was called, so the line after the await can only have run inside startRoutine.
  EXPECT_EQ(n, 1);
}

Routine Child(std::vector<std::string>& log, int frames) {
  log.push_back("child start");
  // With frames at 0 the loop never awaits, and the child finishes inside its first step.
  // Otherwise it ends in the frame given by its count: started in frame 0 with 2, it ends in frame
  // 2.
  for (int i = 0; i < frames; ++i) co_await nextFrame();
  log.push_back("child end");
}

TEST_F(RoutineTest, NestedRoutineRunsFirstStepAtOnceAndParentResumesWhenItEnds) {
  auto parent = [](std::vector<std::string>& log) -> Routine {
    log.push_back("parent start");
    co_await Child(log, 2);
    log.push_back("parent after child");
    co_await Child(log, 0);  // finishes in its first step: no frame lost
    log.push_back("parent end");
  };
  RoutineHandle h = host->startRoutine(parent(log));
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start"}));
  // Frame 2 ends the first child, resumes the parent and runs the second child to its end, all in
  // the same frame. That is why two steps are enough for the last five entries.
  step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"parent start", "child start", "child end",
                                           "parent after child", "child start", "child end",
                                           "parent end"}));
  EXPECT_FALSE(h.running());
}

TEST_F(RoutineTest, StoppingStopsTheAwaitedChild) {
  auto parent = [](std::vector<std::string>& log) -> Routine {
    co_await Child(log, 100);
    log.push_back("parent resumed");
  };
  RoutineHandle h = host->startRoutine(parent(log));
  step(3);
  h.stop();
  // The child had 97 frames left, so 200 more would surely have logged "child end" if it had
  // outlived its parent.
  step(200);
  EXPECT_EQ(log, (std::vector<std::string>{"child start"}));
  EXPECT_FALSE(h.running());
  EXPECT_EQ(engine().routines().waitingCount(), 0u);
}

Routine Forever(int& ticks) {
  for (;;) {
    // Counts the first step too, so after n frames ticks is n + 1.
    ++ticks;
    co_await nextFrame();
  }
}

TEST_F(RoutineTest, RoutinesEndWithTheirHost) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Host*)> end;
  };
  // The endings go through stopAllRoutines, destruction of the component, deferred destruction of
  // its object, and deactivation of the object itself or of its parent. In the last case the
  // host's own active flag is never touched.
  const std::vector<Case> cases = {
      {"stopped by handle", [](Engine&, Host* h) { h->stopAllRoutines(); }},
      {"host destroyed", [](Engine& e, Host* h) { e.destroyImmediate(h); }},
      {"host object destroyed (deferred)", [](Engine& e, Host* h) { e.destroy(&h->object()); }},
      {"host object deactivated", [](Engine&, Host* h) { h->object().setActive(false); }},
      {"parent of the host deactivated",
       [](Engine& e, Host* h) {
         auto* root = e.createObject("root");
         h->object().setParent(root);
         root->setActive(false);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    int ticks = 0;
    RoutineHandle h = host->startRoutine(Forever(ticks));
    step(2);
    EXPECT_EQ(ticks, 3);
    c.end(engine(), host);
    step(1);  // a deferred destroy lands at the end of this frame
    // The baseline is read only after that extra frame because the routine may still tick once
    // before a deferred destroy takes effect. From here on the count must stand still.
    const int after = ticks;
    step(5);
    EXPECT_EQ(ticks, after);
    EXPECT_FALSE(h.running());
  }
}

class Counted : public Component {
 public:
  // Raised by the parent routine after its child returns, so reaching that line touches the host's
  // memory.
  int afterChild = 0;
};

// The child's first step ends the parent; the parent must not run on into its freed host.
TEST_F(RoutineTest, AParentEndedDuringItsChildsFirstStepDoesNotRunOn) {
  struct Case {
    const char* name;
    std::function<void(Engine&, Counted*, RoutineHandle&)> end;
  };
  const std::vector<Case> cases = {
      {"host destroyed", [](Engine& e, Counted* c, RoutineHandle&) { e.destroyImmediate(c); }},
      {"host object destroyed",
       [](Engine& e, Counted* c, RoutineHandle&) { e.destroyImmediate(&c->object()); }},
      {"host object deactivated",
       [](Engine&, Counted* c, RoutineHandle&) { c->object().setActive(false); }},
      {"parent stopped by handle", [](Engine&, Counted*, RoutineHandle& h) { h.stop(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* counted = create("counted")->addComponent<Counted>();
    // Declared before the lambdas, which capture it by reference. It stays empty until
    // startRoutine returns.
    RoutineHandle handle;
    bool ranOn = false;
    auto child = [&]() -> Routine {
      c.end(engine(), counted, handle);
      co_return;
    };
    auto parent = [&](Counted* self) -> Routine {
      // This wait puts the child into frame 1, when handle has already been assigned. Without it
      // the child would run inside startRoutine, and the case that stops by handle would call
      // stop() on an empty handle.
      co_await nextFrame();
      co_await child();
      ranOn = true;
      ++self->afterChild;  // a freed host under the sanitizer
    };
    handle = counted->startRoutine(parent(counted));
    step(3);
    EXPECT_FALSE(ranOn);
    EXPECT_FALSE(handle.running());
    EXPECT_EQ(engine().routines().waitingCount(), 0u);
  }
}

TEST_F(RoutineTest, DisablingTheComponentDoesNotStopItsRoutines) {
  int ticks = 0;
  host->startRoutine(Forever(ticks));
  host->setEnabled(false);
  step(3);
  // One tick from the start plus three frames. Disabling the component differs from deactivating
  // its object, which does end routines.
  EXPECT_EQ(ticks, 4);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  LogCapture capture;
  host->object().setActive(false);
  int ticks = 0;
  RoutineHandle h = host->startRoutine(Forever(ticks));
  EXPECT_FALSE(h.running());
  // Zero ticks shows that the refusal comes before the first step, not after it.
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "the object is inactive"));
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndTheParentResumes) {
  LogCapture capture;
  auto failing = [](std::vector<std::string>& log) -> Routine {
    log.push_back("failing");
    co_await nextFrame();
    throw std::runtime_error("broken step");
  };
  auto parent = [&failing](std::vector<std::string>& log) -> Routine {
    // The exception is not rethrown at this await. The parent carries on as if the child had ended
    // normally and is not told of the failure.
    co_await failing(log);
    log.push_back("parent resumed");
  };
  int ticks = 0;
  RoutineHandle other = host->startRoutine(Forever(ticks));
  RoutineHandle h = host->startRoutine(parent(log), "Parent");
  step(2);
  EXPECT_EQ(log, (std::vector<std::string>{"failing", "parent resumed"}));
  EXPECT_FALSE(h.running());
  EXPECT_TRUE(other.running());
  EXPECT_TRUE(capture.contains(LogLevel::Exception, "broken step"));
}

TEST_F(RoutineTest, AwaitingAHandleWaitsForThatRoutine) {
  auto waiter = [](RoutineHandle target, std::vector<std::string>& log) -> Routine {
    co_await target;
    log.push_back("target done");
  };
  auto* other = create("other")->addComponent<Host>();
  RoutineHandle target = other->startRoutine(Child(log, 3));
  host->startRoutine(waiter(target, log));
  step(2);
  // The target has 3 frames to wait, so after two only "child start" is logged. It ends in frame
  // 3, and the waiter on the other host follows within the remaining steps.
  EXPECT_EQ(log.size(), 1u);
  step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"child start", "child end", "target done"}));
}

TEST_F(RoutineTest, ARoutineCanStopItselfMidStep) {
  auto self = [](RoutineHandle* me, std::vector<std::string>& log) -> Routine {
    co_await nextFrame();
    // stop() does not unwind the running step. Code goes on to the next await, and the routine is
    // never resumed from there. The wait before it lets the caller store the handle that me points
    // to.
    me->stop();
    log.push_back("after stop");
    co_await nextFrame();
    log.push_back("never");
  };
  RoutineHandle h;
  h = host->startRoutine(self(&h, log));
  step(3);
  EXPECT_EQ(log, (std::vector<std::string>{"after stop"}));
}

TEST_F(RoutineTest, RoutinesStartedDuringThePassWaitForTheNextFrame) {
  auto inner = [](std::vector<std::string>& log) -> Routine {
    co_await nextFrame();
    log.push_back("inner");
  };
  auto outer = [&inner](Host* h, std::vector<std::string>& log) -> Routine {
    co_await nextFrame();
    // The inner routine runs up to its own await at once, while waiting routines are being
    // resumed. It must not be picked up in that same pass, or "inner" would be logged in frame 1.
    h->startRoutine(inner(log));
    log.push_back("outer");
  };
  host->startRoutine(outer(host, log));
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer"}));
  step(1);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

class StartsInUpdate : public Component {
 public:
  std::vector<uint64_t> frames;
  bool started = false;
  void update() override {
    // update() runs every frame, so the guard keeps it to a single routine.
    if (started) return;
    started = true;
    startRoutine(Body(this));
  }
  static Routine Body(StartsInUpdate* self) {
    auto& t = Engine::get().time();
    self->frames.push_back(t.frameCount);
    co_await nextFrame();
    self->frames.push_back(t.frameCount);
    co_await seconds(0);
    self->frames.push_back(t.frameCount);
  }
};

TEST_F(RoutineTest, ARoutineStartedInUpdateWaitsForTheNextFrame) {
  auto* c = create("o")->addComponent<StartsInUpdate>();
  // The fourth frame is one more than the body needs. The frames recorded are 1 from update, 2
  // after nextFrame and 3 after seconds(0), so neither wait may complete in the frame it began in.
  step(4);
  EXPECT_EQ(c->frames, (std::vector<uint64_t>{1, 2, 3}));
}

}  // namespace
}  // namespace engine
