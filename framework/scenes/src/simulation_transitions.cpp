// The simulated transitions: covering and uncovering without changing the scene, over an
// advert or an offer scene shown on top of the present one.

#include "engine/audio/audio_listener.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/routine_handler.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/scenes/service_fade.h"
#include "quarn/scenes/transition_handler.h"

namespace Quarn {

namespace {
constexpr QuarnDebug kChannel = QuarnDebug::SceneLoader;

void callScreenChanged(const TransitionHandler::Callback& screen_changed) {
  QuarnDebugExtensions::Log(kChannel, "Simulation call Screen Changed event");
  if (!screen_changed) return;
  try {
    screen_changed();
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(kChannel, "On Screen Changed", e);
  } catch (...) {
    CatchedException::Log(QuarnDebugExtensions::GetTag(kChannel) + "On Screen Changed",
                          std::current_exception());
  }
}
}  // namespace

void TransitionHandler::UseSimulationLook() {
  visible_loading_ui = false;
  handle_loadables = true;
  fade_color = engine::Color::black();
}

engine::Routine TransitionHandler::FinishSimulated(float start, Callback screen_changed,
                                                   std::string screen_name) {
  const TransitionPtr keep = shared_from_this();
  if (handle_loadables && SceneLoaderBase::IsResourcesAreWaiting()) {
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    co_await RunLoadables();
    if (completed_) co_return;
  }
  co_await AnimationWait(start);
  while (!allow_done_transition) co_await engine::nextFrame();
  if (!screen_name.empty()) AnalyticsManager::LogScreen(screen_name);
  Complete();
  callScreenChanged(screen_changed);
}

SimulationTransitionHandler::SimulationTransitionHandler(Callback changed, Callback ads,
                                                         float duration)
    : TransitionHandler(SceneLoaderBase::transition_simulation, duration),
      show_ads(std::move(ads)),
      screen_changed(std::move(changed)) {
  UseSimulationLook();
}

void SimulationTransitionHandler::PrepareTransition() {
  QuarnDebugExtensions::Log(kChannel, "Prepare simulation transition without change scene");
  CoverScreen(static_cast<void (TransitionHandler::*)()>(&SimulationTransitionHandler::Covered));
}

void SimulationTransitionHandler::Covered() {
  ScreenObscured();
  if (completed()) return;
  if (!show_ads || AdsInterop::isFullscreenAdVisible()) {
    ContinueLoad();
    return;
  }
  // Subscribed before the call, so an advert that closes within it is not missed.
  SubscribeAdvert();
  try {
    show_ads();
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(kChannel, "Show ads", e);
  } catch (...) {
    CatchedException::Log(QuarnDebugExtensions::GetTag(kChannel) + "Show ads",
                          std::current_exception());
  }
  WaitForAdvert();
}

engine::Routine SimulationTransitionHandler::LoadAction() {
  co_await FinishSimulated(RealNow(), screen_changed, "");
}

SimulationTransitionOffersHandler::SimulationTransitionOffersHandler(std::string name,
                                                                     Callback changed,
                                                                     float duration)
    : TransitionHandler(name, duration),
      screen_changed(std::move(changed)),
      transition_name(std::move(name)) {
  UseSimulationLook();
}

void SimulationTransitionOffersHandler::PrepareTransition() {
  QuarnDebugExtensions::Log(kChannel, "Prepare simulation transition without change scene");
  CoverScreen(
      static_cast<void (TransitionHandler::*)()>(&SimulationTransitionOffersHandler::Covered));
}

void SimulationTransitionOffersHandler::Covered() {
  ScreenObscured();
  if (completed()) return;
  const OfferReply reply =
      SceneLoaderBase::CheckAllOffers(transition_name, SceneLoaderBase::transition_simulation);
  if (completed()) return;
  if (reply == OfferReply::ShownNoAds) {
    if (visible_loading_ui) ServiceFade::ShowLoadingUI();
    QuarnDebugExtensions::Log(kChannel, "Load Offer scene: " + target_scene);
    engine::SceneManager& scenes = engine::SceneManager::of(engine::Engine::get());
    auto load = scenes.isInBuild(target_scene)
                    ? scenes.loadSceneAsync(target_scene, engine::LoadMode::Additive)
                    : nullptr;
    if (load) {
      offer_scene_loading_ = true;
      StartLoadRoutine(OfferSceneRoutine(std::move(load)));
    } else
      StartLoadRoutine(LoadAction());
  } else if (reply == OfferReply::ShowWithAds) {
    WaitForAdvert();
  } else {
    ContinueLoad();
  }
}

engine::Routine SimulationTransitionOffersHandler::OfferSceneRoutine(
    std::shared_ptr<engine::SceneOperation> load) {
  const TransitionPtr keep = shared_from_this();
  if (animation_duration > 0) co_await engine::realSeconds(animation_duration);
  while (!load->isDone()) co_await engine::nextFrame();
  offer_scene_loading_ = false;
  if (offer_completed_) {
    // The offer was over before its scene was shown: on to the end, under the cover.
    ClearLoadAction();
    ContinueLoad();
    co_return;
  }
  if (engine::Scene* scene = load->scene()) {
    // The present scene keeps hearing: the offer scene's first listener is switched off.
    for (engine::SceneObject* root : scene->rootObjects())
      if (auto* listener = root->getComponent<engine::AudioListener>()) {
        listener->setEnabled(false);
        break;
      }
    engine::SceneManager::of(engine::Engine::get()).setActiveScene(*scene);
  }
  ServiceFade::HideLoadingUI();
  ClearLoadAction();
  ServiceFade::FadeScreen(0, fade_out_duration, nullptr, fade_color);
  EnsureEventSystem();
}

void SimulationTransitionOffersHandler::CompleteOffer(ISceneOffer* /*sceneOffer*/) {
  QuarnDebugExtensions::Log(kChannel, "Complete offer");
  if (offer_scene_loading_) {
    offer_completed_ = true;  // the screen is still covered: the offer routine goes on
    return;
  }
  CoverScreen(
      static_cast<void (TransitionHandler::*)()>(&SimulationTransitionOffersHandler::OfferCovered));
}

void SimulationTransitionOffersHandler::OfferCovered() {
  ContinueLoad();
}

engine::Routine SimulationTransitionOffersHandler::LoadAction() {
  const TransitionPtr keep = shared_from_this();
  const float start = RealNow();
  if (target_scene != transition_name) {
    engine::SceneManager& scenes = engine::SceneManager::of(engine::Engine::get());
    if (auto unload = scenes.unloadSceneAsync(target_scene))
      while (!unload->isDone()) co_await engine::nextFrame();
    target_scene = transition_name;
  }
  co_await FinishSimulated(start, screen_changed, transition_name);
}

}  // namespace Quarn
