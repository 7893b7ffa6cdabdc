// Every game event of the shipped level fits the analytics name limit, so none is dropped.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "game/ui/custom_game_analytics.h"
#include "game/units/pet_type.h"
#include "quarn/analytics/analytics_manager.h"

namespace petshop {
namespace {

// Names of the level's objects that carry a component whose type starts with `prefix`.
std::vector<std::string> objectsWith(const nlohmann::json& o, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : o.value("components", nlohmann::json::array()))
    if (c.value("type", "").rfind(prefix, 0) == 0) out.push_back(o.value("name", ""));
  for (const auto& ch : o.value("children", nlohmann::json::array()))
    for (auto& n : objectsWith(ch, prefix)) out.push_back(n);
  return out;
}

TEST(GameEventNamesTest, EveryEventOfTheShippedLevelIsSent) {
  std::ifstream in(std::string(PETSHOP_SOURCE_DIR) + "/assets/scenes/Shop.json");
  const auto scene = nlohmann::json::parse(in);
  std::vector<std::string> beds, steps;
  for (const auto& o : scene.at("objects")) {
    for (auto& n : objectsWith(o, "TomatoHub")) beds.push_back(n);
    for (auto& n : objectsWith(o, "TutorStep")) steps.push_back(n);
  }
  ASSERT_FALSE(beds.empty());
  ASSERT_FALSE(steps.empty());

  std::vector<std::string> sent;
  engine::Application::setPlatform(engine::RuntimePlatform::Android);  // events leave on phones
  CustomGameAnalytics::SetSink(nullptr);                               // the real manager
  Quarn::AnalyticsManager::EventHandler listener = Quarn::AnalyticsManager::EventHandler::keyed(
      &sent, 1,
      [&sent](const std::string& name, const Quarn::AnalyticsFields*) { sent.push_back(name); });
  Quarn::AnalyticsManager::OnLogEvent += listener;

  std::vector<std::string> expected;
  auto send = [&](const std::function<void()>& call, std::string name) {
    call();
    expected.push_back(std::move(name));
  };
  for (int i = 0; i < kPetTypeCount; ++i) {
    const std::string kind(PetTypeName(PetType(i)));
    send([&] { CustomGameAnalytics::CompleteBuyAviaryItem(kind); }, "Garden Buy_" + kind);
    send([&] { CustomGameAnalytics::CompleteCollectionZone(kind); }, "Collection Zone_" + kind);
  }
  for (const auto& bed : beds)
    send([&] { CustomGameAnalytics::CompleteBuyGardenItem(bed); }, "Aviary Buy_" + bed);
  for (const auto& step : steps)
    send([&] { CustomGameAnalytics::CompleteTutorialStep(step); },
         "Complete Tutorial Step_" + step);

  // A name over the limit is dropped: the check really runs on this path.
  CustomGameAnalytics::CompleteTutorialStep(std::string(30, 'x'));
  Quarn::AnalyticsManager::OnLogEvent -= listener;
  engine::Application::reset();
  EXPECT_EQ(sent, expected);
  for (const auto& name : expected) EXPECT_LE(name.size(), 40u) << name;
}

}  // namespace
}  // namespace petshop
