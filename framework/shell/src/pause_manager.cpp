/*
 * Keeps one pause state and applies it to the time scale, the audio and the listeners of
 * pauseEvent. SetPause and the application's own pause events both end in ApplyPauseState, which
 * ignores a state already set. A pause through SetPause also clears allowAppPause, so application
 * events change nothing until SetPause(false).
 */
#include "quarn/shell/pause_manager.h"

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/startup.h"
#include "quarn/shell/application_event_agent.h"

namespace Quarn {

SafeEvent<bool> PauseManager::pauseEvent;
std::atomic<bool> PauseManager::pauseState{false};
std::atomic<bool> PauseManager::allowAppPause{true};
engine::RoutineHandle PauseManager::updateTimeScale_;
std::atomic<uint64_t> PauseManager::changes_{0};

namespace {
const char kAppPauseTag = 0;
const engine::Action<void(bool)>& appPauseListener() {
  static const auto listener = engine::Action<void(bool)>::keyed(
      &kAppPauseTag, 1, [](bool paused) { PauseManager::OnApplicationPause(paused); });
  return listener;
}
}  // namespace

void PauseManager::StaticAwake() {
  AwakeStatic::Done("PauseManager");
  ApplicationEventAgent::OnPause(appPauseListener());
}

void PauseManager::RegisterStartupRoutine() {
  StartupRoutines::Register(kRoutineName, StartupPhase::AfterFirstScene, [] { StaticAwake(); });
}

void PauseManager::SetPause(bool pause) {
  // The lock changes even when the state does not. If the application has already paused the game,
  // SetPause(true) finds nothing to apply but still locks, and the application's later resume no
  // longer lifts the pause.
  if (pause && allowAppPause.load()) {
    allowAppPause = false;
    QuarnDebugExtensions::Log(QuarnDebug::SceneLoader, std::string("App pause ") + "locked");
  } else if (!pause && !allowAppPause.load()) {
    allowAppPause = true;
    QuarnDebugExtensions::Log(QuarnDebug::SceneLoader, std::string("App pause ") + "unlocked");
  }
  ApplyPauseState(pause);
}

void PauseManager::OnApplicationPause(bool appPause) {
  if (!allowAppPause.load() || AdsInterop::isFullscreenAdVisible()) return;
  QuarnDebugExtensions::Log(
      QuarnDebug::SceneLoader,
      std::string("Pause changed by the application event: ") + (appPause ? "paused" : "resumed"));
  ApplyPauseState(appPause);
}

void PauseManager::ApplyPauseState(bool newState) {
  if (newState == pauseState.load()) return;
  pauseState = newState;
  if (engine::Engine* eng = engine::Engine::current()) eng->time().timeScale = newState ? 0 : 1;
  engine::AudioListener::setPause(newState);
  // The old routine is stopped before another starts, so at most one holds the time scale.
  RoutineHandler::Stop(updateTimeScale_);
  updateTimeScale_ = {};
  if (newState && engine::Engine::current())
    updateTimeScale_ = RoutineHandler::Start(UpdateTimeScale());
  // A listener may change the pause again: that change tells everyone its state, and the
  // listeners after it are not told this older one afterwards.
  const uint64_t change = ++changes_;
  pauseEvent.InvokeWhile([change] { return changes_.load() == change; }, newState);
}

engine::Routine PauseManager::UpdateTimeScale() {
  while (pauseState.load()) {
    co_await engine::fixedStep();
    // The pause may have ended during the wait; without this second look the time scale would go
    // back to 0 after the resume.
    if (!pauseState.load()) break;
    if (engine::Engine* eng = engine::Engine::current()) eng->time().timeScale = 0;
  }
}

// Sets the flags directly instead of through ApplyPauseState, so no listener is told, and the time
// scale and audio stay as they are.
void PauseManager::Reset() {
  RoutineHandler::Stop(updateTimeScale_);
  updateTimeScale_ = {};
  pauseEvent.Clear();
  pauseState = false;
  allowAppPause = true;
}

}  // namespace Quarn
