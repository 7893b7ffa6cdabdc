#pragma once
// The game's scene loader: the framework's loader with the game's scene enumeration, typed
// switch calls and a scene-changed event in that enumeration.
//
//   SceneLoader::OnSceneLoaded().Add([](Scenes from, Scenes to) { ... });
//   SceneLoader::SwitchToScene(Scenes::MainMenu, -1);

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/action.h"
#include "engine/core/types.h"
#include "quarn/ads/mediation.h"
#include "quarn/core/enum_names.h"
#include "quarn/scenes/scene_loader_base.h"

namespace petshop {

// Scene names by number. 3 names a scene outside this game; 4 has two names (the first one
// is the name of the value).
enum class Scenes : int32_t { None = 0, MainMenu = 1, RateMeScene = 2, SampleScene = 4 };
inline constexpr Scenes NewAdsDemo = Scenes::SampleScene;

}  // namespace petshop

template <>
struct Quarn::EnumNames<petshop::Scenes> {
  using S = petshop::Scenes;
  static constexpr std::array<std::pair<S, std::string_view>, 5> entries{{
      {S::None, "None"},
      {S::MainMenu, "MainMenu"},
      {S::RateMeScene, "RateMeScene"},
      {S::SampleScene, "SampleScene"},
      {S::SampleScene, "NewAdsDemo"},
  }};
};

namespace petshop {

class SceneLoader : public Quarn::SceneLoaderBase {
 public:
  using OnSceneLoadedDelegate = engine::Action<void(Scenes from, Scenes to)>;

  // The first listener subscribes the loader to the engine's active-scene changes, the last
  // one removed unsubscribes it.
  static void AddSceneLoaded(OnSceneLoadedDelegate listener);
  static void RemoveSceneLoaded(const OnSceneLoadedDelegate& listener);

  // A name as Scenes, letter case ignored; None for any other name.
  static Scenes ToScenes(std::string_view name);
  static Scenes GetCurrentScene();

  using SceneLoaderBase::SwitchToScene;
  static Quarn::TransitionPtr SwitchToScene(Scenes target_scene, float fade_duration);
  static Quarn::TransitionPtr SwitchToScene(Scenes target_scene, float fade_duration,
                                            engine::LoadMode scene_load_mode);
  static Quarn::TransitionPtr SwitchToScene(Scenes target_scene,
                                            Quarn::TransitionMethod transition_type,
                                            float fade_duration, engine::LoadMode scene_load_mode);
  using SceneLoaderBase::SimulateTransition;
  // `show_ads` asks the ads manager for an interstitial while the screen is covered.
  static Quarn::TransitionPtr SimulateTransition(Callback on_screen_obscured, bool show_ads,
                                                 float override_duration = -1);

  // Forces the banner to `pos` and, when `visible` has a value, on or off, until the next
  // transition. Throws std::invalid_argument naming `position` for a value that is no
  // banner position.
  static void OverrideBannerSettings(std::optional<bool> visible, Quarn::Mediation::AdPosition pos);

  // Listeners back to none (tests).
  static void Reset();
};

// Registers the game's offer types for the offer registry (idempotent).
void RegisterSceneOffers();

}  // namespace petshop
