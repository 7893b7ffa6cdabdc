#pragma once
// The game's progress events for analytics. Every event goes through SendAnalytics.

#include <functional>
#include <string>
#include <string_view>

#include "engine/core.h"

namespace petshop {

class CustomGameAnalytics : public engine::Component {
 public:
  static constexpr const char* GardenBuyingKey = "Garden Buy";
  static constexpr const char* AviaryBuyingKey = "Aviary Buy";
  static constexpr const char* CollectionZoneKey = "Collection Zone";
  static constexpr const char* CompleteTutorialStepKey = "Complete Tutorial Step";
  static constexpr const char* CollectMoneyKey = "Money Collected";

  // A bought aviary, by its pet kind's name ("Garden Buy_Cat").
  static void CompleteBuyAviaryItem(std::string_view itemName);
  // A bought tomato bed, by its object's name ("Aviary Buy_Bed1").
  static void CompleteBuyGardenItem(std::string_view itemName);
  static void CompleteCollectionZone(std::string_view itemName);
  static void CompleteTutorialStep(std::string_view stepName);
  static void CollectMoney(int collectCount);

  // Sends one event with no fields.
  static void SendAnalytics(const std::string& eventName);

  // Where events go: the analytics manager by default; tests set their own sink.
  using Sink = std::function<void(const std::string&)>;
  static void SetSink(Sink sink);

  // Sends the world's purchase and collection events (WorldEvents) of the current engine and
  // of every engine made from now on. Calling it again adds nothing.
  static void ListenToWorld();

  const char* typeName() const override { return "CustomGameAnalytics"; }
};

}  // namespace petshop
