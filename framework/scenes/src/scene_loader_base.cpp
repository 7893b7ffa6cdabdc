/*
 * Holds the state of scene switching: the one running transition, the loadables it must wait for
 * and the offers that may redirect it. A switch creates a handler and ApplyTransition accepts it
 * only if none is running; CompleteTransition frees the place again. CheckAllOffers asks the
 * offers, which may queue loadables or change the target, and LoadResources then works through the
 * queue one loadable at a time while reporting progress. Exceptions from offers and loadables are
 * logged, so that one failing entry does not end the transition.
 */
#include "quarn/scenes/scene_loader_base.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "quarn/core/atomic_event.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"
#include "quarn/core/startup.h"
#include "quarn/scenes/scene_hooks.h"
#include "quarn/scenes/scene_offer_base.h"
#include "quarn/scenes/transition_handler.h"

namespace Quarn {

namespace {

constexpr QuarnDebug kChannel = QuarnDebug::SceneLoader;

struct LoaderState {
  std::list<LoadablePtr> loadables;
  // Kept in ascending priority; CheckAllOffers reads it from the back.
  std::vector<std::shared_ptr<ISceneOffer>> offers;
  // Tells a list not built yet from one that is built and empty.
  bool offersCreated = false;
  SafeEvent<> screenObscured;
  // The target that an offer's redirect pushed aside.
  std::optional<std::string> suspended_scene;
  std::string previous_scene = SceneLoaderBase::none_scene;
  TransitionPtr transition_handler;
};
LoaderState& state() {
  static LoaderState s;
  return s;
}
// Subscribing from another thread never races an invocation.
AtomicEvent<float>& progressListeners() {
  static AtomicEvent<float> event;
  return event;
}

void logException(std::string_view context, const std::exception_ptr& error) {
  try {
    // Rethrowing is how the type is found out: a std::exception is logged with its own details,
    // anything else goes to the general logger.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    QuarnDebugExtensions::Exception(kChannel, context, e);
  } catch (...) {
    CatchedException::Log(QuarnDebugExtensions::GetTag(kChannel) + std::string(context), error);
  }
}

// "Type:offer scene", as the offer lines name an offer.
std::string describe(const ISceneOffer& offer) {
  std::string scene;
  try {
    scene = offer.OfferScene().value_or("");
  } catch (...) {
    // A throwing offer still gets a name, so a log line about a faulty offer does not raise a
    // second exception.
    scene = "?";
  }
  return QuarnDebugExtensions::TypeNameOf(offer) + ":" + scene;
}

void sortByPriority(std::vector<std::shared_ptr<ISceneOffer>>& list) {
  // Equal priorities keep the order in which they were added; since the list is asked from the
  // back, the later one of two equals is asked first.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a->priority() < b->priority(); });
}

}  // namespace

// ---- switching ----------------------------------------------------------------------------------

TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target_scene, float fade_duration) {
  return ApplyTransition(std::make_shared<TransitionHandlerMain>(target_scene, fade_duration));
}

TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target_scene, float fade_duration,
                                             engine::LoadMode /*scene_load_mode*/) {
  return SwitchToScene(target_scene, fade_duration);
}

TransitionPtr SceneLoaderBase::SwitchToScene(const std::string& target_scene,
                                             TransitionMethod transition_type, float fade_duration,
                                             engine::LoadMode /*scene_load_mode*/) {
  // Default is resolved first, so that a None from the settings also leads to a fade of zero.
  if (transition_type == TransitionMethod::Default)
    transition_type = QuarnSettings::settings().transition_method;
  if (transition_type == TransitionMethod::None) fade_duration = 0;
  return SwitchToScene(target_scene, fade_duration);
}

TransitionPtr SceneLoaderBase::SwitchViaEmpty(const std::string& target_scene) {
  return ApplyTransition(std::make_shared<TransitionViaEmpty>(target_scene, -1));
}

TransitionPtr SceneLoaderBase::SimulateTransition(Callback on_screen_obscured, Callback show_ads,
                                                  float override_duration) {
  return ApplyTransition(std::make_shared<SimulationTransitionHandler>(
      std::move(on_screen_obscured), std::move(show_ads), override_duration));
}

TransitionPtr SceneLoaderBase::SimulateTransition(const std::string& name,
                                                  Callback on_screen_obscured,
                                                  float override_duration) {
  return ApplyTransition(std::make_shared<SimulationTransitionOffersHandler>(
      name, std::move(on_screen_obscured), override_duration));
}

TransitionPtr SceneLoaderBase::ApplyTransition(TransitionPtr handler) {
  LoaderState& s = state();
  // The caller gets the running transition back, not the one it passed in, which is dropped.
  if (s.transition_handler) {
    QuarnDebugExtensions::Error(
        kChannel,
        "There is still a transition to the scene, so the next transition is impossible!");
    return s.transition_handler;
  }
  if (handler && handler->IsValid()) {
    s.transition_handler = handler;
    QuarnDebugExtensions::Log(
        kChannel, std::string("Apply ") + handler->typeName() + ": " + handler->target_scene);
  }
  // This is null when the handler was null or not valid, so callers must be ready for that.
  return s.transition_handler;
}

TransitionPtr SceneLoaderBase::SwithToFirstScene() {
  return SwitchToScene(first_scene(), -1);
}

void SceneLoaderBase::StaticAwake() {
  AwakeStatic::Done("SceneLoaderBase");
  // The first switch is put off to the end of the frame, and happens only when the game started in
  // the zero scene.
  if (GetCurrentSceneName() == zero_scene)
    RoutineHandler::Start(Instructions::EndOfFrame(), [] { SwithToFirstScene(); });
  // Outside the editor there is nothing to prepare when the game starts in another scene.
}

void SceneLoaderBase::RegisterStartupRoutine() {
  StartupRoutines::Register("SceneLoaderBase.StaticAwake", StartupPhase::AfterFirstScene,
                            [] { StaticAwake(); });
}

// ---- loadables ----------------------------------------------------------------------------------

std::list<LoadablePtr>& SceneLoaderBase::loaddable_list() {
  return state().loadables;
}

void SceneLoaderBase::AddLoadable(LoadablePtr loadable) {
  // Finished loadables are not queued. Duplicates are not filtered here; LoadResources handles
  // each object once.
  if (loadable && !loadable->isDone()) state().loadables.push_back(std::move(loadable));
}

void SceneLoaderBase::RemoveLoadable(const LoadablePtr& loadable) {
  // Removal goes by identifier, so other loadables with the same identifier leave the list too.
  if (loadable && !loadable->isDone()) RemoveLoadable(loadable->identifier());
}

void SceneLoaderBase::RemoveLoadable(const std::string& identifier) {
  if (identifier.empty()) return;
  auto& list = state().loadables;
  for (auto it = list.begin(); it != list.end();) {
    if (*it && (*it)->identifier() == identifier) {
      // This copy keeps the loadable alive after the erase, so Dispose runs on an entry that is
      // already off the list.
      LoadablePtr gone = *it;
      it = list.erase(it);
      try {
        gone->Dispose();
      } catch (...) {
        logException("Loadable", std::current_exception());
      }
    } else {
      ++it;
    }
  }
}

bool SceneLoaderBase::IsResourcesAreWaiting() {
  auto& list = state().loadables;
  const bool waiting =
      std::any_of(list.begin(), list.end(), [](const LoadablePtr& l) { return l && !l->isDone(); });
  // The query also cleans up: once nothing is waiting, finished and null entries are dropped.
  if (!waiting) list.clear();
  return waiting;
}

EnumeratorPtr SceneLoaderBase::LoadResourcesAction() {
  if (IsResourcesAreWaiting()) return std::make_shared<LoadResources>();
  QuarnDebugExtensions::Log(kChannel, "Not found waiting respurces for target scene");
  // Null stands for nothing to wait for; the caller must check it before driving the steps.
  return nullptr;
}

// ---- offers -------------------------------------------------------------------------------------

std::vector<std::shared_ptr<ISceneOffer>>& SceneLoaderBase::mutableOffers() {
  LoaderState& s = state();
  if (s.offersCreated) return s.offers;
  // Set before the offers are created: an offer that calls back into the loader from its creation
  // gets the list as it stands instead of starting the creation again.
  s.offersCreated = true;
  s.offers.reserve(4);
  for (const auto& entry : InitializeSceneOfferAttribute::Entries()) {
    try {
      std::shared_ptr<ISceneOffer> offer = entry.create ? entry.create() : nullptr;
      if (!offer) {
        QuarnDebugExtensions::Error(kChannel, "Offer " + entry.typeName + " are not ISceneOffer");
        continue;
      }
      if (offer->IsEmpty()) continue;
      // One object may be returned by several entries; it is listed once.
      if (std::none_of(s.offers.begin(), s.offers.end(), [&](auto& o) { return o == offer; }))
        s.offers.push_back(std::move(offer));
    } catch (...) {
      logException("create offer", std::current_exception());
    }
  }
  if (!s.offers.empty()) sortByPriority(s.offers);
  QuarnDebugExtensions::Log(kChannel,
                            "Initialize Scene Offers count: " + std::to_string(s.offers.size()));
  return s.offers;
}

const std::vector<std::shared_ptr<ISceneOffer>>& SceneLoaderBase::offers_list() {
  return mutableOffers();
}

bool SceneLoaderBase::HasOffer(const ISceneOffer* offer) {
  const auto& list = mutableOffers();
  return std::any_of(list.begin(), list.end(), [&](auto& o) { return o.get() == offer; });
}

void SceneLoaderBase::AddOffer(std::shared_ptr<ISceneOffer> offer) {
  if (!offer) return;
  // Starts as true so that an offer whose IsEmpty throws is treated as empty and not added.
  bool empty = true;
  try {
    empty = offer->IsEmpty();
  } catch (...) {
    logException("offer", std::current_exception());
  }
  if (empty) return;  // nothing to do here: never asked
  auto& list = mutableOffers();
  if (HasOffer(offer.get())) return;
  // Taken before the move below, which leaves `offer` null.
  const std::string name = describe(*offer);
  list.push_back(std::move(offer));
  sortByPriority(list);
  QuarnDebugExtensions::Log(kChannel, "Add Scene Offer: " + name);
}

void SceneLoaderBase::RemoveOffer(const ISceneOffer* offer) {
  LoaderState& s = state();
  // A list not built yet is left unbuilt: there is nothing in it to remove.
  if (!offer || !s.offersCreated) return;
  auto it =
      std::find_if(s.offers.begin(), s.offers.end(), [&](auto& o) { return o.get() == offer; });
  if (it == s.offers.end()) return;
  // Logged before the erase, since the list may hold the last reference to the offer.
  QuarnDebugExtensions::Log(kChannel, "Remove Scene Offer: " + describe(*offer));
  s.offers.erase(it);
}

bool SceneLoaderBase::TrySetPreviousSceneName(const std::string& scene) {
  for (const auto& offer : state().offers) {
    if (!offer) continue;
    try {
      // A scene that belongs to an offer is not recorded, so the previous scene stays the last one
      // that was no offer's. An offer without a scene never matches.
      if (offer->OfferScene() == scene) return false;
    } catch (...) {
      logException("offer", std::current_exception());  // cannot name its scene: not this one
    }
  }
  state().previous_scene = scene;
  return true;
}

OfferReply SceneLoaderBase::CheckAllOffers(const std::string& current_name,
                                           const std::string& target_name) {
  // Copies: an offer's redirect changes the transition's target, which the caller may pass.
  const std::string current_scene = current_name, target_scene = target_name;
  LoaderState& s = state();
  auto& list = mutableOffers();
  // With no offers the result is the same as when all of them skip: no suspended scene, and the
  // current one becomes the previous.
  if (list.empty()) {
    QuarnDebugExtensions::Log(kChannel, "Check Scene Offers skipped, offers not found");
    s.suspended_scene.reset();
    TrySetPreviousSceneName(current_scene);
    QuarnDebugExtensions::Log(kChannel, "All Offers are checked and skipped");
    return OfferReply::Skipped;
  }
  QuarnDebugExtensions::Log(kChannel, "Check Scene Offers found: " + std::to_string(list.size()));
  // A snapshot: an offer may add or remove offers while it is asked. Each is asked once, and
  // one removed meanwhile is not asked any more.
  const std::vector<std::shared_ptr<ISceneOffer>> snapshot = list;
  // Walks from the highest priority down. The test reads i before lowering it, so a size of 3
  // gives 2, 1, 0 and the unsigned index never wraps inside the loop.
  for (size_t i = snapshot.size(); i-- > 0;) {
    const std::shared_ptr<ISceneOffer>& offer = snapshot[i];
    if (!HasOffer(offer.get())) continue;
    // An offer whose IsValid throws counts as invalid and is removed for good. The snapshot still
    // owns it, so `offer` stays usable after RemoveOffer.
    bool valid = false;
    try {
      valid = offer->IsValid();
    } catch (...) {
      logException("offer", std::current_exception());
    }
    if (!valid) {
      QuarnDebugExtensions::Log(kChannel,
                                "Check Scene Offers removed invalid: " + describe(*offer));
      RemoveOffer(offer.get());
      continue;
    }
    OfferReply reply = OfferReply::Skipped;
    try {
      reply = offer->TryShow(current_scene, target_scene);
    } catch (...) {
      logException("offer", std::current_exception());
      // An offer that throws counts as skipped, and the next one is asked; unlike an invalid one
      // it stays listed.
      reply = OfferReply::Skipped;
    }
    if (reply == OfferReply::ShownNoAds) {
      QuarnDebugExtensions::Log(
          kChannel, "Scene Offer redirect to " + GetTargetSceneName() + ": " + describe(*offer));
      // Going from A to B with an offer that redirects to C, B is kept here, while the
      // transition's own target is already C.
      s.suspended_scene = target_scene;
      TrySetPreviousSceneName(current_scene);
      return reply;
    }
    if (reply == OfferReply::ShowWithAds) {
      // The original target stands in this case, so nothing is left to come back to. The offers
      // below this one are not asked.
      s.suspended_scene.reset();
      QuarnDebugExtensions::Log(kChannel, "Scene Offer Shown with Ads: " + describe(*offer));
      TrySetPreviousSceneName(current_scene);
      return reply;
    }
  }
  s.suspended_scene.reset();
  TrySetPreviousSceneName(current_scene);
  QuarnDebugExtensions::Log(kChannel, "All Offers are checked and skipped");
  return OfferReply::Skipped;
}

// ---- events -------------------------------------------------------------------------------------

SafeEvent<>& SceneLoaderBase::OnScreenObscured() {
  return state().screenObscured;
}

void SceneLoaderBase::ScreenObscured() {
  QuarnDebugExtensions::Log(kChannel, "Call Screen Obscured event");
  state().screenObscured.Invoke();
}

void SceneLoaderBase::AddLoadProgressListener(ProgressListener listener) {
  progressListeners().Add(std::move(listener));
}

void SceneLoaderBase::RemoveLoadProgressListener(const ProgressListener& listener) {
  // Found by equality, so the caller must pass a listener equal to the one it added.
  progressListeners().Remove(listener);
}

void SceneLoaderBase::ChangeLoadProgress(float percent) {
  progressListeners().InvokeEach(
      [](const std::exception_ptr& error) { logException("OnLoadProgressChange", error); },
      percent);
}

// ---- queries ------------------------------------------------------------------------------------

bool SceneLoaderBase::IsLoadingLevel() {
  return state().transition_handler != nullptr;
}

TransitionPtr SceneLoaderBase::GetTransitionHandler() {
  return state().transition_handler;
}

std::string SceneLoaderBase::GetCurrentSceneName() {
  engine::Engine* eng = engine::Engine::current();
  // Without an engine the name is empty, so comparisons with real scene names simply fail.
  return eng ? eng->activeScene().name() : std::string();
}

std::string SceneLoaderBase::GetTargetSceneName() {
  if (const auto& t = state().transition_handler) return t->target_scene;
  return GetCurrentSceneName();
}

void SceneLoaderBase::SetTargetScene(const std::string& scene) {
  if (const auto& t = state().transition_handler) {
    // Changes the running handler in place; this is how an offer can redirect a transition while
    // it is being asked.
    t->target_scene = scene;
    return;
  }
  QuarnDebugExtensions::Error(
      kChannel, "You can set the target scene only when switching the scene transition.");
}

std::string SceneLoaderBase::GetSuspendedSceneName() {
  return state().suspended_scene.value_or("");
}

std::string SceneLoaderBase::GetPreviousSceneName() {
  return state().previous_scene;
}

bool SceneLoaderBase::IsSceneActive(const std::string& scene_name) {
  engine::Engine* eng = engine::Engine::current();
  if (!eng) return false;
  const engine::Scene& active = eng->activeScene();
  if (detail::equalsIgnoreCase(active.name(), scene_name)) return true;
  // The scene with build index 0 also answers to none_scene, in addition to its own name.
  return active.buildIndex() == 0 && detail::equalsIgnoreCase(scene_name, none_scene);
}

std::string SceneLoaderBase::first_scene() {
  return QuarnSettings::settings().first_scene_name;
}

float SceneLoaderBase::transition_duration() {
  return QuarnSettings::settings().transition_duration;
}

void SceneLoaderBase::CompleteTransition(TransitionHandler& handler) {
  QuarnDebugExtensions::Log(
      kChannel, std::string("Complete ") + handler.typeName() + ": " + handler.target_scene);
  LoaderState& s = state();
  // Only the registered handler frees the place, so a late call from another one cannot drop a
  // running transition. The reset may destroy the handler, which is why the log line comes first.
  if (s.transition_handler.get() == &handler) s.transition_handler.reset();
}

void SceneLoaderBase::Reset() {
  LoaderState& s = state();
  s.loadables.clear();
  s.offers.clear();
  // The next use of the offers builds them again from the registered entries.
  s.offersCreated = false;
  s.screenObscured.Clear();
  s.suspended_scene.reset();
  s.previous_scene = none_scene;
  s.transition_handler.reset();
  progressListeners().Clear();
}

// ---- loading the waiting loadables --------------------------------------------------------------

LoadResources::LoadResources()
    : owner_(state().transition_handler), madeInTransition_(state().transition_handler != nullptr) {
  // The leading space separates the text from the byte counts that HandleMessage puts in front of
  // it.
  loading_message = SceneHooks::CurrentLanguage() == Language::Russian
                        ? " Пожалуйста, подождите, скачивается обновление."
                        : " Please wait, the update is downloading.";
  QuarnDebugExtensions::Log(
      kChannel, "Load resources for scene count: " + std::to_string(state().loadables.size()));
}

bool LoadResources::MoveNext() {
  // Drops the last wait, and with it that step's hold on its loadable.
  current_ = {};
  auto& list = state().loadables;
  if (continueLoad) {
    continueLoad = false;
    size_t position = 0;
    // Each call searches from the start, because loadables may have been added or removed during
    // the last wait.
    for (const LoadablePtr& entry : list) {
      // A failed loadable never becomes done; without the handled_ check it would be picked again
      // on each call and the loader would not end.
      if (entry && !entry->isDone() &&
          std::find(handled_.begin(), handled_.end(), entry) == handled_.end()) {
        continueLoad = true;
        // The share of entries before this one: the third of four starts at 2 / 4 = 0.5.
        done_percent = float(position) / float(list.size());
        handled_.push_back(entry);
        LoadablePtr loadable = entry;
        // The wait captures a plain `this`, so the loader must still be alive when the wait is
        // started; from then on the routine owns a reference.
        current_.wait = [loadable, this] { return HandleLoadable(loadable, shared_from_this()); };
        return true;
      }
      ++position;
    }
  }
  if (service_mes) {
    SceneHooks::HideServiceMessage();
    service_mes = false;
  }
  // Entries that failed are dropped too, so they do not hold up the transition or carry over to
  // the next one.
  list.clear();
  QuarnDebugExtensions::Log(kChannel, "Load resources for scene done!");
  return false;
}

bool LoadResources::Stopped() const {
  // A loader made outside a transition has no owner whose end could stop it.
  if (!madeInTransition_) return false;
  const TransitionPtr owner = owner_.lock();
  // The owner is held weakly, so the loader does not prolong the transition's life; an owner
  // already destroyed counts as stopped.
  return !owner || owner->completed();
}

void LoadResources::UpdateLoadPercent(float progress) {
  const size_t count = std::max<size_t>(state().loadables.size(), 1);
  // With four loadables, done_percent 0.5 and progress 0.4, the goal is 0.5 + 0.4 / 4 = 0.6. The
  // count is at least 1, which avoids dividing by zero.
  const float goal = done_percent + progress / float(count);
  engine::Engine* eng = engine::Engine::current();
  const float frame = eng ? eng->time().deltaTime : 0;
  // The shown value moves towards the goal by at most the frame time per call: at one call a
  // frame, going from 0 to 1 takes about a second or more, even if the load is faster. It can move
  // back as well when the goal drops.
  if (std::abs(goal - load_percent) > frame)
    load_percent += goal > load_percent ? frame : -frame;
  else
    load_percent = goal;
  SceneLoaderBase::ChangeLoadProgress(load_percent);
}

void LoadResources::HandleMessage(const std::string& progressBytes) {
  if (!progressBytes.empty()) {
    // The panel is opened once and afterwards just gets new text; service_mes remembers that it is
    // open, so that MoveNext can close it at the end.
    if (!service_mes) {
      SceneHooks::ShowServiceMessage(loading_message);
      service_mes = true;
    }
    SceneHooks::SetServiceMessageText(progressBytes + loading_message);
  } else if (service_mes) {
    SceneHooks::HideServiceMessage();
    service_mes = false;
  }
}

engine::Routine HandleLoadable(LoadablePtr loadable, std::shared_ptr<LoadResources> loader) {
  QuarnDebugExtensions::Log(kChannel, "Load resources for scene: " + loadable->identifier());
  EnumeratorPtr steps;
  try {
    steps = loadable->GetEnumerator();
  } catch (...) {
    // `steps` stays null after an exception, so the loading is skipped and the routine goes
    // straight to its final wait.
    logException("Loadable", std::current_exception());
  }
  // Checked after GetEnumerator, so a transition that has ended by then starts no further steps.
  if (steps && !loader->Stopped()) {
    // The reports hold what they read: a step may stop the transition, and with it the
    // routines above this one. Named, not temporaries of the awaited call, so that each is
    // destroyed once with this frame.
    std::function<void()> afterStep = [loadable, loader] {
      // Checked again on each report, since a step may have ended the transition; a stopped loader
      // no longer moves the progress.
      if (!loader->Stopped()) loader->UpdateLoadPercent(loadable->progress());
    };
    std::function<void()> afterResume = [loadable, loader] {
      if (!loader->Stopped()) loader->HandleMessage(loadable->GetProgressBytesString());
    };
    co_await RunEnumerator(std::move(steps), "Loadable", std::move(afterStep),
                           std::move(afterResume));
  }
  // Reached with or without steps, so even a loadable that could not start takes until the end of
  // a frame before the next one is picked.
  co_await engine::endOfFrame();
}

}  // namespace Quarn
