#pragma once
// Shop figures gathered while the game runs, for the run report: coins earned, pets tamed and
// sold, buyers served and their peak, open aviaries and the tutorial's progress. They are read
// off the level's live objects each frame, so nothing in the game has to report to it.

#include <cstdint>
#include <string>
#include <unordered_set>

#include <nlohmann/json_fwd.hpp>

#include "engine/core.h"

namespace petshop {

class PlayStats : public engine::Component {
 public:
  int64_t coinsEarned = 0;  // coins the hero has collected from the desk
  int petsTamed = 0;
  int petsSold = 0;      // pets taken by a buyer
  int buyersServed = 0;  // buyers that finished paying
  int buyersPeak = 0;    // most buyers alive at once

  static PlayStats* Instance();
  // Adds the tracker on a persistent object of the current engine (once).
  static PlayStats* Install();

  static int OpenAviaries();
  // The running step's name, "done", or "" when the level has no tutorial.
  static std::string TutorialState();

  // coins_earned, open_aviaries, pets_tamed, pets_sold, buyers_served, buyers_peak,
  // wild_pets, tutorial.
  static void AddToReport(nlohmann::ordered_json& report);

  void onCreate() override;
  void onDestroy() override;
  void lateUpdate() override;
  const char* typeName() const override { return "PlayStats"; }

 private:
  int lastBalance_ = INT32_MIN;
  bool collecting_ = false;
  std::unordered_set<uint64_t> tamed_, sold_, served_;
};

}  // namespace petshop
