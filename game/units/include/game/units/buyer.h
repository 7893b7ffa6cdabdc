#pragma once
// A buyer: a unit that the level spawns with the pet kind it wants; it takes a pet from an
// aviary of that kind, pays at the cash desk and leaves. Its whole life is one ability list
// (`startAbilities`) whose abilities take turns by their conditions; see buyer_abilities.h.

#include <functional>
#include <optional>
#include <vector>

#include "engine/core.h"
#include "game/units/ability.h"
#include "game/units/pet_type.h"
#include "game/units/unit.h"

namespace engine::ui {
class CanvasGroup;
}

namespace petshop {

class Aviary;
class Pet;

class Buyer : public Unit {
 public:
  // ---- authored ----
  std::vector<AbilityDataPtr> startAbilities;       // the buyer's whole life
  engine::Ref<engine::SceneObject> petHolder;       // where a taken pet sits
  engine::Ref<engine::ui::CanvasGroup> emojiGroup;  // the bubble over its head; may be empty

  // ---- run time ----
  PetType Type = PetType::Hamster;      // the wanted kind; set by the level before the buyer starts
  engine::Ref<petshop::Aviary> Aviary;  // the aviary it last arrived at
  engine::Ref<petshop::Pet> Pet;        // the pet it took
  bool IsNearKassa = false;             // arrived at the cash desk
  bool IsGiveMoney = false;             // finished paying
  // The standing place it chose at an aviary, kept while it walks there and waits, so that
  // the next buyer picks a free one.
  std::optional<engine::Vec3> StandSpot;

  bool HasPet() const;
  // Half the room the buyer takes when standing (its agent's radius, world units).
  float Radius() const;
  engine::SceneObject* PetHolder() const { return petHolder.get(); }
  // Waiting at an aviary that has no pet for it: the bubble fades in.
  bool ShowEmoji() const;

  // Seconds between two coins of a payment, and each coin's flight time.
  static constexpr float kCoinInterval = 0.15f;
  static constexpr float kCoinFlyTime = 0.25f;
  // The coins a price is paid in: 1, 2, 3, ... with the last one cut to what is left.
  static std::vector<int> PaymentSplit(int cost);
  // After `wait` seconds, sends the pet's cost to the desk as flying coins, then calls
  // onComplete (without waiting for the last coin to land).
  void StartGiveMoney(float wait, std::function<void()> onComplete);
  // Leaves the level's buyer list and destroys itself and the pet it carries.
  void OnReachExit();

  void start() override;
  void update() override;
  // Joins and leaves the level's live buyers (LevelObjects).
  void onEnable() override;
  void onDisable() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "Buyer"; }

 private:
  engine::Routine GiveMoneyCrt(float wait, std::function<void()> onComplete);
};

}  // namespace petshop
