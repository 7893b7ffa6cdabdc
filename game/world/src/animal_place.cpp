/*
 * Counts the pets gained of one kind, shows the number on a label and keeps it in the player's
 * saved variables under the object's GUID. Both the stored value read at start and each matching
 * PetGainData message pass through SetCount, which also drives the model's material and the
 * first-pet event. Messages are heard only between onEnable and onDisable.
 */
#include "game/world/animal_place.h"

#include "engine/render/mesh_renderer.h"
#include "engine/ui/world_label.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/units/helper.h"
#include "game/world/world_events.h"

namespace petshop {

void AnimalPlace::SetCount(int v) {
  counter = v;
  if (counterText) counterText->text = std::to_string(v);
  engine::MeshRenderer* r =
      model ? model->getComponentInChildren<engine::MeshRenderer>(true) : nullptr;
  // The first call, whatever its count, takes the front material off the renderer and keeps it in
  // mat. The first count above zero hands it back, so an empty display stays without it.
  if (!removeMat) {
    removeMat = true;
    if (r && !r->materials.empty()) {
      mat = r->materials.front();
      r->materials.erase(r->materials.begin());
    }
  }
  if (v > 0 && !addMat) {
    addMat = true;
    if (r && mat) r->setMaterial(mat);
    if (!loadMode) WorldEvents::get().OnCompleteCollectionZone(std::string(PetTypeName(type)));
  }
}

std::string AnimalPlace::SaveKey() const {
  const GUID* g = object().getComponent<GUID>();
  return g ? g->guid() : std::string();
}

void AnimalPlace::StoreData() {
  if (!restored_) return;  // an early save must not overwrite what it has not read yet
  const std::string key = SaveKey();
  if (!key.empty()) PlayerData::Instance().Vars.Set(key, std::to_string(counter));
}

void AnimalPlace::RestoreData() {
  const std::string key = SaveKey();
  if (key.empty())
    engine::Log::warning("AnimalPlace '" + object().path() + "': no GUID, its count is not saved");
  // A stored count of 3 restores the look, but loadMode keeps SetCount from announcing a first pet
  // again.
  loadMode = true;
  SetCount(key.empty() ? 0
                       : PlayerData::Instance().RestoreInt(key, 0, 0, PlayerData::kMaxStoredCount));
  loadMode = false;
  restored_ = true;
}

void AnimalPlace::start() {
  RestoreData();
}

void AnimalPlace::onEnable() {
  Messenger::AddListener<PetGainData>(handler());
}
void AnimalPlace::onDisable() {
  Messenger::RemoveListener<PetGainData>(handler());
}

void AnimalPlace::OnPetGain(const PetGainData& data) {
  if (data.type == type) SetCount(counter + 1);
}

void AnimalPlace::remapReferences(const engine::CloneMap& map) {
  model = map.map(model);
  counterText = map.map(counterText);
}

}  // namespace petshop
