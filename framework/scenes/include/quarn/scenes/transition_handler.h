#pragma once
// One scene transition, in a fixed order: cover the screen, tell listeners it is covered, let
// the scene offers act (an advert, an offer scene, a preload), load the waiting loadables,
// load and activate the target scene, uncover. The scene loader applies it and keeps it as the
// one transition in progress until it completes.
//
//   SceneLoaderBase::SwitchToScene("Shop")->FadeColor(engine::Color::black()).AnimationDuration(1);
//
// Configuration calls return the handler, so they chain onto a switch call; they take effect
// because preparing starts only on the next frame. A handler is used once: once completed (or
// stopped) it does nothing more, its pending fade callback and advert subscription are dropped,
// and it cannot be applied again.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"
#include "engine/data/scene_manager.h"
#include "quarn/core/scene_offer.h"

namespace Quarn {

class TransitionHandler : public std::enable_shared_from_this<TransitionHandler> {
 public:
  using Callback = engine::Action<void()>;

  static constexpr uint8_t loadStateAwake = 0;
  static constexpr uint8_t loadStateWaitOfPrepare = 1;
  static constexpr uint8_t loadStatePrepare = 2;

  // A negative duration means the settings' transition_duration.
  TransitionHandler(std::string target_scene, float duration);
  virtual ~TransitionHandler();
  TransitionHandler(const TransitionHandler&) = delete;
  TransitionHandler& operator=(const TransitionHandler&) = delete;

  float fade_out_duration;       // seconds, uncovering at the end
  float fade_in_duration;        // seconds, covering at the start
  float animation_duration = 0;  // seconds: the least time the loading keeps the cover
  bool visible_loading_ui = true;
  bool handle_loadables = true;
  bool allow_screen_obscured_event = true;
  engine::Color fade_color{0, 0, 0, 0};  // all zero: the fade's own colour
  std::string target_scene;
  uint8_t loadState = loadStateAwake;
  bool allow_done_transition = true;

  // ---- configuration ----
  TransitionHandler& FadeInDuration(float in_fade);
  TransitionHandler& FadeOutDuration(float out_fade);
  TransitionHandler& AnimationDuration(float duration);
  TransitionHandler& VisibleLoading(bool visible);
  TransitionHandler& FadeColor(engine::Color color);
  TransitionHandler& HandleILoadable(bool handle_all_resources);
  TransitionHandler& AllowScreenObscuredEvent(bool allow);
  // While false, the new scene is loaded but not activated and the screen stays covered.
  TransitionHandler& AllowSceneActivation(bool allow);
  TransitionHandler& AllowSceneActivation() { return AllowSceneActivation(true); }
  bool IsSceneActivationAllowed() const { return allow_done_transition; }

  // ---- steps ----
  // Accepts a target other than "" and "None" on a handler not used before; then queues
  // NextFrameInit for the next frame.
  bool IsValid();
  void NextFrameInit();
  void ScreenObscured();
  OfferReply CheckAllOffers(const std::string& current_scene);
  void ContinueLoadAfterAdsOfferDone(bool adsVisible);
  void ContinueLoad();
  virtual void CompleteOffer(ISceneOffer* sceneOffer);
  virtual void Complete();
  // Stops the transition in progress, if any: its loading routine ends and the screen is
  // uncovered at once.
  static void Stop();

  // The loading routine was started (and not cleared by an offer scene).
  bool loadActionStarted() const { return loadStarted_; }
  bool completed() const { return completed_; }
  virtual const char* typeName() const = 0;

 protected:
  virtual void PrepareTransition() = 0;
  virtual engine::Routine LoadAction() = 0;
  // An offer's advert is on the screen and the transition waits for it to close.
  virtual void AdvertShown() {}

  // Covers the screen; `covered` runs once covered, unless the handler is done by then.
  void CoverScreen(void (TransitionHandler::*covered)());
  // An action that calls `step` on this handler while it is alive and not done.
  Callback Step(void (TransitionHandler::*step)());
  // Follows the full-screen advert flag: ContinueLoad once the advert is no longer visible.
  void SubscribeAdvert();
  // The same, and ContinueLoad at once when no advert is visible (a refused one never is).
  void WaitForAdvert();
  void Unsubscribe();
  // Loads the waiting loadables (one frame when none waits).
  static engine::Routine RunLoadables();
  // The real-time rest of animation_duration since `start`.
  engine::Routine AnimationWait(float start) const;
  static float RealNow();
  // Starts loading the target as the single scene, falling back to the first scene; null
  // (logged, warned) when the first scene is missing too.
  std::shared_ptr<engine::SceneOperation> LoadTarget();
  // LoadTarget, then the animation wait, min(load progress * scale + offset, 1) each frame
  // while loading, 1, and Complete once activation is allowed and `arrived(target)` holds.
  engine::Routine LoadAndArrive(float start, float scale, float offset,
                                bool (*arrived)(const std::string&));
  void StartLoadRoutine(engine::Routine routine);
  // Reports the load progress; false when a listener ended the transition meanwhile.
  bool Report(float progress);
  // The simulations: no loading views, loadables handled, an opaque black cover.
  void UseSimulationLook();
  // Their end: waiting loadables, the animation wait, the activation permission, the screen
  // view (when named), Complete, then `screen_changed` (a throwing one is logged).
  engine::Routine FinishSimulated(float start, Callback screen_changed, std::string screen_name);
  void ClearLoadAction();
  // The UI needs one once a scene is shown; made on the service container when missing.
  static void EnsureEventSystem();

  engine::RoutineHandle loadAction;     // the running loading routine
  engine::RoutineHandle coveredAction;  // a routine of the covered step, before loading
  std::shared_ptr<engine::SceneOperation> operation;

 private:
  bool loadStarted_ = false;
  bool completed_ = false;
  bool subscribed_ = false;
};

// The default kind: the target replaces the present scene.
class TransitionHandlerMain final : public TransitionHandler {
 public:
  using TransitionHandler::TransitionHandler;
  const char* typeName() const override { return "TransitionHandlerMain"; }

 protected:
  void PrepareTransition() override;
  engine::Routine LoadAction() override;

 private:
  void ChangeScene();
};

// Unloads the present scene into an empty one, asks the offers there, then loads the target.
// The cover is lifted while an offer's advert is on the screen.
class TransitionViaEmpty final : public TransitionHandler {
 public:
  TransitionViaEmpty(std::string target_scene, float duration);
  const char* typeName() const override { return "TransitionViaEmpty"; }
  std::string current_scene;

 protected:
  void PrepareTransition() override;
  engine::Routine LoadAction() override;
  void AdvertShown() override;

 private:
  void SceneFaded();
  engine::Routine LoadEmptyScene();
};

// Covers and uncovers without changing the scene, optionally over an advert.
class SimulationTransitionHandler final : public TransitionHandler {
 public:
  SimulationTransitionHandler(Callback screen_changed, Callback show_ads, float duration);
  const char* typeName() const override { return "SimulationTransitionHandler"; }
  Callback show_ads;
  Callback screen_changed;

 protected:
  void PrepareTransition() override;
  engine::Routine LoadAction() override;

 private:
  void Covered();
};

// The same, but the offers may show an offer scene on top of the present one first.
class SimulationTransitionOffersHandler final : public TransitionHandler {
 public:
  SimulationTransitionOffersHandler(std::string transition_name, Callback screen_changed,
                                    float duration);
  void CompleteOffer(ISceneOffer* sceneOffer) override;
  const char* typeName() const override { return "SimulationTransitionOffersHandler"; }
  Callback screen_changed;
  std::string transition_name;

 protected:
  void PrepareTransition() override;
  engine::Routine LoadAction() override;

 private:
  void Covered();
  void OfferCovered();
  engine::Routine OfferSceneRoutine(std::shared_ptr<engine::SceneOperation> load);

  bool offer_scene_loading_ = false;  // the offer scene is loading under the cover
  bool offer_completed_ = false;      // and its offer was completed meanwhile
};

}  // namespace Quarn
