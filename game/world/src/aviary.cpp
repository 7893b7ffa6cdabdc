/*
 * Holds one aviary's payments and turns them into a stage, which decides the objects shown. Each
 * aviary reads its stored payment at start and then asks the level to recheck the stages; the
 * level acts once every aviary in its list has loaded. Payments are stored under the object's
 * GUID, and without one they are neither read nor written.
 */
#include "game/world/aviary.h"

#include "engine/ui/image.h"
#include "engine/ui/world_label.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/units/ai_zone.h"
#include "game/units/helper.h"
#include "game/units/pet.h"
#include "game/world/level.h"
#include "game/world/level_objects.h"

namespace petshop {

std::string_view AviaryStageName(AviaryStage s) {
  switch (s) {
    case AviaryStage::None:
      return "None";
    case AviaryStage::Open:
      return "Open";
    case AviaryStage::Build:
      return "Build";
    case AviaryStage::Closed:
      return "Closed";
  }
  return "?";
}

AIZone* Aviary::GetAIZone() const {
  return aiZone.get();
}
AIZone* Aviary::AroundZone() const {
  return aroundZone.get();
}

int Aviary::PetCount() const {
  int n = 0;
  for (const auto& p : Pets)
    if (p) ++n;
  return n;
}

void Aviary::SetStage(AviaryStage s) {
  // An unchanged stage touches nothing, the price label included, so a change of SpendToBuild
  // alone needs its own UpdateCostText call.
  if (s == stage_) return;
  stage_ = s;
  if (model) model->setActive(s == AviaryStage::Open);
  // The plot shows in both unopened stages: with the lock while Closed, with the icon while Build.
  if (buildPlace) buildPlace->setActive(s != AviaryStage::Open);
  if (lockPlace) lockPlace->setActive(s == AviaryStage::Closed);
  if (iconPlace) iconPlace->setActive(s == AviaryStage::Build);
  UpdateCostText();
}

AviaryStage Aviary::CheckStage() const {
  // Payment is tested first, so a fully paid aviary is Open whatever the previous one's stage, and
  // one that costs 0 is open from the outset. With 30 of 50 paid it is Build if the previous
  // aviary is open or absent, else Closed. The previous aviary's current stage is read, so that
  // one has to be set first.
  if (SpendToBuild >= buildCost) return AviaryStage::Open;
  if (!prevAviary) return AviaryStage::Build;
  return prevAviary->Stage() == AviaryStage::Open ? AviaryStage::Build : AviaryStage::Closed;
}

std::string Aviary::CostText() const {
  return std::to_string(buildCost - SpendToBuild) + "<sprite index=0>";
}

void Aviary::UpdateCostText() {
  if (costText) costText->text = CostText();
  // With 10 of 40 paid the ring is a quarter full; a cost of 0 counts as full and avoids the
  // division.
  if (engine::ui::Image* fill = costFill.get())
    fill->setFillAmount(buildCost > 0 ? float(SpendToBuild) / float(buildCost) : 1.0f);
}

std::string Aviary::SaveKey() const {
  const GUID* g = object().getComponent<GUID>();
  return g ? g->guid() : std::string();
}

void Aviary::StoreData() {
  // A save that comes before this aviary's first frame (a focus change during loading) must
  // not overwrite the payment it has not read yet.
  if (!IsLoaded) return;
  const std::string key = SaveKey();
  if (key.empty()) return;
  PlayerData::Instance().Vars.Set(key, std::to_string(SpendToBuild));
}

void Aviary::RestoreData() {
  const std::string key = SaveKey();
  if (key.empty())
    engine::Log::warning("Aviary '" + object().path() + "': no GUID, its payments are not saved");
  SpendToBuild = key.empty() ? 0 : PlayerData::Instance().RestoreInt(key, 0, 0, buildCost);
  // Must be set before the call below, because CheckAviaryStages gives up while a listed aviary is
  // not loaded.
  IsLoaded = true;
  if (Level* level = Level::Instance()) level->CheckAviaryStages();
}

void Aviary::onEnable() {
  LevelObjects::get().aviaries.join(this);
}

void Aviary::onDisable() {
  if (LevelObjects* o = LevelObjects::find()) o->aviaries.leave(this);
}

void Aviary::start() {
  RestoreData();
}

void Aviary::remapReferences(const engine::CloneMap& map) {
  prevAviary = map.map(prevAviary);
  aiZone = map.map(aiZone);
  aroundZone = map.map(aroundZone);
  model = map.map(model);
  buildPlace = map.map(buildPlace);
  lockPlace = map.map(lockPlace);
  iconPlace = map.map(iconPlace);
  costText = map.map(costText);
  costFill = map.map(costFill);
}

}  // namespace petshop
