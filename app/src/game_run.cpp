#include "game_run.h"

#include <nlohmann/json.hpp>

#include "engine/core.h"
#include "engine/data/scene_manager.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"
#include "game/world/kassa.h"
#include "game/world/loop_types.h"
#include "game/world/player_controller.h"
#include "game/world/world_types.h"
#include "quarn/analytics/analytics_firebase.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/startup.h"

namespace petshop {

void registerGameTypes() {
  RegisterWorldTypes();
  RegisterLoopTypes();  // buyers, displays, tomato spawners (completes the buyer's table)
}

GameStart startGame(engine::Engine& eng, const std::string& scene) {
  Quarn::RegisterCoreStartupRoutines();
  Quarn::RegisterAnalyticsStartupRoutines();
  Quarn::AnalyticsManager::EnsureAttached();  // screen views from the first scene change on
  Quarn::StartupRoutines::Register("PlayerData.Init", Quarn::StartupPhase::BeforeFirstScene,
                                   [] { PlayerData::Init(); });
  Quarn::StartupRoutines::Run(Quarn::StartupPhase::BeforeFirstScene);

  engine::SceneManager& scenes = engine::SceneManager::of(eng);
  const std::string target = scene.empty() ? kLevelScene : scene;
  if (!scenes.isInBuild(target))
    return {"--scene " + target + ": not in the build list (assets/build.json)", true};
  // The framework's scene loader takes over this hand-over once it exists.
  if (!scenes.loadScene("InitScene")) return {"the first scene (InitScene) could not be loaded"};
  Quarn::StartupRoutines::Run(Quarn::StartupPhase::AfterFirstScene);
  if (target != "InitScene" && !scenes.loadScene(target))
    return {"scene " + target + " could not be loaded (see the log above)"};
  return {};
}

void addGameReport(nlohmann::ordered_json& report) {
  PlayerController* hero = PlayerController::Instance();
  Kassa* kassa = Kassa::Instance();
  report["balance"] = hero ? nlohmann::ordered_json(hero->Balance()) : nlohmann::ordered_json();
  if (hero) {
    const engine::Vec3 p = hero->transform().position();
    report["hero_position"] = {p.x, p.y, p.z};
  } else {
    report["hero_position"] = nullptr;
  }
  report["coins_on_desk"] =
      kassa ? nlohmann::ordered_json(kassa->Balance()) : nlohmann::ordered_json();
  // What the saves during play cost the frame (the disk write is off the frame).
  const SaveLoadAgent::Costs& saves = SaveLoadAgent::PlayCosts();
  report["autosaves"] = saves.saves;
  report["autosave_us_mean"] = saves.saves ? saves.totalUs / double(saves.saves) : 0.0;
  report["autosave_us_max"] = saves.maxUs;
}

}  // namespace petshop
