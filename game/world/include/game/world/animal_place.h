#pragma once
// A collection display for one pet kind: counts every pet of that kind the hero has delivered
// into an aviary and lights its model up when the first one arrives. Deliveries arrive as
// PetGainData messages.

#include <memory>
#include <string>

#include "engine/core.h"
#include "game/save/isaveable.h"
#include "game/units/pet_type.h"
#include "game/world/messenger.h"

namespace engine {
class Material;
namespace ui {
class WorldLabel;
}
}  // namespace engine

namespace petshop {

class AnimalPlace : public engine::Component, public ISaveable {
 public:
  // ---- authored ----
  PetType type = PetType::Hamster;         // the kind it counts
  engine::Ref<engine::SceneObject> model;  // its first renderer below is the one changed
  engine::Ref<engine::ui::WorldLabel> counterText;

  // ---- run time ----
  int counter = 0;
  bool removeMat = false;                 // the renderer's first material has been taken off
  bool addMat = false;                    // ... and put back
  std::shared_ptr<engine::Material> mat;  // the taken material
  bool loadMode = false;                  // restoring: no analytics

  int Count() const { return counter; }
  // Shows v; the first call takes the model's first material off, the first positive count
  // puts it back (and, outside a restore, reports the display as started).
  void SetCount(int v);

  std::string SaveKey() const;
  void StoreData() override;
  void RestoreData() override;

  void start() override;
  void onEnable() override;
  void onDisable() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "AnimalPlace"; }

 private:
  void OnPetGain(const PetGainData& data);
  bool restored_ = false;
  Messenger::Callback<PetGainData> handler() {
    return Messenger::Callback<PetGainData>::bind(this, &AnimalPlace::OnPetGain);
  }
};

}  // namespace petshop
