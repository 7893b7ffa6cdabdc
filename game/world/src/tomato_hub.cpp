/*
 * Keeps a garden bed that is bought in instalments. SpendToBuild holds the coins paid so far, the
 * label and bar are derived from it, and it is the only value saved. At start the stored sum is
 * read first and the mode follows from it, so a bed paid in full opens again without its mode
 * being stored.
 */
#include "game/world/tomato_hub.h"

#include "engine/ui/image.h"
#include "engine/ui/world_label.h"
#include "game/save/guid.h"
#include "game/save/player_data.h"
#include "game/units/helper.h"
#include "game/world/level_objects.h"

namespace petshop {

void TomatoHub::SetMode(TomatoHubMode m) {
  mode_ = m;
  if (model) model->setActive(m == TomatoHubMode::Open);
  if (buildPlace) buildPlace->setActive(m == TomatoHubMode::Build);
  UpdateCostText();
}

void TomatoHub::UpdateCostText() {
  if (costText) costText->text = std::to_string(buildCost - SpendToBuild) + "<sprite index=0>";
  // With 30 of 120 paid the bar is a quarter full. A free bed shows as full, which also avoids
  // dividing by zero.
  if (engine::ui::Image* fill = costFill.get())
    fill->setFillAmount(buildCost > 0 ? float(SpendToBuild) / float(buildCost) : 1.0f);
}

std::string TomatoHub::SaveKey() const {
  const GUID* g = object().getComponent<GUID>();
  return g ? g->guid() : std::string();
}

void TomatoHub::StoreData() {
  if (!restored_) return;  // an early save must not overwrite what it has not read yet
  const std::string key = SaveKey();
  if (!key.empty()) PlayerData::Instance().Vars.Set(key, std::to_string(SpendToBuild));
}

void TomatoHub::RestoreData() {
  const std::string key = SaveKey();
  // A bed without a GUID has no key: it starts unpaid and StoreData skips it.
  SpendToBuild = key.empty() ? 0 : PlayerData::Instance().RestoreInt(key, 0, 0, buildCost);
  restored_ = true;
}

void TomatoHub::onEnable() {
  LevelObjects::get().beds.join(this);
}

void TomatoHub::onDisable() {
  if (LevelObjects* o = LevelObjects::find()) o->beds.leave(this);
}

void TomatoHub::start() {
  RestoreData();
  TomatoHubMode m = startMode;
  if (startMode == TomatoHubMode::Build && SpendToBuild >= buildCost) m = TomatoHubMode::Open;
  SetMode(m);
}

void TomatoHub::remapReferences(const engine::CloneMap& map) {
  model = map.map(model);
  buildPlace = map.map(buildPlace);
  costText = map.map(costText);
  costFill = map.map(costFill);
}

}  // namespace petshop
