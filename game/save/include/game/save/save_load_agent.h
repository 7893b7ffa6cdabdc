#pragma once
// Saves the game whenever the application is paused or resumed, gains or loses focus, or
// quits: every saveable component writes its values, then the whole map is stored.

#include "engine/core.h"

namespace petshop {

class SaveLoadAgent : public engine::Component {
 public:
  // The save step: StoreData on every ISaveable component (inactive ones too), then
  // PlayerData::Save, then the preferences file is written.
  static void SaveData();

  void onApplicationPause(bool) override { SaveData(); }
  void onApplicationFocus(bool) override { SaveData(); }
  void onApplicationQuit() override { SaveData(); }
  const char* typeName() const override { return "SaveLoadAgent"; }
};

}  // namespace petshop
