#pragma once
// A pen for one kind of pet. The level's aviaries form an unlock chain: one can be paid for
// once its predecessor is open; the hero delivers following pets into an open one and buyers
// take pets out of it.

#include <string>
#include <vector>

#include "engine/core.h"
#include "game/save/isaveable.h"
#include "game/units/pet_type.h"

namespace engine::ui {
class Image;
class WorldLabel;
}  // namespace engine::ui

namespace petshop {

class AIZone;
class Pet;

enum class AviaryStage : int32_t { None = 0, Open = 1, Build = 2, Closed = 3 };

class Aviary : public engine::Component, public ISaveable {
 public:
  // ---- authored ----
  PetType type = PetType::Hamster;
  int capacity = 5;
  int buildCost = 10;                            // coins
  engine::Ref<Aviary> prevAviary;                // predecessor in the unlock chain; may be empty
  engine::Ref<AIZone> aiZone;                    // points inside the pen
  engine::Ref<AIZone> aroundZone;                // points around it, where buyers stand
  engine::Ref<engine::SceneObject> model;        // the built pen
  engine::Ref<engine::SceneObject> buildPlace;   // the unbuilt plot
  engine::Ref<engine::SceneObject> lockPlace;    // lock sign of a plot not yet available
  engine::Ref<engine::SceneObject> iconPlace;    // price sign of a plot that can be paid for
  engine::Ref<engine::ui::WorldLabel> costText;  // coins still owed
  engine::Ref<engine::ui::Image> costFill;       // ring on the price tile: the share paid so far

  // ---- run time ----
  std::vector<engine::Ref<Pet>> Pets;  // in order of arrival
  int SpendToBuild = 0;
  bool IsLoaded = false;

  PetType Type() const { return type; }
  int BuildCost() const { return buildCost; }
  AIZone* GetAIZone() const;
  AIZone* AroundZone() const;
  // Pets that are still alive; destroyed ones no longer take room.
  int PetCount() const;
  bool IsFull() const { return PetCount() >= capacity; }
  bool IsOpen() const { return stage_ == AviaryStage::Open; }

  AviaryStage Stage() const { return stage_; }
  // Shows the objects of the new stage; a repeated stage changes nothing.
  void SetStage(AviaryStage s);
  // The stage its payments and its predecessor call for.
  AviaryStage CheckStage() const;
  void UpdateCostText();
  // The text the cost label shows: coins still owed and the coin icon.
  std::string CostText() const;

  // The save key: the GUID component on this object ("" when it has none).
  std::string SaveKey() const;
  void StoreData() override;
  void RestoreData() override;

  void start() override;
  // Joins and leaves the level's live aviaries (LevelObjects).
  void onEnable() override;
  void onDisable() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Aviary"; }

 private:
  AviaryStage stage_ = AviaryStage::None;
};

std::string_view AviaryStageName(AviaryStage s);

}  // namespace petshop
