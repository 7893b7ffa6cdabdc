#pragma once
// The game's one save object, stored as compact JSON under the preference key "PlayerData":
//   {"Vars":{"_keys":["PlayerController.Balance","Tutor.isDone"],"_values":["150","1"]}}

#include <string>

#include "game/save/var_storage.h"

namespace petshop {

class PlayerData {
 public:
  static constexpr const char* PlayerDataKey = "PlayerData";
  // Kept beside the save when its text could not be read, so nothing is lost.
  static constexpr const char* UnreadableKey = "PlayerData.unreadable";

  static PlayerData& Instance();
  // Loads the store at start-up (keeps the empty one when nothing is stored).
  static void Init();
  // Back to a fresh, empty instance (tests).
  static void Reset();

  // Writes the compact JSON text under "PlayerData".
  void Save();
  // False when the key is absent (or its text cannot be read); otherwise replaces the map.
  bool Load();
  std::string ToJson();

  VarStorage Vars;
};

}  // namespace petshop
