/*
 * Keeps a table of named start-up routines and runs those of one phase on request, in the order
 * they were registered. Register fills the table, Run walks it and marks entries done, and HasRun
 * and Names only read it. An exception from a routine is logged under that routine's name and the
 * walk goes on. The splash movie is one such routine; it hands the configured path to a player
 * that must be installed with SetPlayer beforehand.
 */
#include "quarn/core/startup.h"

#include <algorithm>

#include "engine/core/log.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/service_container.h"
#include "quarn/core/store_settings.h"

namespace Quarn {

namespace {
struct Entry {
  std::string name;
  StartupPhase phase;
  StartupRoutines::Routine routine;
  bool done = false;
};
struct Table {
  std::vector<Entry> entries;
  // Indexed by the numeric value of the phase, so a phase must have the value 0 or 1.
  bool ran[2] = {false, false};
};
Table& table() {
  static Table t;
  return t;
}
SplashMovie::Player& splashPlayer() {
  static SplashMovie::Player p;
  return p;
}
}  // namespace

bool StartupRoutines::Register(std::string name, StartupPhase phase, Routine routine) {
  if (!routine) return false;
  auto& entries = table().entries;
  // Names are unique across both phases, so registering the same name again for the other phase is
  // refused too.
  if (std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; }))
    return false;
  entries.push_back(Entry{std::move(name), phase, std::move(routine)});
  return true;
}

void StartupRoutines::Run(StartupPhase phase) {
  Table& t = table();
  t.ran[int(phase)] = true;
  // By index: a routine may register further routines while this runs.
  for (size_t i = 0; i < t.entries.size(); ++i) {
    if (t.entries[i].phase != phase || t.entries[i].done) continue;
    // Marked before the call, so a routine that throws is not tried again and a nested Run does
    // not enter it twice.
    t.entries[i].done = true;
    // Copied out because a registration made inside the routine can reallocate the vector, which
    // would leave a reference into the entry dangling.
    const Routine routine = t.entries[i].routine;
    const std::string name = t.entries[i].name;
    try {
      routine();
    } catch (const SkipAwakeStatic& skip) {
      engine::Log::exception(CatchedException(name, skip).Message());
    } catch (const std::exception& e) {
      CatchedException::Log(name, e);
    } catch (...) {
      CatchedException::Log(name, std::current_exception());
    }
  }
}

bool StartupRoutines::HasRun(StartupPhase phase) {
  return table().ran[int(phase)];
}

std::vector<std::string> StartupRoutines::Names(StartupPhase phase) {
  std::vector<std::string> out;
  for (const auto& e : table().entries)
    if (e.phase == phase) out.push_back(e.name);
  return out;
}

void StartupRoutines::Reset() {
  table() = Table{};
}

void SplashMovie::SetPlayer(Player player) {
  splashPlayer() = std::move(player);
}

void SplashMovie::Play() {
  const std::string& path = QuarnSettings::settings().splash_video_path;
  if (path.empty()) return;
  if (!splashPlayer()) {
    engine::Log::warning("SplashMovie: no video player is available; '" + path +
                         "' (settings field splash_video_path) is not shown");
    return;
  }
  splashPlayer()(path);
}

void RegisterCoreStartupRoutines() {
  // A repeated call changes nothing, since Register refuses a name it already holds.
  StartupRoutines::Register(SplashMovie::kRoutineName, StartupPhase::BeforeFirstScene,
                            [] { SplashMovie::Play(); });
}

void ResetFrameworkCore() {
  // This also drops the core routines, so RegisterCoreStartupRoutines has to be called again
  // before the next Run.
  StartupRoutines::Reset();
  SplashMovie::SetPlayer(nullptr);
  QuarnSettings::Reset();
  ServiceContainer::Reset();
  ConstSettings::SetStoreInfoSource(nullptr);
  StoreSettings::Reset();
  NextFrameCall::ClearQueue();
  NextFrameCall::debugMode = false;
  QuarnDebugExtensions::Reset();
  AdsInterop::Reset();
}

}  // namespace Quarn
