/*
 * Decides whether a scene offer may interrupt a transition and, if so, puts the offer's scene in
 * as the new target. The loader asks IsEmpty() when it builds its list, then IsValid() and
 * TryShow() during a check; OnComplete() later notes the time and continues the route.
 * SleeplessSceneBaseOffer answers the same calls just to switch the sleep timeout and does not
 * redirect. Offer types come from a static table filled by Register(), whose entries must be
 * present before the loader first builds its list.
 */
#include "quarn/scenes/scene_offer_base.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/data/scene_manager.h"
#include "engine/platform/application.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/scenes/transition_handler.h"

namespace Quarn {

namespace {
constexpr QuarnDebug kChannel = QuarnDebug::SceneLoader;

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

float gameNow() {
  engine::Engine* eng = engine::Engine::current();
  return eng ? eng->time().time : 0;
}

std::vector<InitializeSceneOfferAttribute::Entry>& table() {
  static std::vector<InitializeSceneOfferAttribute::Entry> t;
  return t;
}
}  // namespace

// ---- SceneOfferBase -----------------------------------------------------------------------------

bool SceneOfferBase::IsEmpty() const {
  const std::vector<std::string> scenes = ScenesList();
  if (IsInvalidScenesList(scenes)) return true;
  return IsInvalidOfferScene(OfferScene());
}

bool SceneOfferBase::IsInvalidOfferScene(const std::optional<std::string>& scene_name) {
  if (!scene_name || scene_name->empty() || *scene_name == SceneLoaderBase::none_scene) return true;
  return !SceneExistInBuild(*scene_name);
}

bool SceneOfferBase::SceneExistInBuild(const std::string& scene_name) {
  // Without an engine no scene counts as part of the build, so SceneOfferBase::IsEmpty() reports
  // true and the loader leaves the offer out.
  engine::Engine* eng = engine::Engine::current();
  return eng && engine::SceneManager::of(*eng).isInBuild(scene_name);
}

bool SceneOfferBase::CanBeShown(const std::string& current_scene) const {
  return engine::Application::internetReachability() != engine::NetworkReachability::NotReachable &&
         contains(ScenesList(), current_scene);
}

bool SceneOfferBase::IsDelayShowPassed(const std::string& current_scene) const {
  // The comparison is strict: with a last show at 100 and an interval of 60, the offer is held
  // back until the time is past 160.
  return gameNow() > last_show_time + Interval(current_scene);
}

OfferReply SceneOfferBase::TryShow(const std::string& current_scene, const std::string& target) {
  const std::string offer_scene = OfferScene().value_or("");
  if (target == offer_scene) {
    QuarnDebugExtensions::Error(kChannel, "You can't call transition to " + offer_scene +
                                              "! You must configure offer handler in "
                                              "CustomSettings scripts.");
    return OfferReply::Skipped;
  }
  // Being in the offer's own scene already rules it out, and a reload of the current scene does
  // too unless allowOnSameScene is set.
  if (current_scene == offer_scene || (!allowOnSameScene && current_scene == target))
    return OfferReply::Skipped;
  if (!IsDelayShowPassed(current_scene) || !CanBeShown(current_scene)) return OfferReply::Skipped;
  const OfferReply reply = OnShow(current_scene);
  if (reply == OfferReply::Skipped) return reply;
  // Done after OnShow() has agreed, so a skipped offer leaves the target untouched. It takes
  // effect only while a transition is running.
  SceneLoaderBase::SetTargetScene(offer_scene);
  return reply;
}

void SceneOfferBase::OnComplete() {
  // The time is stored before the route continues, so a check started by that step already sees
  // the new delay.
  last_show_time = gameNow();
  SceneOfferExtension::CompleteOffer(*this);
  OnClose();
}

std::string SceneOfferBase::target_scene() {
  return SceneLoaderBase::GetTargetSceneName();
}

// ---- SleeplessSceneBaseOffer --------------------------------------------------------------------

bool SleeplessSceneBaseOffer::IsEmpty() const {
  // A permanent wake setting needs no check per scene, so it is applied once here and the offer
  // reports itself empty.
  if (IsNeverSleepScreen()) {
    SetNeverSleep(true);
    return true;
  }
  return ScenesList().empty();
}

bool SleeplessSceneBaseOffer::IsValid() const {
  if (!ScenesList().empty()) return true;
  // The loader removes an invalid offer, so the normal timeout is restored while the offer can
  // still do it.
  SetNeverSleep(false);
  return false;
}

OfferReply SleeplessSceneBaseOffer::TryShow(const std::string& current_scene,
                                            const std::string& target_scene) {
  // The timeout follows the scene being entered, and the reply is Skipped so that offers of lower
  // priority are still asked.
  if (current_scene != target_scene) SetNeverSleep(IsNotSleep(target_scene));
  return OfferReply::Skipped;
}

bool SleeplessSceneBaseOffer::IsNotSleep(const std::string& target_scene) const {
  return contains(ScenesList(), target_scene);
}

void SleeplessSceneBaseOffer::SetNeverSleep(bool neverSleep) {
  engine::Application::setSleepTimeout(neverSleep ? engine::Application::kNeverSleep
                                                  : sleep_timeout);
}

// ---- completion ---------------------------------------------------------------------------------

void SceneOfferExtension::CompleteOffer(ISceneOffer& offer) {
  // A running transition finishes the offer itself. With none running, the offer's scene is
  // already open and the route goes on to the suspended scene.
  if (TransitionPtr transition = SceneLoaderBase::GetTransitionHandler()) {
    transition->CompleteOffer(&offer);
    return;
  }
  const std::string suspended = SceneLoaderBase::GetSuspendedSceneName();
  QuarnDebugExtensions::Log(kChannel, "Complete Offer and continue load: " + suspended);
  SceneLoaderBase::SwitchToScene(suspended, -1);
}

// ---- the table of offer types -------------------------------------------------------------------

bool InitializeSceneOfferAttribute::Register(std::string typeName, Factory create) {
  auto& t = table();
  // The first registration of a type name wins; a repeated one returns false and its factory is
  // not stored.
  if (std::any_of(t.begin(), t.end(), [&](const Entry& e) { return e.typeName == typeName; }))
    return false;
  t.push_back(Entry{std::move(typeName), std::move(create)});
  return true;
}

const std::vector<InitializeSceneOfferAttribute::Entry>& InitializeSceneOfferAttribute::Entries() {
  return table();
}

void InitializeSceneOfferAttribute::Reset() {
  table().clear();
}

}  // namespace Quarn
