#pragma once
// Starting the game in the executable: the save store, the first scene and the level; and
// the game's figures for the run report.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace petshop {

// The game's component and data types, for scene files and --check-assets.
void registerGameTypes();

// What went wrong when starting: `badArgument` when the named scene is not in the build
// (a command-line error), otherwise a scene that could not be loaded.
struct GameStart {
  std::string error;  // "" when the game started
  bool badArgument = false;
};

// Runs the start-up routines due before the first scene (the save store is loaded there),
// loads "InitScene", then the routines due after it. With no scene named, the scene loader
// then switches to the settings' first scene through the loading screen; a named scene is
// loaded at once, without a transition.
GameStart startGame(engine::Engine& eng, const std::string& scene);

// The stress level (ShopStress) with `pets` wild pets instead of its 1,000: its spawn rows
// scaled alike, its crowd made big enough. Before startGame.
void setStressPets(int pets);

// balance, hero_position, scene (the active one), coins_on_desk (null where the level has
// no hero or desk); autosaves, autosave_us_mean and autosave_us_max (what the saves during
// play cost the frame); interstitials_shown (interstitials the ad network put on screen) and
// interstitial_seconds (the unscaled seconds of the run at which each did);
// remote_config_keys (the keys of the remote values once they are ready,
// else null; 0 on desktop).
void addGameReport(nlohmann::ordered_json& report);

}  // namespace petshop
