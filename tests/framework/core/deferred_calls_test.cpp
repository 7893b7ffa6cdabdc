/*
 * Checks work that is put off until later: the next-frame queue, single-instance agents, and
 * routines with the delayed calls built on them. Nothing runs by itself; step() and stepSeconds()
 * advance the frames, so each test decides when queued work is due. NextFrameCall takes actions
 * from any thread and runs them on the main one, and delayed calls too short for a frame are
 * passed to it. Routines are either bound to the active scene and end with it, or are started to
 * survive a scene change.
 */
#include <atomic>
#include <thread>

#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::QuarnTest;

// ---- next-frame queue -------------------------------------------------------------------

TEST_F(QuarnTest, QueuedActionsRunNextFrameAndAddsDuringTheRunWaitAFrame) {
  // The first frame runs the two actions queued beforehand. The one added by "a" waits for the
  // second frame even though the queue is being worked through when it arrives, so an action that
  // keeps re-adding itself cannot hold up a frame.
  std::vector<std::string> ran;
  NextFrameCall::Add([&] {
    ran.push_back("a");
    NextFrameCall::Add([&] { ran.push_back("from a"); });
  });
  NextFrameCall::Add([&] { ran.push_back("b"); });
  EXPECT_TRUE(ran.empty());
  step();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  step();
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "from a"}));
  // Further frames add nothing, since an action leaves the queue when it is run.
  step(3);
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(QuarnTest, AThrowingActionDoesNotStopTheOthers) {
  engine::LogCapture log;
  int after = 0;
  // Queued first, so the counter below proves that the run went on past the exception. The log
  // entry carries the queue's name, the exception's type and its text.
  NextFrameCall::Add([] { throw std::logic_error("bad action"); });
  NextFrameCall::Add([&] { ++after; });
  step();
  EXPECT_EQ(after, 1);
  EXPECT_EQ(log.messages(LogLevel::Exception),
            (std::vector<std::string>{"NextFrameCall logic_error - bad action"}));
}

TEST_F(QuarnTest, OneTimeCallsAndEmptyActions) {
  int a = 0, b = 0;
  struct Target {
    int* counter;
    void hit() { ++*counter; }
  } target{&a};
  // Makes a fresh callback on each call. Two of them still count as equal, because bind identifies
  // a callback by its object and method, and this is what AddOneTimeCall and Contains compare.
  auto bound = [&] { return NextFrameCall::Callback::bind(&target, &Target::hit); };
  NextFrameCall::AddOneTimeCall(bound());
  NextFrameCall::AddOneTimeCall(bound());
  EXPECT_TRUE(NextFrameCall::Contains(bound()));
  NextFrameCall::Callback plain = [&] { ++b; };
  // Add does not look for duplicates, so the same callback is queued and run twice.
  NextFrameCall::Add(plain);
  NextFrameCall::Add(plain);

  engine::LogCapture log;
  // An empty action is reported and not queued. The count stays at 3: one bound call and two plain
  // ones.
  NextFrameCall::Add(nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "NextFrameCall Please remove call to empty Action"));
  EXPECT_EQ(NextFrameCall::QueuedCount(), 3u);
  step();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_FALSE(NextFrameCall::Contains(bound()));
}

TEST_F(QuarnTest, SavePrefsCoalescesIntoOneSaveAtTheNextFrame) {
  // Changes the value in memory and marks the preferences unsaved; the file is written when the
  // queued save runs.
  Host::prefs().setInt("vibroEnabled", 0);
  for (int i = 0; i < 5; ++i) NextFrameCall::SavePrefs();
  EXPECT_EQ(NextFrameCall::QueuedCount(), 1u);
  EXPECT_TRUE(Host::prefs().unsaved());
  step();
  EXPECT_FALSE(Host::prefs().unsaved());
  EXPECT_TRUE(std::filesystem::exists(Host::prefs().path()));
}

TEST_F(QuarnTest, ManyThreadsAddActionsEachRunsOnceOnTheMainThread) {
  constexpr int kThreads = 8, kPerThread = 2500;
  const std::thread::id mainThread = std::this_thread::get_id();
  // One counter for each of the 8 * 2500 = 20000 actions, so a lost action shows as 0 and a
  // repeated one as 2. A single total could let the two cancel out.
  std::vector<std::atomic<int>> runs(kThreads * kPerThread);
  std::atomic<int> offMain{0};
  // Holds the workers back until all of them exist and the check for a missing agent is done.
  // Without it an early add could be queued before that check.
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t)
    workers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        // Gives each thread its own block of slots: thread 3 with i = 10 uses slot 7510.
        const int slot = t * kPerThread + i;
        // The slot and the thread id are captured by value because the action runs later, when the
        // worker's locals may be gone.
        NextFrameCall::Add([&, slot, mainThread] {
          if (std::this_thread::get_id() != mainThread) ++offMain;
          ++runs[size_t(slot)];
        });
      }
    });
  // No agent exists yet: the workers' adds alone must get the queue pumped.
  EXPECT_EQ(NextFrameCall::Instance(), nullptr);
  go = true;
  // Frames keep running while the workers add.
  int frames = 0;
  auto allDone = [&] {
    for (auto& r : runs)
      if (r.load() == 0) return false;
    return true;
  };
  // The frame limit makes a lost action end in a failed count below and not in an endless loop.
  while (frames < 100000 && !allDone()) {
    step();
    ++frames;
  }
  for (auto& w : workers) w.join();
  // Two more frames after the last worker has finished, so that an action queued twice would get
  // the chance to run again and be counted.
  step(2);
  int total = 0;
  for (auto& r : runs) {
    EXPECT_EQ(r.load(), 1);
    total += r.load();
  }
  EXPECT_EQ(total, kThreads * kPerThread);
  EXPECT_EQ(offMain.load(), 0);
  ASSERT_NE(NextFrameCall::Instance(), nullptr);
  EXPECT_TRUE(NextFrameCall::Instance()->object().scene()->persistent());
}

// A plain TEST, because the fixture brings an engine and this case needs there to be none. The
// queue must accept actions from any thread before an engine exists and hold them until the first
// frame.
TEST(NextFrameCallBeforeAnEngine, ActionsQueuedBeforeTheEngineRunInItsFirstFrame) {
  ResetFrameworkCore();
  ASSERT_EQ(engine::Engine::current(), nullptr);
  int ran = 0;
  // Joined at once, so the order of the two adds is fixed. Both actions run inside eng.step on
  // this thread, which is why a plain int is enough.
  std::thread([&] { NextFrameCall::Add([&] { ++ran; }); }).join();
  NextFrameCall::Add([&] { ++ran; });
  {
    // The inner scope destroys the engine before the final reset, leaving no engine or queued work
    // for the next test.
    engine::Engine eng;
    eng.step(1.0f / 60.0f);
    EXPECT_EQ(ran, 2);
  }
  ResetFrameworkCore();
}

TEST_F(QuarnTest, AQueueWhoseAgentIsSwitchedOffStillRuns) {
  int ran = 0;
  NextFrameCall::Add([&] { ++ran; });
  step();
  ASSERT_NE(NextFrameCall::Instance(), nullptr);
  NextFrameCall::Instance()->setEnabled(false);
  NextFrameCall::Add([&] { ++ran; });
  // The outer action runs in the next frame and adds the inner one, which waits one more: the
  // counter is 2 after that frame and 3 after the following one.
  NextFrameCall::Add([&] { NextFrameCall::Add([&] { ++ran; }); });
  step();
  EXPECT_EQ(ran, 2);
  step();
  EXPECT_EQ(ran, 3);
}

// The scene that was active when the action was queued is unloaded before the next frame, so the
// queue cannot depend on it.
TEST_F(QuarnTest, QueuedActionsSurviveASceneChange) {
  int ran = 0;
  NextFrameCall::Add([&] { ++ran; });
  engine::Scene& old = engine().activeScene();
  engine().setActiveScene(engine().createScene("Next"));
  engine().unloadScene(old);
  step();
  EXPECT_EQ(ran, 1);
}

// ---- agents -----------------------------------------------------------------------------

struct ProbeService : AgentObject<ProbeService> {
  // Counts how often an instance really came to life. It is shared by all tests in the process, so
  // a test that reads it sets it to 0 first.
  static inline int awakes = 0;
  void Awake() override { ++awakes; }
  static ProbeService* Ensure() { return CheckAgent(); }
  static bool FromTemplate(std::string_view path) { return CheckAgent(path); }
};

TEST_F(QuarnTest, AgentObjectKeepsASingleInstance) {
  ProbeService::awakes = 0;
  ProbeService* first = ProbeService::Ensure();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(ProbeService::Ensure(), first);
  EXPECT_EQ(&first->object(), ServiceContainer::containerObject());

  // A second one, even on another object, removes only itself.
  engine::SceneObject* other = create("Other");
  other->addComponent<ProbeService>();
  // One frame lets the removal of the surplus component finish. Its object stays, and the count of
  // 1 shows that its Awake never ran.
  step();
  EXPECT_EQ(other->getComponent<ProbeService>(), nullptr);
  EXPECT_FALSE(other->destroying());
  EXPECT_EQ(ProbeService::Instance(), first);
  EXPECT_EQ(ProbeService::awakes, 1);

  // Destroying the agent clears Instance(), so the next Ensure makes a new one and does not return
  // a dead pointer.
  engine().destroyImmediate(first);
  EXPECT_EQ(ProbeService::Instance(), nullptr);
  EXPECT_NE(ProbeService::Ensure(), nullptr);
}

TEST_F(QuarnTest, AgentFromAMissingTemplateWarnsAndTheContainerCannotBeDestroyed) {
  engine::LogCapture log;
  // Nothing can supply the template yet, so no agent is made; the warnings name both the service
  // and the path.
  EXPECT_FALSE(ProbeService::FromTemplate("Services/Probe"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "ProbeService"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Services/Probe"));
  // The function receives the path and the parent to create under, and returns null for a path it
  // does not know. The agent it makes is found under the container object.
  ServiceContainer::SetTemplateInstantiator(
      [](std::string_view path, engine::SceneObject& parent) -> engine::SceneObject* {
        if (path != "Services/Probe") return nullptr;
        engine::SceneObject* o = engine::Engine::get().createObject("Probe", &parent);
        o->addComponent<ProbeService>();
        return o;
      });
  EXPECT_TRUE(ProbeService::FromTemplate("Services/Probe"));
  ASSERT_NE(ProbeService::Instance(), nullptr);
  EXPECT_EQ(ProbeService::Instance()->object().parent(), ServiceContainer::containerObject());
  EXPECT_TRUE(ProbeService::FromTemplate("Services/Elsewhere"));  // one exists already

  engine::SceneObject* container = ServiceContainer::containerObject();
  // The request is refused with an error and the container lives on, together with the agents it
  // carries.
  AgentObjectBase::Destroy(container);
  step();
  EXPECT_TRUE(log.contains(LogLevel::Error, "It is impossible to destroy a service container!"));
  EXPECT_EQ(ServiceContainer::containerObject(), container);
  EXPECT_FALSE(container->destroying());

  engine::SceneObject* doomed = create("Doomed");
  // Removal is delayed by 0.5 s: the object is still found after 0.3 s and gone after 0.6 s.
  AgentObjectBase::Destroy(doomed, 0.5f);
  stepSeconds(0.3);
  EXPECT_NE(engine().find("Doomed"), nullptr);
  stepSeconds(0.3);
  EXPECT_EQ(engine().find("Doomed"), nullptr);
}

// ---- routines and delayed calls ---------------------------------------------------------

void changeScene(engine::Engine& eng) {
  // The old scene is kept by reference before the switch, since activeScene() gives the new one
  // afterwards. It is unloaded last, so there is an active scene throughout.
  engine::Scene& old = eng.activeScene();
  eng.setActiveScene(eng.createScene("Next"));
  eng.unloadScene(old);
}

// Covers both clocks in both lifetimes; passing true as the third argument makes a call outlive
// its scene. The second of waiting is well past the 0.5 s delay, so a count of 0 means the call
// was dropped and not just late.
TEST_F(QuarnTest, SceneBoundCallsDieWithTheSceneAndUndestroyableOnesSurvive) {
  int bound = 0, kept = 0, boundScaled = 0, keptScaled = 0;
  DelayedCallHandler::DelayedCall([&] { ++bound; }, 0.5f);
  DelayedCallHandler::DelayedCall([&] { ++kept; }, 0.5f, true);
  DelayedCallHandler::DelayedCallScaled([&] { ++boundScaled; }, 0.5f, false);
  DelayedCallHandler::DelayedCallScaled([&] { ++keptScaled; }, 0.5f, true);
  ASSERT_NE(RoutineHandler::routinesOnScene(), nullptr);
  step();
  changeScene(engine());
  stepSeconds(1.0);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(boundScaled, 0);
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(keptScaled, 1);

  // The next scene-bound call gets a new runner in the new scene.
  int later = 0;
  // The earlier runner went away with its scene, so this call has to create another in the scene
  // that is active now.
  DelayedCallHandler::DelayedCall([&] { ++later; }, 0.1f);
  EXPECT_EQ(RoutineHandler::routinesOnScene()->object().scene()->name(), "Next");
  stepSeconds(0.2);
  EXPECT_EQ(later, 1);
}

TEST_F(QuarnTest, ScaledCallsWaitAtTimeScaleZeroRealOnesDoNot) {
  engine().time().timeScale = 0;
  int scaled = 0, real = 0;
  DelayedCallHandler::DelayedCallScaled([&] { ++scaled; }, 0.25f, true);
  DelayedCallHandler::DelayedCall([&] { ++real; }, 0.25f, true);
  stepSeconds(0.2);
  EXPECT_EQ(real, 0);
  stepSeconds(0.1);
  EXPECT_EQ(real, 1);
  // Two real seconds add nothing to a scaled delay while the time scale is 0. Once it is 1 again,
  // the full 0.25 s still has to pass.
  stepSeconds(2.0);
  EXPECT_EQ(scaled, 0);
  engine().time().timeScale = 1;
  stepSeconds(0.3);
  EXPECT_EQ(scaled, 1);
  EXPECT_EQ(real, 1);
}

TEST_F(QuarnTest, InvokeArgumentsShortDelaysAndRepeats) {
  EXPECT_THROW(DelayedCallHandler::Invoke(nullptr, nullptr, 1.0f), ArgumentNullException);
  // Caught by hand because the parameter name and text are checked too. ADD_FAILURE covers the
  // case where nothing is thrown, which the catch alone would miss.
  try {
    DelayedCallHandler::InvokeRepeating(
        nullptr, [] {}, 0.0f);
    ADD_FAILURE() << "a zero rate must be refused";
  } catch (const ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "repeat_rate");
    EXPECT_NE(std::string(e.what()).find("cannot be zero"), std::string::npos);
  }
  EXPECT_THROW(DelayedCallHandler::InvokeRepeating(
                   nullptr, [] {}, -1.0f),
               ArgumentException);
  try {
    DelayedCallHandler::InvokeRepeating(nullptr, nullptr, 1.0f);
    ADD_FAILURE();
  } catch (const ArgumentNullException& e) {
    EXPECT_EQ(e.ParamName(), "callback");
  }

  step();  // a frame has a length now
  int soon = 0;
  // A delay of 0 is handed to NextFrameCall and starts no routine. The handle is therefore not
  // valid and cannot be used to stop the call.
  const engine::RoutineHandle none = DelayedCallHandler::Invoke(
      nullptr, [&] { ++soon; }, 0.0f);
  EXPECT_FALSE(none.valid());
  EXPECT_EQ(NextFrameCall::QueuedCount(), 1u);
  step();
  EXPECT_EQ(soon, 1);

  int ticks = 0;
  // The first call comes after one full period, not at once. In 1.1 s the calls fall due at 0.25,
  // 0.5, 0.75 and 1.0, which makes 4.
  const engine::RoutineHandle repeat = DelayedCallHandler::InvokeRepeating(
      nullptr, [&] { ++ticks; }, 0.25f, false, true);
  stepSeconds(0.2);
  EXPECT_EQ(ticks, 0);
  stepSeconds(0.9);  // 1.1 s in all
  EXPECT_EQ(ticks, 4);
  DelayedCallHandler::StopDelayedCall(repeat);
  stepSeconds(1.0);
  EXPECT_EQ(ticks, 4);
}

TEST_F(QuarnTest, WaitCallbackThatThrowsIsLoggedAndRepeatsGoOn) {
  engine::LogCapture log;
  int calls = 0;
  // The last argument asks for repeats. The callback throws on each of the three frames, and the
  // count of 3 shows that an exception does not end the repetition.
  RoutineHandler::Start(
      Instructions::NextFrame(),
      [&] {
        ++calls;
        throw std::runtime_error("tick failed");
      },
      false, true);
  step(3);
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "RoutineHandler runtime_error - tick failed"));
}

// An instruction that offers nothing to wait for still takes one frame. Without that wait the
// callback would run inside Start, and a repeating start would never hand the frame back.
TEST_F(QuarnTest, AnEmptyInstructionWaitsOneFrame) {
  struct Case {
    const char* name;
    Instruction instruction;
  };
  const std::vector<Case> cases = {
      {"no instruction", Instruction()},
      {"an instruction that makes no routine", [] { return engine::Routine(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int calls = 0;
    RoutineHandler::Start(
        c.instruction, [&] { ++calls; }, false, false);
    EXPECT_EQ(calls, 0) << "called inside Start";
    step();
    EXPECT_EQ(calls, 1);
    int repeats = 0;
    const engine::RoutineHandle h = RoutineHandler::Start(
        c.instruction, [&] { ++repeats; }, false, true);
    step(3);
    EXPECT_EQ(repeats, 3) << "once a frame";
    // The repeating callback refers to this row's local counter, so it must be stopped before the
    // row ends; otherwise the next row's frames would write to a variable that is gone.
    RoutineHandler::Stop(h);
  }
}

TEST_F(QuarnTest, OnCompleteFollowsAnotherRoutineAndStopAllOnScene) {
  int done = 0;
  // The lambda captures nothing and takes the time by value, so the routine keeps its own copy
  // after this call returns.
  auto wait = [](float s) -> engine::Routine { co_await engine::seconds(s); };
  const engine::RoutineHandle target = RoutineHandler::Start(wait(0.3f));
  // The target takes 0.3 s, so the follow-up has not run at 0.2 s and has run once at 0.4 s.
  RoutineExtensions::OnComplete(target, [&] { ++done; });
  stepSeconds(0.2);
  EXPECT_EQ(done, 0);
  stepSeconds(0.2);
  EXPECT_EQ(done, 1);

  int sceneCalls = 0;
  // Bound to the scene by default, so StopAllOnScene cancels it before its 0.1 s are up.
  DelayedCallHandler::DelayedCall([&] { ++sceneCalls; }, 0.1f);
  RoutineHandler::StopAllOnScene();
  stepSeconds(0.3);
  EXPECT_EQ(sceneCalls, 0);
}

}  // namespace
}  // namespace Quarn
