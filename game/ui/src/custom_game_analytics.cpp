/*
 * Turns game milestones into analytics event names, each built from a key, an underscore and a
 * detail, and passes them through SendAnalytics. After ListenToWorld, a listener kept as an engine
 * service forwards the world's purchases and finished collection zones. Tutorial steps and
 * collected money have no such listener here and come in by direct calls.
 */
#include "game/ui/custom_game_analytics.h"

#include "game/world/world_events.h"
#include "quarn/analytics/analytics_manager.h"

namespace petshop {

namespace {

// A function-local static is built on first use, so a sink can be set during static initialisation
// too.
CustomGameAnalytics::Sink& sink() {
  static CustomGameAnalytics::Sink s;
  return s;
}

// Lives on the engine beside its WorldEvents; its listeners hold nothing of it.
struct WorldListener {
  explicit WorldListener(engine::Engine& e) {
    WorldEvents& w = e.service<WorldEvents>();
    w.OnCompleteBuyAviaryItem.add(
        [](const std::string& kind) { CustomGameAnalytics::CompleteBuyAviaryItem(kind); });
    w.OnCompleteBuyGardenItem.add(
        [](const std::string& name) { CustomGameAnalytics::CompleteBuyGardenItem(name); });
    w.OnCompleteCollectionZone.add(
        [](const std::string& kind) { CustomGameAnalytics::CompleteCollectionZone(kind); });
  }
};

}  // namespace

void CustomGameAnalytics::ListenToWorld() {
  engine::Engine::serviceOnEveryEngine<WorldListener>();
}

void CustomGameAnalytics::SetSink(Sink s) {
  sink() = std::move(s);
}

void CustomGameAnalytics::SendAnalytics(const std::string& eventName) {
  // An empty sink falls through to the analytics manager; a set one replaces it.
  if (sink())
    sink()(eventName);
  else
    Quarn::AnalyticsManager::Log(eventName);
}

void CustomGameAnalytics::CompleteBuyAviaryItem(std::string_view itemName) {
  SendAnalytics(std::string(GardenBuyingKey) + "_" + std::string(itemName));
}

void CustomGameAnalytics::CompleteBuyGardenItem(std::string_view itemName) {
  SendAnalytics(std::string(AviaryBuyingKey) + "_" + std::string(itemName));
}

void CustomGameAnalytics::CompleteCollectionZone(std::string_view itemName) {
  SendAnalytics(std::string(CollectionZoneKey) + "_" + std::string(itemName));
}

void CustomGameAnalytics::CompleteTutorialStep(std::string_view stepName) {
  SendAnalytics(std::string(CompleteTutorialStepKey) + "_" + std::string(stepName));
}

void CustomGameAnalytics::CollectMoney(int collectCount) {
  // The amount becomes part of the name: 25 coins end it in "_25", so different amounts are
  // different events.
  SendAnalytics(std::string(CollectMoneyKey) + "_" + std::to_string(collectCount));
}

}  // namespace petshop
