#include "quarn/scenes/transition_handler.h"

#include <algorithm>

#include "engine/ui/events.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/service_container.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/scenes/service_fade.h"

namespace Quarn {

namespace {
constexpr QuarnDebug kChannel = QuarnDebug::SceneLoader;

// A negative duration stands for the loader's setting, while zero is kept: -1 becomes
// transition_duration(), 0 stays 0.
float settingsDuration(float duration) {
  return duration < 0 ? SceneLoaderBase::transition_duration() : duration;
}

// Arrival test of the default kind, passed to LoadAndArrive; letter case does not matter.
bool activeSceneIs(const std::string& name) {
  return detail::equalsIgnoreCase(SceneLoaderBase::GetCurrentSceneName(), name);
}

}  // namespace

void TransitionHandler::EnsureEventSystem() {
  if (!engine::ui::EventSystem::current())
    ServiceContainer::containerObject()
        ->scene()
        ->createObject("EventSystem", ServiceContainer::containerObject())
        ->addComponent<engine::ui::EventSystem>();
}

TransitionHandler::TransitionHandler(std::string target, float duration)
    : fade_out_duration(settingsDuration(duration)),
      fade_in_duration(settingsDuration(duration)),
      target_scene(std::move(target)) {}

// The advert delegate is keyed by this address, so it must be gone before another object can
// occupy the same address.
TransitionHandler::~TransitionHandler() {
  Unsubscribe();
}

// ---- configuration ------------------------------------------------------------------------------

TransitionHandler& TransitionHandler::FadeInDuration(float in_fade) {
  // "In" is the cover fading in, so this is the time to hide the old scene; fade_out_duration is
  // the time to reveal the new one.
  fade_in_duration = settingsDuration(in_fade);
  return *this;
}
TransitionHandler& TransitionHandler::FadeOutDuration(float out_fade) {
  fade_out_duration = settingsDuration(out_fade);
  return *this;
}
TransitionHandler& TransitionHandler::AnimationDuration(float duration) {
  // A minimum time for the loading phase, not an addition to it: AnimationWait subtracts what
  // loading has already used. Zero or less means no minimum.
  animation_duration = duration;
  return *this;
}
TransitionHandler& TransitionHandler::VisibleLoading(bool visible) {
  visible_loading_ui = visible;
  return *this;
}
TransitionHandler& TransitionHandler::FadeColor(engine::Color color) {
  fade_color = color;
  return *this;
}
TransitionHandler& TransitionHandler::HandleILoadable(bool handle_all_resources) {
  handle_loadables = handle_all_resources;
  return *this;
}
TransitionHandler& TransitionHandler::AllowScreenObscuredEvent(bool allow) {
  QuarnDebugExtensions::Log(kChannel, "Set Wait of allowance to complete transition");
  // While false, ScreenObscured leaves out the call to the loader; the steps that follow it run
  // all the same.
  allow_screen_obscured_event = allow;
  return *this;
}
TransitionHandler& TransitionHandler::AllowSceneActivation(bool allow) {
  QuarnDebugExtensions::Log(kChannel, std::string("Allow scene activation state changed to ") +
                                          (allow ? "True" : "False"));
  // Stored as well as forwarded, because before LoadTarget there is no operation to tell;
  // LoadAndArrive copies the stored value into it later. While false, the handler also holds back
  // Complete.
  allow_done_transition = allow;
  if (operation) operation->allowSceneActivation = allow;  // the scene load under way
  return *this;
}

// ---- common steps -------------------------------------------------------------------------------

TransitionHandler::Callback TransitionHandler::Step(void (TransitionHandler::*step)()) {
  // A weak pointer keeps a queued fade or frame callback from prolonging the handler's life. The
  // handler must be owned by a shared_ptr, otherwise the lock fails and the step is silently
  // dropped.
  std::weak_ptr<TransitionHandler> weak = weak_from_this();
  return [weak, step] {
    // The locked pointer also keeps the handler alive while the step runs, even if the step
    // completes the transition and other owners let go.
    if (auto self = weak.lock(); self && !self->completed_) ((*self).*step)();
  };
}

// More than a test: success claims the handler and queues its start, so a second call on the same
// handler returns false.
bool TransitionHandler::IsValid() {
  if (target_scene.empty() || target_scene == SceneLoaderBase::none_scene) {
    QuarnDebugExtensions::Error(kChannel, "Switch to Null scene is impossible!");
    return false;
  }
  if (loadStarted_ || completed_ || loadState != loadStateAwake) {
    QuarnDebugExtensions::Error(kChannel,
                                "The current transition is considered completed and cannot be "
                                "reused.");
    return false;
  }
  loadState = loadStateWaitOfPrepare;
  // Preparation is queued, not run here, so settings changed before it runs still count.
  NextFrameCall::Add(Step(&TransitionHandler::NextFrameInit));
  return true;
}

void TransitionHandler::NextFrameInit() {
  if (loadState != loadStateWaitOfPrepare) {
    QuarnDebugExtensions::Log(
        kChannel, "The call init the scene transition, was ignored since init already started.");
    return;
  }
  loadState = loadStatePrepare;
  PrepareTransition();
}

// Fades to full cover and then calls the given step, unless the handler has completed by then.
void TransitionHandler::CoverScreen(void (TransitionHandler::*covered)()) {
  ServiceFade::FadeScreen(1, fade_in_duration, Step(covered), fade_color);
}

void TransitionHandler::ScreenObscured() {
  if (allow_screen_obscured_event) SceneLoaderBase::ScreenObscured();
}

OfferReply TransitionHandler::CheckAllOffers(const std::string& current_scene) {
  const OfferReply reply = SceneLoaderBase::CheckAllOffers(current_scene, target_scene);
  if (completed_) return reply;  // an offer stopped the transition
  if (reply == OfferReply::ShowWithAds) {
    if (AdsInterop::isFullscreenAdVisible()) AdvertShown();
    WaitForAdvert();
  } else {
    ContinueLoad();
  }
  return reply;
}

void TransitionHandler::SubscribeAdvert() {
  if (!subscribed_) {
    std::weak_ptr<TransitionHandler> weak = weak_from_this();
    // The key of this and 1 identifies the delegate, which is how Unsubscribe can remove it with
    // an empty lambda.
    AdsInterop::OnFullscreenAdVisibilityChanged().Add(
        SafeEvent<bool>::Delegate::keyed(this, 1, [weak](bool visible) {
          if (auto self = weak.lock(); self && !self->completed_)
            self->ContinueLoadAfterAdsOfferDone(visible);
        }));
    subscribed_ = true;
  }
}

void TransitionHandler::WaitForAdvert() {
  // An advert that closed inside the show call has already started the load, which leaves nothing
  // to wait for.
  if (loadStarted_ || completed_) return;
  // Must come before the visibility test: ContinueLoadAfterAdsOfferDone ignores calls while
  // subscribed_ is false, so a refused advert would otherwise leave the screen covered.
  SubscribeAdvert();
  // An accepted advert is visible when the show call returns; a refused one never will be.
  if (!AdsInterop::isFullscreenAdVisible()) {
    QuarnDebugExtensions::Log(kChannel, "No full-screen advert is visible: continue transition");
    ContinueLoadAfterAdsOfferDone(false);
  }
}

void TransitionHandler::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  AdsInterop::OnFullscreenAdVisibilityChanged().Remove(
      SafeEvent<bool>::Delegate::keyed(this, 1, [](bool) {}));
}

// Works once per subscription: the first "hidden" notice unsubscribes and starts the load, and
// later ones fall out at the subscribed_ test.
void TransitionHandler::ContinueLoadAfterAdsOfferDone(bool adsVisible) {
  if (adsVisible || !subscribed_) return;
  Unsubscribe();
  QuarnDebugExtensions::Log(kChannel, "Continue transition after all offers done");
  ContinueLoad();
}

// Single entry to the loading phase for the advert, offer and direct paths; whichever comes first
// wins.
void TransitionHandler::ContinueLoad() {
  if (completed_) return;
  if (loadStarted_) {
    QuarnDebugExtensions::Log(kChannel,
                              "The call to continue loading the scene, after processing the Scene "
                              "Offers, was ignored since the load already started.");
    return;
  }
  QuarnDebugExtensions::Log(kChannel, std::string("Start load action of ") + typeName());
  StartLoadRoutine(LoadAction());
}

void TransitionHandler::StartLoadRoutine(engine::Routine routine) {
  loadStarted_ = true;
  // The first step runs inside Start and may complete the handler already (a progress
  // listener or a loading step that stops it): then the routine goes no further.
  engine::RoutineHandle handle = RoutineHandler::Start(std::move(routine));
  if (completed_)
    RoutineHandler::Stop(handle);
  else
    loadAction = handle;
}

bool TransitionHandler::Report(float progress) {
  SceneLoaderBase::ChangeLoadProgress(progress);
  return !completed_;
}

// Reopens ContinueLoad for a second routine. The offer simulation needs this, as it loads the
// offer scene first and runs LoadAction afterwards.
void TransitionHandler::ClearLoadAction() {
  loadAction = {};
  loadStarted_ = false;
}

void TransitionHandler::CompleteOffer(ISceneOffer* /*sceneOffer*/) {}

void TransitionHandler::Complete() {
  if (completed_) return;
  completed_ = true;
  Unsubscribe();
  EnsureEventSystem();
  if (visible_loading_ui) ServiceFade::HideLoadingUI();
  ServiceFade::FadeScreen(0, fade_out_duration, nullptr, fade_color);
  SceneLoaderBase::CompleteTransition(*this);
}

// Acts on the loader's current transition and does nothing when there is none. It still goes
// through Complete, so the cover is lifted and the loader is told.
void TransitionHandler::Stop() {
  TransitionPtr t = SceneLoaderBase::GetTransitionHandler();
  if (!t) return;
  QuarnDebugExtensions::Log(kChannel, "Stop transition action");
  // Both handles are taken out first, so the handler no longer refers to routines that are about
  // to be stopped.
  engine::RoutineHandle running = std::exchange(t->loadAction, {});
  engine::RoutineHandle covered = std::exchange(t->coveredAction, {});
  // The cover goes without a fade.
  t->fade_out_duration = 0;
  t->Complete();
  RoutineHandler::Stop(running);
  RoutineHandler::Stop(covered);
}

// ---- shared parts of the loading routines -------------------------------------------------------

float TransitionHandler::RealNow() {
  // Unscaled time keeps the minimum duration in real seconds when game time is slowed or paused.
  // Without an engine the clock reads 0.
  engine::Engine* eng = engine::Engine::current();
  return eng ? eng->time().unscaledTime : 0;
}

// With no resources to load it still gives up one frame.
engine::Routine TransitionHandler::RunLoadables() {
  if (EnumeratorPtr resources = SceneLoaderBase::LoadResourcesAction())
    co_await RunEnumerator(std::move(resources), "Loadable");
  else
    co_await engine::nextFrame();
}

engine::Routine TransitionHandler::AnimationWait(float start) const {
  if (animation_duration <= 0) co_return;
  // With animation_duration 2, a start at 10 and the clock at 11.5, 0.5 seconds remain; at 12 or
  // later there is no wait.
  const float rest = animation_duration - (RealNow() - start);
  if (rest > 0) co_await engine::realSeconds(rest);
}

// Falls back to the first scene when the target is not in the build or its load gives no
// operation. Returns null, after showing the no-connection screen, when that fails too.
std::shared_ptr<engine::SceneOperation> TransitionHandler::LoadTarget() {
  engine::SceneManager& scenes = engine::SceneManager::of(engine::Engine::get());
  QuarnDebugExtensions::Log(kChannel, "Load target scene: " + target_scene);
  const std::string first = SceneLoaderBase::first_scene();
  std::shared_ptr<engine::SceneOperation> op;
  if (scenes.isInBuild(target_scene)) op = scenes.loadSceneAsync(target_scene);
  if (!op && target_scene != first) {
    QuarnDebugExtensions::Warning(kChannel, "Scene " + target_scene +
                                                " is not in the build: loading the first scene " +
                                                first + " instead");
    // Overwritten so that the arrival test in LoadAndArrive looks for the scene really being
    // loaded; with the old name it would wait forever.
    target_scene = first;
    if (scenes.isInBuild(first)) op = scenes.loadSceneAsync(first);
  }
  if (!op) {
    QuarnDebugExtensions::Error(kChannel, "First scene " + first + " are not found.");
    SceneHooks::ShowNoConnection(true, true);
  }
  return op;
}

engine::Routine TransitionHandler::LoadAndArrive(float start, float scale, float offset,
                                                 bool (*arrived)(const std::string&)) {
  const TransitionPtr keep = shared_from_this();
  operation = LoadTarget();
  if (!operation || completed_) co_return;  // without a scene to arrive in it stays covered
  operation->allowSceneActivation = allow_done_transition;
  co_await AnimationWait(start);
  while (!operation->isDone()) {
    if (!Report(std::min(operation->progress() * scale + offset, 1.0f))) co_return;
    co_await engine::nextFrame();
  }
  if (!Report(1)) co_return;
  while (!allow_done_transition || !arrived(target_scene)) co_await engine::nextFrame();
  Complete();
}

// ---- the default kind ---------------------------------------------------------------------------

void TransitionHandlerMain::PrepareTransition() {
  QuarnDebugExtensions::Log(kChannel, "Prepare default transition");
  // The cast to a base member pointer is valid because Step calls it on this same object, which
  // really has the derived type.
  CoverScreen(static_cast<void (TransitionHandler::*)()>(&TransitionHandlerMain::ChangeScene));
}

void TransitionHandlerMain::ChangeScene() {
  ScreenObscured();
  // The notification above can lead to Stop; without this test, offers would be checked for a
  // finished transition.
  if (completed()) return;
  CheckAllOffers(SceneLoaderBase::GetCurrentSceneName());
}

engine::Routine TransitionHandlerMain::LoadAction() {
  const TransitionPtr keep = shared_from_this();
  if (visible_loading_ui) ServiceFade::ShowLoadingUI();
  if (!Report(0.01f)) co_return;
  const float start = RealNow();
  if (handle_loadables) co_await RunLoadables();
  if (completed()) co_return;
  co_await LoadAndArrive(start, 1.0f, 0.05f, activeSceneIs);
}

// ---- through an empty scene ---------------------------------------------------------------------

TransitionViaEmpty::TransitionViaEmpty(std::string target, float duration)
    : TransitionHandler(std::move(target), duration) {}

void TransitionViaEmpty::PrepareTransition() {
  QuarnDebugExtensions::Log(kChannel, "Prepare transition via empty");
  CoverScreen(static_cast<void (TransitionHandler::*)()>(&TransitionViaEmpty::SceneFaded));
}

void TransitionViaEmpty::SceneFaded() {
  ScreenObscured();
  if (completed()) return;
  if (visible_loading_ui) ServiceFade::ShowLoadingUI();
  if (!Report(0.01f)) return;
  current_scene = SceneLoaderBase::GetCurrentSceneName();
  engine::RoutineHandle handle = RoutineHandler::Start(LoadEmptyScene());
  if (completed())
    RoutineHandler::Stop(handle);
  else
    coveredAction = handle;
}

engine::Routine TransitionViaEmpty::LoadEmptyScene() {
  const TransitionPtr keep = shared_from_this();
  QuarnDebugExtensions::Log(kChannel, "Load empty scene");
  engine::SceneManager& scenes = engine::SceneManager::of(engine::Engine::get());
  if (!scenes.findScene(SceneLoaderBase::none_scene))
    scenes.createScene(SceneLoaderBase::none_scene);
  if (auto unload = scenes.unloadSceneAsync(current_scene)) {
    while (!unload->isDone()) {
      if (!Report(unload->progress() * 0.5f)) co_return;
      co_await engine::nextFrame();
    }
  }
  if (engine::Scene* none = scenes.findScene(SceneLoaderBase::none_scene))
    scenes.setActiveScene(*none);
  if (completed()) co_return;
  CheckAllOffers(current_scene);
}

void TransitionViaEmpty::AdvertShown() {
  ServiceFade::SetAlpha(0);  // nothing may cover the advert; loading covers the screen again
}

engine::Routine TransitionViaEmpty::LoadAction() {
  const TransitionPtr keep = shared_from_this();
  ServiceFade::SetAlpha(1);
  const float start = RealNow();
  if (handle_loadables) co_await RunLoadables();
  if (completed()) co_return;
  co_await LoadAndArrive(start, 0.5f, 0.6f, SceneLoaderBase::IsSceneActive);
}

}  // namespace Quarn
