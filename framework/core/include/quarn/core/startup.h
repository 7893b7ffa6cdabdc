#pragma once
// The start-up routine table. Each subsystem registers its static start-up routines for one
// of two phases: before the first scene is loaded, or right after it has loaded. The host
// (the executable, or the scene loader once the first scene is in) runs each phase once per
// process. Routines are isolated: one that throws is logged and the others still run. A
// framework routine that calls AwakeStatic::Done first is cancelled, with one log entry, when
// the settings switch start-up off.
//
//   StartupRoutines::Register("PauseManager.StaticAwake", StartupPhase::AfterFirstScene, [] {
//     AwakeStatic::Done("PauseManager");
//     ...
//   });

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn {

enum class StartupPhase { BeforeFirstScene, AfterFirstScene };

class StartupRoutines {
 public:
  using Routine = std::function<void()>;

  // Adds a routine; a name already registered is refused (returns false). A routine added
  // after its phase has run runs at the next Run of that phase.
  static bool Register(std::string name, StartupPhase phase, Routine routine);
  // Runs every routine of `phase` that has not run yet, in registration order.
  static void Run(StartupPhase phase);
  static bool HasRun(StartupPhase phase);
  static std::vector<std::string> Names(StartupPhase phase);
  // Forgets every registration and run (tests).
  static void Reset();
};

// Plays the splash video named by the settings, if any (a start-up routine of this module).
class SplashMovie {
 public:
  static constexpr const char* kRoutineName = "SplashMovie.Play";
  // Plays `path` full screen: white background, no controls, filling the screen while
  // keeping its aspect. Installed by the video player; without one the request is logged.
  using Player = std::function<void(const std::string& path)>;
  static void SetPlayer(Player player);
  static void Play();
};

// Registers this module's own start-up routines (idempotent).
void RegisterCoreStartupRoutines();

// Resets every process-wide state of the framework core: settings, start-up table, service
// container setup, next-frame queue, log channel forcing, advert state (the platform's own
// services have their own resets). For tests and for a host that starts a new engine in the
// same process.
void ResetFrameworkCore();

}  // namespace Quarn
