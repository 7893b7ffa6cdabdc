#pragma once
// The game's pause: time scale 0 and every sound paused. A manual pause (SetPause) locks out
// the application's own pause notifications until it is undone manually; otherwise the game
// pauses and resumes with the application, except while a full-screen advert is visible.
// While paused, a routine puts the time scale back to 0 at every physics step, so no other
// code can let time run during a pause. A listener that changes the pause from inside the
// event ends that call: every listener's last news is the state the game is in.
//
//   PauseManager::OnPause(engine::Action<void(bool)>::bind(this, &Panel::OnPause));
//   PauseManager::TogglePause();

#include <atomic>

#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class PauseManager {
 public:
  using PauseAction = engine::Action<void(bool)>;
  static constexpr const char* kRoutineName = "PauseManager.StaticAwake";

  // The start-up routine (after the first scene): follows the application's pause events.
  static void StaticAwake();
  // Registers StaticAwake in the start-up table (idempotent).
  static void RegisterStartupRoutine();

  // Raised with the new state on every change.
  static void OnPause(PauseAction listener) { pauseEvent.Add(std::move(listener)); }
  static void RemoveOnPause(const PauseAction& listener) { pauseEvent.Remove(listener); }

  static bool IsPaused() { return pauseState.load(); }
  static bool AllowAppPause() { return allowAppPause.load(); }
  static void SetPause(bool pause);
  static void TogglePause() { SetPause(!IsPaused()); }

  // What the application's pause notification does (the agent's event calls it).
  static void OnApplicationPause(bool appPause);

  // Unpaused, unlocked, no listeners, time scale and sound untouched (tests).
  static void Reset();

 private:
  static void ApplyPauseState(bool newState);
  static engine::Routine UpdateTimeScale();

  static SafeEvent<bool> pauseEvent;
  static std::atomic<bool> pauseState;
  static std::atomic<bool> allowAppPause;
  static engine::RoutineHandle updateTimeScale_;
  static std::atomic<uint64_t> changes_;  // counts applied states
};

}  // namespace Quarn
