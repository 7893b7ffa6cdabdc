/*
 * Puts the Scenes enum over the name-based base loader and tells listeners about scene changes in
 * enum terms. The first listener added hooks one shared action to the current engine's
 * active-scene event, and removing the last one unhooks it. When the event fires, both scene names
 * are parsed and the pair goes to each listener. Advert hooks for transitions, banners and scene
 * offers sit alongside.
 */
#include "game/ui/scene_loader.h"

#include <vector>

#include "engine/core/engine.h"
#include "game/ui/interstitial_ads_offer.h"
#include "game/ui/sleepless_scene_offer.h"
#include "game/ui/tutorial.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/scenes/scene_offer_base.h"

namespace petshop {

namespace {
// `attached` is the engine that holds the shared action, or null while unhooked; it is not owned.
struct Listeners {
  std::vector<SceneLoader::OnSceneLoadedDelegate> list;
  engine::Engine* attached = nullptr;
};
Listeners& listeners() {
  static Listeners l;
  return l;
}

void onActiveSceneChanged(engine::Scene* from, engine::Scene* to) {
  const Scenes a = from ? SceneLoader::ToScenes(from->name()) : Scenes::None;
  const Scenes b = to ? SceneLoader::ToScenes(to->name()) : Scenes::None;
  // Listeners may add or remove others while being called, which would invalidate a loop over the
  // live list. Such changes count from the next scene change, so one removed midway is still
  // called this time.
  const auto snapshot = listeners().list;
  for (const auto& listener : snapshot) listener(a, b);
}

const engine::Action<void(engine::Scene*, engine::Scene*)>& changeAction() {
  // Keyed by the list's address, so the action passed to remove is the same one that was added.
  static const auto action = engine::Action<void(engine::Scene*, engine::Scene*)>::keyed(
      &listeners(), 1, [](engine::Scene* a, engine::Scene* b) { onActiveSceneChanged(a, b); });
  return action;
}

void attach(bool on) {
  Listeners& l = listeners();
  if (on && !l.attached) {
    if (engine::Engine* eng = engine::Engine::current()) {
      eng->onActiveSceneChanged.add(changeAction());
      l.attached = eng;
    }
  } else if (!on && l.attached) {
    // The remembered engine may no longer be the current one; then its pointer is dropped without
    // being used.
    if (engine::Engine::current() == l.attached)
      l.attached->onActiveSceneChanged.remove(changeAction());
    l.attached = nullptr;
  }
}
}  // namespace

void SceneLoader::AddSceneLoaded(OnSceneLoadedDelegate listener) {
  if (!listener) return;
  listeners().list.push_back(std::move(listener));
  if (listeners().list.size() == 1) attach(true);
}

void SceneLoader::RemoveSceneLoaded(const OnSceneLoadedDelegate& listener) {
  auto& list = listeners().list;
  // Searches from the back, so of duplicates the latest goes: removing A from A, B, A leaves A, B.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (*it == listener) {
      // A reverse iterator's base() is one past its element, hence the step on before converting
      // for erase.
      list.erase(std::next(it).base());
      break;
    }
  if (list.empty()) attach(false);
}

Scenes SceneLoader::ToScenes(std::string_view name) {
  // A missing scene or a name outside the enum both come out as None, so listeners cannot tell
  // them apart.
  return Quarn::ParseEnum<Scenes>(name).value_or(Scenes::None);
}

Scenes SceneLoader::GetCurrentScene() {
  return ToScenes(GetCurrentSceneName());
}

Quarn::TransitionPtr SceneLoader::SwitchToScene(Scenes target_scene, float fade_duration) {
  return SceneLoaderBase::SwitchToScene(Quarn::EnumName(target_scene), fade_duration);
}

Quarn::TransitionPtr SceneLoader::SwitchToScene(Scenes target_scene, float fade_duration,
                                                engine::LoadMode scene_load_mode) {
  return SceneLoaderBase::SwitchToScene(Quarn::EnumName(target_scene), fade_duration,
                                        scene_load_mode);
}

Quarn::TransitionPtr SceneLoader::SwitchToScene(Scenes target_scene,
                                                Quarn::TransitionMethod transition_type,
                                                float fade_duration,
                                                engine::LoadMode scene_load_mode) {
  return SceneLoaderBase::SwitchToScene(Quarn::EnumName(target_scene), transition_type,
                                        fade_duration, scene_load_mode);
}

Quarn::TransitionPtr SceneLoader::SimulateTransition(Callback on_screen_obscured, bool show_ads,
                                                     float override_duration) {
  // Without adverts the base gets an empty callback, not one that does nothing.
  Callback ads = show_ads ? Callback([] { Quarn::AdsManager::ShowInterstitial(); }) : Callback();
  return SceneLoaderBase::SimulateTransition(std::move(on_screen_obscured), std::move(ads),
                                             override_duration);
}

void SceneLoader::OverrideBannerSettings(std::optional<bool> visible,
                                         Quarn::Mediation::AdPosition pos) {
  // The position is applied even when `visible` is empty, which leaves the banner shown or hidden
  // as it was.
  Quarn::AdsManager::SetBannerPosition(pos);
  if (!visible) return;
  if (*visible)
    Quarn::AdsManager::ShowSmallBanner();
  else
    Quarn::AdsManager::HideSmallBanner();
}

void SceneLoader::Reset() {
  attach(false);
  listeners().list.clear();
}

// The hold is a function, not a stored answer, so each call reads the tutorial's state at that
// moment.
void RegisterSceneOffers() {
  Quarn::InitializeSceneOfferAttribute::Register<SleeplessSceneOffer>("SleeplessSceneOffer");
  Quarn::InitializeSceneOfferAttribute::Register<InterstitialAdsOffer>("InterstitialAdsOffer");
  Quarn::InitializeSceneOfferAttribute::Register<PremiumInterAdOffer>("PremiumInterAdOffer");
  // No interstitial interrupts the opening tutorial.
  Quarn::AdsManager::SetInterstitialHold([] { return !TutorialController::Finished(); });
}

}  // namespace petshop
