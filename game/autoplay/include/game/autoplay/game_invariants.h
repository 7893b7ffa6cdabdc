#pragma once
// The shop's bookkeeping, checked while it runs (soak runs and the suite):
//   coins: balance + paid into build places + lying on the desk, minus what buyers have put on
//          the desk, stays what it was at the first look: no coin is made or lost;
//   pets:  every pet is in exactly one place: a spawn zone (wild), the hero's followers, an
//          aviary, or a buyer's hands.
// It looks once per second of play through the level's live lists, and over every object of
// the loaded scenes (inactive ones too) whenever Check() is called, as for the run report;
// problems are kept (the first few of each kind) for the run report.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core.h"

namespace petshop {

class Buyer;
class Pet;
class SpawnZone;
class TomatoHub;

class GameInvariants : public engine::Component {
 public:
  static constexpr float kInterval = 1;  // seconds of play between looks
  static constexpr size_t kKeep = 10;    // problems kept

  static GameInvariants* Instance();
  // Adds the checker on a persistent object of the current engine (once).
  static GameInvariants* Install();

  // Looks now; returns every problem found so far ("" kinds: see above).
  const std::vector<std::string>& Check();
  const std::vector<std::string>& Problems() const { return problems_; }
  uint64_t Looks() const { return looks_; }

  // invariant_checks, invariant_problems (a list; empty when everything held).
  static void AddToReport(nlohmann::ordered_json& report);

  void onCreate() override;
  void onDestroy() override;
  void lateUpdate() override;
  const char* typeName() const override { return "GameInvariants"; }

 private:
  // What one look goes through.
  struct Found {
    std::vector<TomatoHub*> beds;
    std::vector<SpawnZone*> zones;
    std::vector<Buyer*> buyers;
    std::vector<Pet*> pets;
  };
  void look(bool everything);
  void report(std::string problem);
  void checkCoins();
  void checkPets();

  bool started_ = false;
  int64_t baseline_ = 0;  // balance + paid + on desk - received, at the first look
  float sinceLook_ = 0;
  uint64_t looks_ = 0;
  std::vector<std::string> problems_;
  Found found_;                     // kept between looks for its storage
  std::vector<const Pet*> placed_;  // one entry per place a pet is found in
};

}  // namespace petshop
