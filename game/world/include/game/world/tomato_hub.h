#pragma once
// A tomato bed: paid for with coins before its spawners are shown.

#include <string>

#include "engine/core.h"
#include "game/save/isaveable.h"

namespace engine::ui {
class Image;
class WorldLabel;
}  // namespace engine::ui

namespace petshop {

enum class TomatoHubMode : int32_t { Open = 0, Build = 1 };

class TomatoHub : public engine::Component, public ISaveable {
 public:
  TomatoHubMode startMode = TomatoHubMode::Open;  // mode at start when not yet paid off
  int buildCost = 10;                             // coins
  engine::Ref<engine::SceneObject> model;         // the built bed with its spawners
  engine::Ref<engine::SceneObject> buildPlace;    // the plot with its cost label
  engine::Ref<engine::ui::WorldLabel> costText;   // coins still owed
  engine::Ref<engine::ui::Image> costFill;        // ring on the price tile: the share paid so far
  int SpendToBuild = 0;

  int BuildCost() const { return buildCost; }
  TomatoHubMode Mode() const { return mode_; }
  // Always applies, even when unchanged: shows the objects of the mode, refreshes the label.
  void SetMode(TomatoHubMode m);
  bool IsOpen() const { return mode_ == TomatoHubMode::Open; }
  void UpdateCostText();

  std::string SaveKey() const;
  void StoreData() override;
  void RestoreData() override;

  void start() override;
  // Joins and leaves the level's live beds (LevelObjects).
  void onEnable() override;
  void onDisable() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "TomatoHub"; }

 private:
  TomatoHubMode mode_ = TomatoHubMode::Open;
  bool restored_ = false;
};

}  // namespace petshop
