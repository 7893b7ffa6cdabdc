// The pause manager (manual lock, application pauses, adverts, the forced time scale, the
// sound pause, the event), the key listener and the application-event agent.

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/platform/preferences.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/startup.h"
#include "views_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;

// Checks how manual pauses, application pauses and adverts combine into one paused state, and how
// that state reaches the time scale, the sound and the listeners. The fixture subscribes to the
// application's pause events and records each change the pause manager announces, so tests can
// compare the whole sequence. The key listener and the application-event agent have fixtures of
// their own further down. They are driven by simulated key presses and by events broadcast through
// the engine.
class PauseManagerTest : public ViewsTest {
 public:
  // Public because the table's functions reach it through a PauseManagerTest reference, and a test
  // class derived from this one may not use a protected member that way.
  void AppPause(bool paused) { engine().broadcastPause(paused); }

 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    PauseManager::StaticAwake();  // follows the application's pause events
    // Registered before any listener a test adds, so this record is the first to hear a change.
    PauseManager::OnPause([this](bool p) { events.push_back(p); });
  }
  std::vector<bool> events;
};

TEST_F(PauseManagerTest, PauseTable) {
  struct Case {
    const char* name;
    std::function<void(PauseManagerTest&)> run;
    bool paused;
    std::vector<bool> events;
  };
  // Each case holds an action, the state it must end in and the exact events heard on the way.
  const std::vector<Case> cases = {
      {"an application pause and resume",
       [](auto& t) { t.AppPause(true), t.AppPause(false); },
       false,
       {true, false}},
      {"a manual pause survives an application resume",
       [](auto& t) { PauseManager::SetPause(true), t.AppPause(false); },
       true,
       {true}},
      {"unpausing by hand allows application pauses again",
       [](auto& t) {
         // Locking and unlocking by hand must leave no trace: the application pause that follows
         // works again and gives the third event.
         PauseManager::SetPause(true), PauseManager::SetPause(false), t.AppPause(true);
       },
       true,
       {true, false, true}},
      {"an application pause during a full-screen advert changes nothing",
       [](auto& t) { AdsInterop::isFullscreenAdVisible(true), t.AppPause(true); },
       false,
       {}},
      {"the event comes only on a change",
       [](auto&) {
         // The second SetPause(true) is silent and the toggle then unpauses, so three calls give
         // two events.
         PauseManager::SetPause(true), PauseManager::SetPause(true), PauseManager::TogglePause();
       },
       false,
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case may end paused or with an advert showing. Both are undone before the events are
    // cleared, since the unpausing itself announces a change that would otherwise count for the
    // next case.
    PauseManager::SetPause(false);
    AdsInterop::isFullscreenAdVisible(false);
    events.clear();
    c.run(*this);
    EXPECT_EQ(PauseManager::IsPaused(), c.paused);
    EXPECT_EQ(events, c.events);
    // Time and sound must both agree with the paused state, also when the case never paused at
    // all.
    EXPECT_EQ(engine().time().timeScale, c.paused ? 0.0f : 1.0f);
    EXPECT_EQ(engine::AudioListener::paused(), c.paused);
  }
}

TEST_F(PauseManagerTest, AListenerThatUnpausesLeavesEveryoneKnowingTheLastState) {
  // Unpauses from inside the notification, while listeners registered after it have not yet heard
  // of the pause.
  PauseManager::OnPause([](bool p) {
    if (p) PauseManager::SetPause(false);
  });
  std::vector<bool> later;
  // By its turn the pause is already over, so it gets one call, with false, while the fixture's
  // record holds true and then false.
  PauseManager::OnPause([&](bool p) { later.push_back(p); });
  PauseManager::SetPause(true);
  EXPECT_FALSE(PauseManager::IsPaused());
  EXPECT_EQ(events, (std::vector<bool>{true, false}));  // heard the pause before the unpause
  EXPECT_EQ(later, (std::vector<bool>{false}));         // never told the stale pause
  EXPECT_EQ(engine().time().timeScale, 1.0f);
}

TEST_F(PauseManagerTest, ManualPauseLogsTheLock) {
  // The lock lines belong to the SceneLoader debug category and are expected only with it switched
  // on.
  QuarnDebugExtensions::SetEnabled(QuarnDebug::SceneLoader, true);
  engine::LogCapture log;
  PauseManager::SetPause(true);
  PauseManager::SetPause(true);  // already locked: no second line
  PauseManager::SetPause(false);
  EXPECT_EQ(log.messages(LogLevel::Info),
            (std::vector<std::string>{"Quarn SceneLoader ► App pause locked",
                                      "Quarn SceneLoader ► App pause unlocked"}));
}

TEST_F(PauseManagerTest, TimeScaleIsForcedBackToZeroWhilePaused) {
  PauseManager::SetPause(true);
  step();
  engine().time().timeScale = 1;  // some other code lets time run
  // The scale is put right on a physics step, not at once, so the test waits until the fixed time
  // has moved on from this value.
  const double fixedTime = engine().time().fixedTime;
  ASSERT_TRUE(runner().runUntil([&] { return engine().time().fixedTime > fixedTime; },
                                5));  // one physics step
  EXPECT_EQ(engine().time().timeScale, 0.0f);
  PauseManager::SetPause(false);
  // Half speed and not 1, so that a manager which kept resetting the scale to either 0 or 1 would
  // be noticed.
  engine().time().timeScale = 0.5f;
  step(3);
  EXPECT_EQ(engine().time().timeScale, 0.5f);  // not forced once the pause is over
}

TEST_F(PauseManagerTest, StartupRoutineIsRegisteredAfterTheFirstScene) {
  PauseManager::RegisterStartupRoutine();
  const auto names = StartupRoutines::Names(StartupPhase::AfterFirstScene);
  // Looks only for the routine's name in the phase's list; the routine is not run here.
  EXPECT_NE(std::find(names.begin(), names.end(), PauseManager::kRoutineName), names.end());
}

// ---- key listener -------------------------------------------------------------------------

class KeyListenerTest : public ViewsTest {};

TEST_F(KeyListenerTest, RunsWhileSomeoneListens) {
  std::vector<engine::Key> a, b;
  // The owner and number give the action an identity, by which it can be removed later. Two plain
  // lambdas could not be compared.
  auto listenA = KeyListener::KeyAction::keyed(this, 1, [&](engine::Key k) { a.push_back(k); });
  auto listenB = KeyListener::KeyAction::keyed(this, 2, [&](engine::Key k) { b.push_back(k); });
  KeyListener::OnKeyPressed(listenA);
  KeyListener* agent = KeyListener::Instance();
  ASSERT_NE(agent, nullptr);
  EXPECT_TRUE(agent->enabled());
  // Adds a key to watch and a listener in one call. Escape was not added here, yet the first
  // listener hears it, so it is watched without being asked for.
  KeyListener::AddKey(engine::Key::Space, listenB);
  Press(engine::Key::Escape);
  Press(engine::Key::Space);
  // Every listener hears every watched key.
  EXPECT_EQ(a, (std::vector<engine::Key>{engine::Key::Escape, engine::Key::Space}));
  EXPECT_EQ(b, a);
  Press(engine::Key::A);  // not watched
  EXPECT_EQ(a.size(), 2u);
  // The agent stays enabled while one listener is left and is disabled with the last one, so it
  // does no work for nobody.
  KeyListener::RemoveOnKeyPressed(listenA);
  EXPECT_TRUE(agent->enabled());
  KeyListener::RemoveOnKeyPressed(listenB);
  EXPECT_FALSE(agent->enabled());
  // Now there is a listener again but the watched keys go one by one; the agent needs both a
  // listener and a key to run.
  KeyListener::OnKeyPressed(listenA);
  KeyListener::RemoveKey(engine::Key::Escape);
  KeyListener::RemoveKey(engine::Key::Space);
  EXPECT_FALSE(agent->enabled());  // no key left to watch
}

TEST_F(KeyListenerTest, SilentDuringATransition) {
  int heard = 0;
  KeyListener::OnKeyPressed([&](engine::Key) { ++heard; });
  // Takes 0.2 s with empty callbacks, so a transition is under way without any scene being
  // changed.
  ASSERT_NE(SceneLoaderBase::SimulateTransition(SceneLoaderBase::Callback(),
                                                SceneLoaderBase::Callback(), 0.2f),
            nullptr);
  ASSERT_TRUE(SceneLoaderBase::IsLoadingLevel());
  Press(engine::Key::Escape);
  EXPECT_EQ(heard, 0);
  ASSERT_TRUE(runner().runUntil([] { return !SceneLoaderBase::IsLoadingLevel(); }, 600));
  // One call in total: the press made during the transition was dropped, not kept for later.
  Press(engine::Key::Escape);
  EXPECT_EQ(heard, 1);
}

// ---- application events -------------------------------------------------------------------

class ApplicationEventAgentTest : public ViewsTest {};

TEST_F(ApplicationEventAgentTest, ForwardsPauseFocusAndQuitAndKeepsLateWrites) {
  std::vector<std::string> heard;
  ApplicationEventAgent::OnPause([&](bool p) { heard.push_back(p ? "pause" : "resume"); });
  ApplicationEventAgent::OnFocus([&](bool f) { heard.push_back(f ? "focus" : "blur"); });
  // Writes a preference while the application is quitting, which is the latest moment a listener
  // can do so.
  ApplicationEventAgent::OnQuit([&] {
    heard.push_back("quit");
    engine::Preferences::shared().setString("LastWords", "bye");  // written at quit
  });
  engine().broadcastPause(true);
  engine().broadcastFocus(false);
  engine().quit();
  EXPECT_EQ(heard, (std::vector<std::string>{"pause", "blur", "quit"}));
  // Drops the instance in memory, so the value below can come only from the file. It is there only
  // if the preferences were saved after the quit listeners had run.
  engine::Preferences::closeShared();  // read back from the file
  EXPECT_EQ(engine::Preferences::shared().getString("LastWords", ""), "bye");
}

}  // namespace
}  // namespace Quarn::testing
