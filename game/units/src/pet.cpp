/*
 * Takes a pet from growing in, through being aimed at and tamed, to its jump into an aviary. Each
 * stage hands the AI another ability list, with the wait list covering the stretches in between.
 * The vision callbacks set inVision, and update turns that into a countdown that asks PetWorld to
 * fire when it runs out. TameStart, TameEnd and ToAviary belong in that order, since the last
 * undoes a material change made by the second.
 */
#include "game/units/pet.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/data/template.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/helper.h"
#include "game/units/pet_world.h"
#include "game/units/spawn_zone.h"
#include "game/world/cone_vision.h"
#include "game/world/level_objects.h"
#include "pet_motion.h"

namespace petshop {

using namespace pet_motion;

SpawnZone* Pet::GetSpawnZone() const {
  return spawnZone_.get();
}
void Pet::SetSpawnZone(SpawnZone* z) {
  spawnZone_ = z;
}
bool Pet::CanTame() const {
  return PetWorld::Current().HasOpenAviary(type);
}
int Pet::FirstAviaryIndex(PetType t) {
  return PetWorld::Current().FirstAviaryIndex(t);
}

engine::SceneObject& Pet::modelObject() {
  return model ? *model : object();
}

// Switches updatePosition off while a script moves the object, so that the agent and the script do
// not both set its place.
void Pet::setAgentFollowsObject(bool follows) {
  if (MoveAgent* m = GetMoveAgent())
    if (engine::NavAgent* a = m->Agent()) a->updatePosition = !follows;
}

// ---- appearing -----------------------------------------------------------------------------

void Pet::start() {
  startRoutine(AppearCrt(), "AppearCrt");
}

engine::Routine Pet::AppearCrt() {
  Prepare();
  if (MoveAgent* m = GetMoveAgent()) m->SetPriority(engine::gameRandom().range(10, 100));
  CurrentAI().SetActionList(waitAbilities);
  engine::Transform& t = modelObject().transform();
  // Read before the scale is set to zero, as this is the size the growth ends at.
  const engine::Vec3 from = t.localScale();
  t.setLocalScale(engine::Vec3(0));
  engine::Ref<engine::SceneObject> grown = &modelObject();
  co_await Helper::Crt(kGrowTime, [grown, from](float k) {
    // backOut passes 1 from a k of about 0.37, so the clamp gives the pet its full size there and
    // holds it, without the overshoot.
    if (engine::SceneObject* o = grown.get())
      o->transform().setLocalScale(from * std::min(1.0f, std::max(0.0f, backOut(k))));
  });
  IsTamed = false;
  CurrentAI().SetActionList(startAbilities);
  fireTimer = firePrepareTime;
  OnCaptureChange(0.0f, false);
  // Levels are announced counting from one: an aviary index of 0 goes out as 1.
  OnUnlockLevel(1 + FirstAviaryIndex(type));
}

// ---- every frame ---------------------------------------------------------------------------

void Pet::update() {
  const float dt = engine::Engine::get().time().deltaTime;
  CurrentAI().Update(dt);

  const bool canTame = CanTame();
  if (!inVision || !PetWorld::Current().CanFireTomato()) {
    fireTimer = std::min(firePrepareTime, fireTimer + dt);  // the aim drains back
  } else if (canTame && !IsTamed) {
    fireTimer -= dt;
    if (fireTimer <= 0) PetWorld::Current().FireTomato(*this);
  }

  // A preparation time of 0 fires at once: the ring never shows.
  const float aimed = firePrepareTime > 0 ? 1 - fireTimer / firePrepareTime : 1.0f;
  // With a preparation time of 2 and 0.5 left, the value sent is 0.75. The flag is true here only
  // for a pet in view whose kind has no open aviary.
  OnCaptureChange(IsTamed ? 0.0f : aimed, !canTame && inVision);
}

// ---- taming and moving on ------------------------------------------------------------------

void Pet::TameStart() {
  CurrentAI().SetActionList(waitAbilities);
  // This stops the countdown in update and makes IsVisible answer false, while inVision stays set
  // until the pet leaves the cone.
  IsTamed = true;
}

void Pet::TameEnd() {
  if (SpawnZone* z = GetSpawnZone()) z->RemovePet(*this);
  CurrentAI().SetActionList(followAbilities);
  // Added at the end because ToAviary takes off the last material; anything appended in between
  // would be removed in its place.
  if (tamedMaterial)
    if (engine::MeshRenderer* r = mainRenderer.get()) r->materials.push_back(tamedMaterial);
  if (tameFX) tameFX->instantiate(&object());
}

void Pet::ToAviary(Aviary* av) {
  CurrentAI().SetActionList(waitAbilities);
  // Without an aviary the pet jumps from its own position to one unit above it.
  const engine::Vec3 target =
      (av ? PetWorld::Current().AviaryPosition(*av) : transform().position()) + kOneUp;
  startRoutine(JumpAviaryCrt(target), "JumpAviaryCrt");
  if (tamedMaterial)
    if (engine::MeshRenderer* r = mainRenderer.get(); r && !r->materials.empty())
      r->materials.pop_back();
}

engine::Routine Pet::JumpAviaryCrt(engine::Vec3 target) {
  const engine::Vec3 from = transform().position();
  setAgentFollowsObject(true);
  engine::Ref<engine::SceneObject> self = &object();
  co_await Helper::Crt(kJumpTime, [self, from, target](float t) {
    if (engine::SceneObject* o = self.get()) o->transform().setPosition(arc(from, target, t));
  });
  setAgentFollowsObject(false);
  if (MoveAgent* m = GetMoveAgent()) m->UpdatePosition();
  CurrentAI().SetActionList(aviaryAbilities);
}

// ---- seen by the hero's cones --------------------------------------------------------------

void Pet::OnVisionEnter(ConeVision& v) {
  v.VisibleCount += 1;
  seenBy_ = &v;
  inVision = true;
  // Each entry restarts the aim in full, even if the last one had not drained back yet.
  fireTimer = firePrepareTime;
  PetWorld::Current().FireStart();
}

void Pet::OnVisionLeave(ConeVision& v) {
  v.VisibleCount -= 1;
  seenBy_.reset();
  inVision = false;
  PetWorld::Current().FireStop();
}

bool Pet::IsVisible(ConeVision& v) {
  return v.object().name() == "FireCone" && !IsTamed && PetWorld::Current().CanTame();
}

void Pet::onEnable() {
  LevelObjects::get().pets.join(this);
}

void Pet::onDisable() {
  if (LevelObjects* o = LevelObjects::find()) o->pets.leave(this);
}

void Pet::onDestroy() {
  // A pet destroyed in view settles what OnVisionEnter opened: one count on the cone and one
  // FireStop. Clearing the flag keeps that from happening twice.
  if (!inVision) return;
  if (ConeVision* v = seenBy_.get()) v->VisibleCount -= 1;
  PetWorld::Current().FireStop();
  inVision = false;
}

void Pet::remapReferences(const engine::CloneMap& map) {
  Unit::remapReferences(map);
  inVision = false;  // a copy is seen by nobody yet
  seenBy_.reset();
  OnCaptureChange.clear();  // the copy's own marker listens once it starts
  OnUnlockLevel.clear();
  // The copy has to use its own renderer and model, or it would scale and change those of the pet
  // it was made from.
  mainRenderer = map.map(mainRenderer);
  model = map.map(model);
}

}  // namespace petshop
