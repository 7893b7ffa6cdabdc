/*
 * Runs the tutorial as an ordered list of steps, one current at a time. RestoreData picks the step
 * by its saved name and sets it up; after that update polls it, aims the hero's pointer at its
 * marker and, when the step reports itself complete, completes it and sets up the next live one.
 * The steps judge completion from the world: an aviary, the hub, the hero's goods, followers or
 * balance. Until RestoreData has run, update and StoreData do nothing. Running out of steps sets
 * isDone, which StoreData writes to the player's variables.
 */
#include "game/ui/tutorial.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/units/helper.h"
#include "game/units/pet.h"
#include "game/world/aviary.h"
#include "game/world/kassa.h"
#include "game/world/level_objects.h"
#include "game/world/player_controller.h"
#include "game/world/tomato_hub.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/localization/localization_text.h"

namespace petshop {

namespace {

engine::Ref<TutorialController> g_live;  // the controller that restored itself last

PlayerController* hero() {
  return PlayerController::Instance();
}

// Counts only references whose pet still exists, so an entry left by a destroyed pet does not hold
// up a step.
int liveFollowers(const PlayerController& p) {
  return int(std::count_if(p.FollowPets.begin(), p.FollowPets.end(),
                           [](const engine::Ref<Pet>& r) { return r.alive(); }));
}

void remapCalls(SceneEventList& list, const engine::CloneMap& map) {
  for (SceneCall& c : list.calls) c.target = map.map(c.target);
}

}  // namespace

// ---- scene callbacks --------------------------------------------------------------------

void SceneEventList::Invoke() const {
  // Scene objects are switched before the runtime listeners run, so a listener finds them in their
  // new state. Targets that are gone are skipped.
  for (const SceneCall& c : calls)
    if (engine::SceneObject* o = c.target.get()) o->setActive(c.active);
  runtime.invoke();
}

// ---- the step base ----------------------------------------------------------------------

bool TutorStep::OffScreen(const engine::Vec3& world) {
  const engine::Camera* cam = engine::Camera::main();
  // With no camera everything counts as off screen.
  return !cam || !cam->isVisible(world);
}

// True when the marker exists but is out of view: update shows the hero's pointer only while the
// marker itself cannot be seen.
bool TutorStep::IsArrowVisible() {
  engine::SceneObject* a = arrow.get();
  return a && OffScreen(a->transform().position());
}

engine::Vec3 TutorStep::GetArrowPos() {
  engine::Vec3 p = arrow ? arrow->transform().position() : engine::Vec3(0);
  p.y = 0;
  return p;
}

// An empty result stands for no key, no table yet or no such line; the play screen hides its hint
// panel for it.
std::string TutorStep::HintText() const {
  if (hintKey.empty()) return {};
  const Quarn::LocalizationText* table = Quarn::LocalizationManager::localization_text();
  const std::string* line = table ? table->Find(hintKey) : nullptr;
  return line ? *line : std::string();
}

void TutorStep::Setup() {
  if (engine::SceneObject* a = arrow.get()) a->setActive(true);
  OnSetup.Invoke();
}

void TutorStep::Complete() {
  if (engine::SceneObject* a = arrow.get()) a->setActive(false);
  OnComplete.Invoke();
  // The object's name is also what StoreData saves and SetStep looks up, so after a rename an old
  // save falls back to the first live step.
  CustomGameAnalytics::CompleteTutorialStep(object().name());
}

void TutorStep::remapReferences(const engine::CloneMap& map) {
  arrow = map.map(arrow);
  remapCalls(OnSetup, map);
  remapCalls(OnComplete, map);
}

// ---- the six kinds ----------------------------------------------------------------------

bool TutorStep1::IsComplete() {
  return aviary && aviary->Stage() == AviaryStage::Open;
}

void TutorStep1::remapReferences(const engine::CloneMap& map) {
  TutorStep::remapReferences(map);
  aviary = map.map(aviary);
}

bool TutorStep2::IsComplete() {
  return hub && hub->Mode() == TomatoHubMode::Open;
}

void TutorStep2::Setup() {
  TutorStep::Setup();
  // The second aviary is closed when this step begins, and Complete moves it on to Build. A
  // restore onto this step also comes through Setup and closes it again.
  if (Aviary* a = second.get()) a->SetStage(AviaryStage::Closed);
}

void TutorStep2::Complete() {
  TutorStep::Complete();
  if (Aviary* a = second.get()) a->SetStage(AviaryStage::Build);
}

void TutorStep2::remapReferences(const engine::CloneMap& map) {
  TutorStep::remapReferences(map);
  hub = map.map(hub);
  second = map.map(second);
}

bool TutorStep3::IsComplete() {
  PlayerController* p = hero();
  return p && p->Tomatos() > 0;
}

bool TutorStep4::IsComplete() {
  PlayerController* p = hero();
  return p && liveFollowers(*p) > 0;
}

// One marker in view is enough to hide the pointer. With an empty list none_of is true, and
// GetArrowPos falls back to the base arrow.
bool TutorStep4::IsArrowVisible() {
  return std::none_of(arrowList.begin(), arrowList.end(),
                      [](const engine::Ref<engine::SceneObject>& r) {
                        return r && !OffScreen(r->transform().position());
                      });
}

engine::Vec3 TutorStep4::GetArrowPos() {
  engine::Vec3 sum(0);
  int n = 0;
  for (const auto& r : arrowList)
    if (engine::SceneObject* o = r.get()) sum += o->transform().position(), ++n;
  if (n == 0) return TutorStep::GetArrowPos();
  // The pointer aims at the average of the live markers: with two at x = 2 and x = 6 it aims at x
  // = 4.
  return sum / float(n);
}

void TutorStep4::Setup() {
  TutorStep::Setup();
  engine::SceneObject* tpl = arrowTemplate.get();
  if (!tpl) {
    engine::Log::warning("TutorStep4 '" + object().name() + "': arrowTemplate is not set");
    return;
  }
  // A copy: the arrows are made while walking the live pets.
  const std::vector<Pet*> pets = LevelObjects::get().pets.items();
  for (Pet* pet : pets) {
    // Only pets that can be tamed at this moment get a marker. The copy is a child of its pet, so
    // it moves along with it.
    if (!pet->CanTame()) continue;
    engine::SceneObject* copy = engine::Engine::get().instantiate(*tpl, &pet->object());
    if (!copy) continue;
    copy->transform().setLocalPosition(tpl->transform().localPosition());
    copy->setActive(true);
    arrowList.push_back(copy);
  }
}

void TutorStep4::Complete() {
  TutorStep::Complete();
  // A marker may already be gone together with its pet, so each reference is checked before the
  // destroy.
  for (const auto& r : arrowList)
    if (engine::SceneObject* o = r.get()) engine::Engine::get().destroy(o);
  arrowList.clear();
}

void TutorStep4::remapReferences(const engine::CloneMap& map) {
  TutorStep::remapReferences(map);
  arrowTemplate = map.map(arrowTemplate);
  for (auto& r : arrowList) r = map.map(r);
}

bool TutorStep5::IsComplete() {
  PlayerController* p = hero();
  return p && liveFollowers(*p) == 0;
}

bool TutorStep6::IsComplete() {
  PlayerController* p = hero();
  return p && p->Balance() > 0;
}

void TutorStep6::OnUpdate() {
  Kassa* k = Kassa::Instance();
  // Overrides what Setup switched on: the marker shows only while the kassa holds money.
  if (engine::SceneObject* a = arrow.get()) a->setActive(k && k->Balance() > 0);
}

// ---- the controller ---------------------------------------------------------------------

std::string TutorialController::Step() const {
  TutorStep* s = currentStep.get();
  return s ? s->object().name() : std::string();
}

void TutorialController::SetStep(const std::string& name) {
  // A name that matches no live step, as with a fresh save, leaves this null and the first live
  // entry is taken instead.
  currentStep = nullptr;
  for (const auto& s : steps)
    if (s && s->object().name() == name) {
      currentStep = s;
      break;
    }
  if (!currentStep)
    for (const auto& s : steps)
      if (s) {
        currentStep = s;
        break;
      }
  if (TutorStep* s = currentStep.get())
    s->Setup();
  else
    engine::Log::error("TutorialController '" + object().name() + "': the steps list is empty");
}

TutorialController* TutorialController::Live() {
  return g_live.get();
}

std::string TutorialController::HintLine() const {
  if (isDone) return {};
  const TutorStep* s = currentStep.get();
  return s ? s->HintText() : std::string();
}

// The output is written only when the result is true.
bool TutorialController::TargetPosition(engine::Vec3& out) const {
  TutorStep* s = isDone ? nullptr : currentStep.get();
  if (!s) return false;
  out = s->GetArrowPos();
  return true;
}

bool TutorialController::AtFirstStep() const {
  if (isDone || !currentStep) return false;
  // The first live entry counts as the first step, even when dead entries stand before it.
  for (const auto& s : steps)
    if (s) return s == currentStep;
  return false;
}

bool TutorialController::Finished() {
  // The live controller is asked first because its isDone reaches the stored variables only
  // through StoreData.
  if (const TutorialController* live = g_live.get()) return live->isDone;
  return Helper::ToInt(PlayerData::Instance().Vars[kDoneKey], 0) != 0;
}

void TutorialController::RestoreData() {
  restored_ = true;
  g_live = this;
  const VarStorage& vars = PlayerData::Instance().Vars;
  // Read like every other stored value: anything but an integer counts as absent.
  isDone = Helper::ToInt(vars[kDoneKey], 0) != 0;
  if (!isDone) SetStep(vars[kStepKey]);
  if (isDone) HideMarkers();
  if (PlayerController* p = hero())
    if (engine::SceneObject* pointer = p->TutorArrow()) pointer->setActive(!isDone);
}

void TutorialController::HideMarkers() {
  // A finished tutorial shows none of its markers, whatever state the level left them in.
  for (const auto& s : steps)
    if (TutorStep* step = s.get())
      if (engine::SceneObject* a = step->arrow.get()) a->setActive(false);
}

void TutorialController::StoreData() {
  // A save before the first restore (a focus change while the level loads) would write the
  // defaults over the saved progress: not done, no step.
  if (!restored_) return;
  VarStorage& vars = PlayerData::Instance().Vars;
  vars.Set(kDoneKey, isDone ? "1" : "0");
  // A finished tutorial leaves the old step name in place; RestoreData does not read it once the
  // done flag is set.
  if (!isDone) vars.Set(kStepKey, Step());
}

void TutorialController::update() {
  if (isDone || !restored_) return;
  TutorStep* step = currentStep.get();
  if (!step) return;
  // Runs before the pointer and completion checks, so those see the marker as this frame leaves
  // it.
  step->OnUpdate();

  engine::SceneObject* pointer = nullptr;
  if (PlayerController* p = hero()) pointer = p->TutorArrow();
  if (pointer) {
    pointer->setActive(step->IsArrowVisible());
    pointer->transform().lookAt(step->GetArrowPos());
  }

  if (!step->IsComplete()) return;
  step->Complete();
  // A current step that is not in the list ends the tutorial, just as the last one does.
  auto it = std::find(steps.begin(), steps.end(), currentStep);
  auto next = it == steps.end() ? steps.end() : std::next(it);
  while (next != steps.end() && !*next) ++next;  // skip entries whose object is gone
  if (next == steps.end()) {
    isDone = true;
    currentStep = nullptr;
    if (pointer) pointer->setActive(false);
    return;
  }
  currentStep = *next;
  (*next)->Setup();
}

void TutorialController::remapReferences(const engine::CloneMap& map) {
  for (auto& s : steps) s = map.map(s);
  currentStep = map.map(currentStep);
}

}  // namespace petshop
