/*
 * Gives the fuzz targets what they share: a list they enter themselves into, scratch folders, one
 * copy of the assets, type registration and the way to report a broken property. Shared state sits
 * in function-local statics, built on first use and kept for the whole process. Folders from
 * scratch(), the assets copy among them, lie under one root that is removed at normal exit.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/audio/audio_types.h"
#include "engine/core/log.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/ui/ui_types.h"
#include "fuzz_target.h"
#include "game/ui/game_ui_types.h"
#include "game/units/units_types.h"
#include "game/world/loop_types.h"
#include "game/world/world_types.h"
#include "quarn/ads/banner_listener.h"
#include "quarn/localization/localized_ui.h"
#include "quarn/scenes/fade_types.h"
#include "quarn/shell/shell_types.h"

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// Targets register from static initialisers in other source files, whose order is not fixed; a
// local static is ready whenever the first one calls.
std::vector<Target>& registry() {
  static std::vector<Target> list;
  return list;
}

// The process's scratch folders, removed when it exits.
struct Scratch {
  // The process id keeps fuzz programs running side by side apart.
  fs::path root = fs::temp_directory_path() / ("petshop-fuzz-" + std::to_string(getpid()));
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Scratch& scratchRoot() {
  static Scratch s;
  return s;
}

}  // namespace

bool registerTarget(const char* name, Entry entry) {
  registry().push_back({name, entry});
  return true;
}

const std::vector<Target>& targets() {
  return registry();
}

fs::path scratch(const std::string& name) {
  const fs::path dir = scratchRoot().root / name;
  std::error_code ec;
  // Clears what an earlier input left under this name; a folder that does not exist yet is no
  // error.
  fs::remove_all(dir, ec);
  fs::create_directories(dir);
  return dir;
}

void writeFile(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void registerGameTypes() {
  static const bool done = [] {
    // Set first, so that log lines from the registrations below are dropped too.
    engine::Log::setSink([](engine::LogLevel, std::string_view) {});
    engine::ui::registerTypes();
    engine::registerPhysicsTypes();
    engine::registerNavTypes();
    engine::registerAudioTypes();
    petshop::RegisterUnitsTypes();
    petshop::RegisterWorldTypes();
    petshop::RegisterLoopTypes();
    petshop::RegisterGameUiTypes();
    Quarn::RegisterFadeTypes();
    Quarn::RegisterShellTypes();
    Quarn::RegisterBannerTypes();
    Quarn::RegisterLocalizationTypes();
    return true;
  }();
  (void)done;
}

const fs::path& assetsCopy() {
  static const fs::path copy = [] {
    const fs::path dir = scratch("assets");
    fs::copy(fs::path(PETSHOP_SOURCE_DIR) / "assets", dir, fs::copy_options::recursive);
    return dir;
  }();
  return copy;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz: property broken: %s\n", what.c_str());
  std::abort();
}

}  // namespace fuzz
