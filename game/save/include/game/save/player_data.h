#pragma once
// The game's one save object, stored as compact JSON under the preference key "PlayerData":
//   {"Vars":{"_keys":["PlayerController.Balance","Tutor.isDone"],"_values":["150","1"]}}

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/save/var_storage.h"

namespace petshop {

class PlayerData {
 public:
  static constexpr const char* PlayerDataKey = "PlayerData";
  // Kept beside the save when its text could not be read, so nothing is lost: the first free
  // of "PlayerData.unreadable", "PlayerData.unreadable.1", ... (a copy is never overwritten).
  static constexpr const char* UnreadableKey = "PlayerData.unreadable";
  // The largest balance or count a restore accepts: far beyond anything play reaches, with
  // room left to add to it without overflow.
  static constexpr int kMaxStoredCount = 1'000'000'000;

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

  // A whole number the game stored under `key`, read the one way every restore reads
  // (Helper::ToInt); `fallback` when the key is absent or empty. Text that is not a whole number
  // the game can hold ("12.7", " 42 ", "99999999999") gives `fallback` with a warning naming the
  // key, and is kept under "<key>.unreadable" (or the first free "<key>.unreadable.N") so the
  // next save cannot destroy it. A number
  // outside [min, max] is clamped into it, with a warning.
  int RestoreInt(std::string_view key, int fallback, int min, int max);

  VarStorage Vars;
};

// The first of `base`, `base`.1, `base`.2, ... that holds nothing (`storedUnder` answers
// nullopt) or already holds `text`: where a copy of `text` is kept without replacing another.
std::string FirstFreeAsideName(
    std::string_view base, const std::string& text,
    const std::function<std::optional<std::string>(const std::string&)>& storedUnder);

}  // namespace petshop
