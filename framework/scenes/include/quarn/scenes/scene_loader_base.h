#pragma once
// The one entry point for changing scenes. It keeps the process-wide transition state: at
// most one transition at a time, the loadables the next transition waits for, the scene
// offers asked between scenes, the previous and the suspended scene, and two events: the
// screen is covered, and the load progress changed.
//
//   SceneLoaderBase::SwitchToScene("Shop")->AnimationDuration(2).AllowSceneActivation(false);
//   ...
//   if (auto t = SceneLoaderBase::GetTransitionHandler()) t->AllowSceneActivation();
//
// Scenes are addressed by name. "InitScene" is the scene the build starts in, "None" stands
// for no scene, and "Simulation-Scene" is the target of transitions that only pretend to
// change the scene. Main thread only, except subscribing to the load progress.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/data/scene_manager.h"
#include "quarn/core/loadable.h"
#include "quarn/core/safe_event.h"
#include "quarn/core/scene_offer.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class TransitionHandler;
using TransitionPtr = std::shared_ptr<TransitionHandler>;

class SceneLoaderBase {
 public:
  using Callback = engine::Action<void()>;
  using ProgressListener = engine::Action<void(float)>;

  static constexpr const char* zero_scene = "InitScene";
  static constexpr const char* none_scene = "None";
  static constexpr const char* transition_simulation = "Simulation-Scene";

  // ---- switching: each returns the transition in progress after the call, or null ----
  // A negative duration means the settings' transition_duration.
  static TransitionPtr SwitchToScene(const std::string& target_scene, float fade_duration = -1);
  // `scene_load_mode` is ignored: the target always replaces the present scene.
  static TransitionPtr SwitchToScene(const std::string& target_scene, float fade_duration,
                                     engine::LoadMode scene_load_mode);
  // Default is the settings' method; None fades in 0 seconds.
  static TransitionPtr SwitchToScene(const std::string& target_scene,
                                     TransitionMethod transition_type, float fade_duration,
                                     engine::LoadMode scene_load_mode);
  // Through an empty scene, so the two scenes are never loaded together.
  static TransitionPtr SwitchViaEmpty(const std::string& target_scene);
  // Covers and uncovers without changing the scene; `show_ads` (may be empty) starts an
  // advert while covered, and the screen returns when it is no longer visible.
  static TransitionPtr SimulateTransition(Callback on_screen_obscured, Callback show_ads,
                                          float override_duration = -1);
  // The same, but the scene offers are asked under the pseudo-scene `name`.
  static TransitionPtr SimulateTransition(const std::string& name, Callback on_screen_obscured,
                                          float override_duration = -1);
  // The common end of the above. A second transition while one runs is refused (logged),
  // and the running one is returned.
  static TransitionPtr ApplyTransition(TransitionPtr handler);
  static TransitionPtr SwithToFirstScene();
  // The start-up routine after the first scene: in "InitScene", switches to the first scene
  // at the end of the frame.
  static void StaticAwake();
  // Registers StaticAwake as a start-up routine (idempotent).
  static void RegisterStartupRoutine();

  // ---- loadables ----
  // Appends it unless it is null or done; duplicates are kept.
  static void AddLoadable(LoadablePtr loadable);
  static void RemoveLoadable(const LoadablePtr& loadable);
  // Disposes and removes every entry with that identifier.
  static void RemoveLoadable(const std::string& identifier);
  template <class T>
  static std::shared_ptr<T> FindLoadable() {
    for (auto& l : loaddable_list())
      if (auto t = std::dynamic_pointer_cast<T>(l)) return t;
    return nullptr;
  }
  // Some listed loadable is not done; an all-done list is cleared.
  static bool IsResourcesAreWaiting();
  // The enumerator that loads every waiting loadable, or null when nothing waits.
  static EnumeratorPtr LoadResourcesAction();
  static std::list<LoadablePtr>& loaddable_list();

  // ---- offers (sorted by priority, lowest first; asked from the last) ----
  static void AddOffer(std::shared_ptr<ISceneOffer> offer);
  static void RemoveOffer(const ISceneOffer* offer);
  template <class T>
  static void RemoveOffers() {
    auto& list = offers_list();
    for (size_t i = list.size(); i-- > 0;)
      if (i < list.size() && dynamic_cast<T*>(list[i].get())) RemoveOffer(list[i].get());
  }
  template <class T>
  static std::shared_ptr<T> FindOffer() {
    for (auto& o : offers_list())
      if (auto t = std::dynamic_pointer_cast<T>(o)) return t;
    return nullptr;
  }
  static bool HasOffer(const ISceneOffer* offer);
  // Asks the offers, highest priority first, about current_scene -> target_scene.
  static OfferReply CheckAllOffers(const std::string& current_scene,
                                   const std::string& target_scene);
  // The registry, created (with the marked offers) on first use.
  static const std::vector<std::shared_ptr<ISceneOffer>>& offers_list();

  // ---- events ----
  static SafeEvent<>& OnScreenObscured();
  static void ScreenObscured();
  // Subscribing is safe from any thread.
  static void AddLoadProgressListener(ProgressListener listener);
  static void RemoveLoadProgressListener(const ProgressListener& listener);
  static void ChangeLoadProgress(float percent);

  // ---- queries ----
  static bool IsLoadingLevel();
  static TransitionPtr GetTransitionHandler();
  static std::string GetCurrentSceneName();
  static std::string GetStringCurrentScene() { return GetCurrentSceneName(); }
  static std::string GetTargetSceneName();
  static void SetTargetScene(const std::string& scene);
  static std::string GetSuspendedSceneName();
  static std::string GetPreviousSceneName();
  static bool IsSceneLoaded(const std::string&) { return false; }
  static bool IsSceneActive(const std::string& scene_name);
  static std::string first_scene();
  static float transition_duration();

  // Called by a transition at its end; clears the loader only when `handler` is the one in
  // progress.
  static void CompleteTransition(TransitionHandler& handler);

  // Back to the state of a fresh process (tests, a restarted engine).
  static void Reset();

 private:
  friend class LoadResources;
  static std::vector<std::shared_ptr<ISceneOffer>>& mutableOffers();
  static bool TrySetPreviousSceneName(const std::string& scene);
};

// The enumerator that loads the waiting loadables one after another, reporting the overall
// progress (the shown value moves at most one second's worth per second) and the byte
// progress in a service message. Made by a transition, it reports nothing once that
// transition is over (stopped from a loading step or a progress listener).
class LoadResources final : public IEnumerator, public std::enable_shared_from_this<LoadResources> {
 public:
  LoadResources();
  bool MoveNext() override;
  const YieldValue& Current() const override { return current_; }

  void UpdateLoadPercent(float progress);
  void HandleMessage(const std::string& progressBytes);
  // The transition that made it has ended.
  bool Stopped() const;

  float load_percent = 0;
  std::string loading_message;
  bool service_mes = false;  // a service message is shown
  bool continueLoad = true;
  float done_percent = 0;

 private:
  YieldValue current_;
  std::vector<LoadablePtr> handled_;        // in this run: none is handled twice
  std::weak_ptr<TransitionHandler> owner_;  // the transition in progress when made, if any
  bool madeInTransition_ = false;
};

// One loadable's loading, with progress and byte-progress reports after each step.
engine::Routine HandleLoadable(LoadablePtr loadable, std::shared_ptr<LoadResources> loader);

}  // namespace Quarn
