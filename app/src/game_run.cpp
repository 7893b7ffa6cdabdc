#include "game_run.h"

#include <nlohmann/json.hpp>
#include <vector>

#include "app/cli.h"
#include "engine/core.h"
#include "engine/data/scene_manager.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"
#include "game/ui/scene_loader.h"
#include "game/ui/small_banner_lifecycle.h"
#include "game/units/spawn_zone.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/loop_types.h"
#include "game/world/player_controller.h"
#include "game/world/world_types.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/ads/application_info.h"
#include "quarn/ads/last_page_ad.h"
#include "quarn/analytics/analytics_firebase.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/startup.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/remoteconfig/config_service.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/dialog_types.h"
#include "quarn/shell/in_app_update.h"
#include "quarn/shell/warning_panel.h"

namespace petshop {

namespace {
// The unscaled seconds at which interstitials reached the screen during the run (opened by
// the ad network).
std::vector<double>& interstitialsShown() {
  static std::vector<double> shown;
  return shown;
}
// Follows the main manager's openings from the first interstitial handed to it, which always
// comes before its opening (an equal listener is added only once).
void countInterstitialOpenings() {
  static int key;
  static const auto counter = engine::Action<void(const Quarn::Mediation::ImpressionData&)>::keyed(
      &key, 1, [](const Quarn::Mediation::ImpressionData&) {
        engine::Engine* e = engine::Engine::current();
        interstitialsShown().push_back(e ? e->time().unscaledTime : 0.0);
      });
  if (const auto& manager = Quarn::AdsManager::current())
    manager->OnInterstitialAdOpening += counter;
}
}  // namespace

void registerGameTypes() {
  RegisterWorldTypes();
  RegisterLoopTypes();  // buyers, displays, tomato spawners (completes the buyer's table)
}

GameStart startGame(engine::Engine& eng, const std::string& scene) {
  Quarn::RegisterCoreStartupRoutines();
  Quarn::RegisterAnalyticsStartupRoutines();
  Quarn::SceneLoaderBase::RegisterStartupRoutine();
  Quarn::AdsManager::RegisterStartupRoutine();     // the mediation manager, 5 s after InitScene
  SmallBannerLifecycle::RegisterStartupRoutine();  // the game's banner rules
  Quarn::AdsManager::OnInterstitialShown() += [] { countInterstitialOpenings(); };
  Quarn::InitLocalization::RegisterStartupRoutine();  // the first transition loads the texts
  Quarn::RegisterShellServices();  // the pause manager, the service message and warnings
  RegisterSceneOffers();
  Quarn::RegisterConfigService();  // a phone's remote configuration uses the local client
  Quarn::RegisterRemoteConfigStartupRoutines();
  Quarn::InAppUpdate::RegisterStartupRoutine();      // the first transition waits for the check
  Quarn::ApplicationInfo::InstallStoreInfoSource();  // the iOS alias reads the store record
  Quarn::LastPageAd::Install();  // the ads manager sets the last-page ad's content at creation
  Quarn::AnalyticsManager::EnsureAttached();  // screen views from the first scene change on
  Quarn::StartupRoutines::Register("PlayerData.Init", Quarn::StartupPhase::BeforeFirstScene,
                                   [] { PlayerData::Init(); });
  Quarn::StartupRoutines::Run(Quarn::StartupPhase::BeforeFirstScene);

  engine::SceneManager& scenes = engine::SceneManager::of(eng);
  // One root object of a loading scene per frame: the loading screen's bar follows the build,
  // and no single frame carries the whole level.
  scenes.setObjectsPerFrame(1);
  if (!scene.empty() && !scenes.isInBuild(scene))
    return {"--scene " + quoted(scene) + ": not in the build list (assets/build.json)", true};
  if (!scenes.loadScene("InitScene")) return {"the first scene (InitScene) could not be loaded"};
  // A named scene is entered at once, without a transition; the scene loader then finds
  // itself outside InitScene and requests nothing.
  if (!scene.empty() && scene != "InitScene" && !scenes.loadScene(scene))
    return {"scene " + quoted(scene) + " could not be loaded (see the log above)"};
  // In InitScene the scene loader switches to the settings' first scene at the end of the
  // first frame, through the loading screen.
  Quarn::StartupRoutines::Run(Quarn::StartupPhase::AfterFirstScene);
  return {};
}

void setStressPets(int pets) {
  // What the spawn rows of scenes/ShopStress.json add up to.
  constexpr int kStressLevelPets = 1000;
  SpawnZone::SetPopulationScale(double(pets) / kStressLevelPets);
  // Room for the buyers and the hero besides; the level's own 1,500 at the least.
  Level::SetCrowdCapacityFloor(pets + 500);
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
  report["scene"] = engine::Engine::get().activeScene().name();
  // The latest warning panel still open (the quit question, the no-connection warning).
  const Quarn::WarningPanel* warning = Quarn::WarningPanel::Registered();
  report["warning_shown"] = warning != nullptr;
  report["warning_message"] =
      warning && warning->warning_text && warning->warning_text->object().activeSelf()
          ? nlohmann::ordered_json(warning->warning_text->text)
          : nlohmann::ordered_json();
  report["coins_on_desk"] =
      kassa ? nlohmann::ordered_json(kassa->Balance()) : nlohmann::ordered_json();
  // What the saves during play cost the frame (the disk write is off the frame).
  const SaveLoadAgent::Costs& saves = SaveLoadAgent::PlayCosts();
  report["autosaves"] = saves.saves;
  report["autosave_us_mean"] = saves.saves ? saves.totalUs / double(saves.saves) : 0.0;
  report["autosave_us_max"] = saves.maxUs;
  report["interstitials_shown"] = interstitialsShown().size();
  report["interstitial_seconds"] = interstitialsShown();
  report["banner_visible"] = Quarn::AdsManager::GetBannerVisible();
  report["remote_config_keys"] =
      Quarn::RemoteConfig::IsUpdated()
          ? nlohmann::ordered_json(Quarn::RemoteConfig::service()->KeyCount())
          : nlohmann::ordered_json();
}

}  // namespace petshop
