// The shipped level played by the built-in player for a few simulated minutes: the shop loop
// closes (pets sold, coins collected, a place bought), and a restart from the saved store
// brings back the balance, the payments, the displays and the tutorial's progress; while it
// plays, buyers standing at the pens and in the desk queue keep out of each other; and the
// player's aim lies inside the hero's cones.

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include <glm/geometric.hpp>

#include "engine/data/resources.h"
#include "engine/data/scene_manager.h"
#include "engine/nav/nav_types.h"
#include "engine/physics/physics_types.h"
#include "engine/platform/preferences.h"
#include "engine/ui/ui_types.h"
#include "engine_fixture.h"
#include "game/autoplay/auto_player.h"
#include "game/autoplay/game_invariants.h"
#include "game/autoplay/play_stats.h"
#include "game/save/player_data.h"
#include "game/save/save_load_agent.h"
#include "game/ui/game_ui_types.h"
#include "game/ui/tutorial.h"
#include "game/ui/ui_main.h"
#include "game/units/buyer.h"
#include "game/units/pet.h"
#include "game/units/units_types.h"
#include "game/world/aviary.h"
#include "game/world/cone_vision.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/loop_types.h"
#include "game/world/player_controller.h"
#include "game/world/tomato_hub.h"
#include "game/world/world_types.h"

namespace petshop {
namespace {

class AutoplayRunTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::ui::registerTypes();
    engine::registerPhysicsTypes();
    engine::registerNavTypes();
    RegisterUnitsTypes();
    RegisterWorldTypes();
    RegisterLoopTypes();
    RegisterGameUiTypes();
    engine::Resources::setRoot(PETSHOP_SOURCE_DIR "/assets");
    PlayerData::Reset();
  }
  void TearDown() override {
    PlayerData::Reset();
    EngineTest::TearDown();
  }

  // What a restart must bring back, read off the running level.
  struct Snapshot {
    int balance = 0;
    std::map<std::string, int> payments;  // build place path -> coins paid in
    std::map<std::string, AviaryStage> stages;
    std::string tutorial;
  };
  Snapshot snapshot() {
    Snapshot s;
    // Coins still lying on the desk are part of what the save keeps.
    s.balance = PlayerController::Instance()->Balance() +
                (Kassa::Instance() ? Kassa::Instance()->Balance() : 0);
    for (Aviary* a : engine().findAll<Aviary>(true)) {
      s.payments[a->object().path()] = a->SpendToBuild;
      s.stages[a->object().path()] = a->Stage();
    }
    for (TomatoHub* h : engine().findAll<TomatoHub>(true))
      s.payments[h->object().path()] = h->SpendToBuild;
    s.tutorial = PlayStats::TutorialState();
    return s;
  }
};

TEST_F(AutoplayRunTest, LoopClosesAndARestartRestoresProgress) {
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  PlayStats* stats = PlayStats::Install();
  GameInvariants* invariants = GameInvariants::Install();
  AutoPlayer::Install();
  stepSeconds(1);
  ASSERT_TRUE(PlayerController::Instance());
  ASSERT_TRUE(Level::Instance());
  if (Level::Instance()->Aviaries().empty()) GTEST_SKIP() << "the level has no aviaries yet";

  const int openAtStart = PlayStats::OpenAviaries();
  stepSeconds(360);
  EXPECT_GT(stats->petsTamed, 0);
  EXPECT_GT(stats->petsSold, 0);
  EXPECT_GT(stats->buyersServed, 0);
  EXPECT_GT(stats->coinsEarned, 0);
  EXPECT_GT(PlayStats::OpenAviaries(), openAtStart) << "an aviary was bought";
  // Looked at once a second all along: no coin made or lost, every pet in one place.
  EXPECT_EQ(invariants->Check(), std::vector<std::string>{});
  EXPECT_GT(invariants->Looks(), 300u);

  // Save as the application does when it loses focus, then start over from the stored text.
  SaveLoadAgent::SaveData();
  const Snapshot before = snapshot();
  const std::string stored = engine::Preferences::shared().getString(PlayerData::PlayerDataKey);
  ASSERT_FALSE(stored.empty());
  PlayerData::Reset();
  PlayerData::Init();
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  stepSeconds(1);
  const Snapshot after = snapshot();
  EXPECT_EQ(after.balance, before.balance);
  EXPECT_EQ(after.payments, before.payments);
  EXPECT_EQ(after.stages, before.stages);
  EXPECT_EQ(after.tutorial, before.tutorial);
}

// The bookkeeping check is only worth its silence if it speaks up: a coin from nowhere and a
// pet in two places are both reported.
TEST_F(AutoplayRunTest, BookkeepingCheckReportsACoinFromNowhereAndAPetInTwoPlaces) {
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  GameInvariants* invariants = GameInvariants::Install();
  AutoPlayer::Install();
  stepSeconds(60);
  ASSERT_EQ(invariants->Check(), std::vector<std::string>{});

  PlayerController* hero = PlayerController::Instance();
  hero->SetBalance(hero->Balance() + 7);
  const auto& afterCoin = invariants->Check();
  ASSERT_FALSE(afterCoin.empty());
  EXPECT_NE(afterCoin.back().find("coins:"), std::string::npos) << afterCoin.back();

  Pet* wild = engine().findFirst<Pet>();
  ASSERT_TRUE(wild);
  hero->FollowPets.push_back(wild);
  hero->FollowPets.push_back(wild);
  const std::string pet = "pets: '" + wild->object().path() + "'";
  // The look of every second goes through the level's lists, not the scene: it sees it too.
  const size_t reported = invariants->Problems().size();
  stepSeconds(1.1);
  ASSERT_GT(invariants->Problems().size(), reported);
  EXPECT_NE(invariants->Problems().back().find(pet), std::string::npos)
      << invariants->Problems().back();
  EXPECT_NE(invariants->Problems().back().find("' is in 3 places ("), std::string::npos)
      << invariants->Problems().back();
  const auto& afterPet = invariants->Check();
  EXPECT_NE(afterPet.back().find(pet), std::string::npos) << afterPet.back();
}

TEST_F(AutoplayRunTest, StandingBuyersNeverOverlapAtPensOrInTheDeskQueue) {
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  AutoPlayer::Install();
  stepSeconds(1);
  Level* level = Level::Instance();
  ASSERT_TRUE(level);
  if (level->Aviaries().empty()) GTEST_SKIP() << "the level has no aviaries yet";

  // A buyer stands when it has (nearly) stopped: looking at a pen, in line or paying, and also
  // when it pushes in vain toward a place another one holds.
  std::map<const Buyer*, engine::Vec3> before;
  size_t longestQueue = 0;
  int closest = 0;
  for (int frame = 1; frame <= 60 * 300; ++frame) {
    step();
    if (frame % 15) continue;
    longestQueue = std::max(longestQueue, level->KassaQueue.size());
    std::vector<const Buyer*> standing;
    std::map<const Buyer*, engine::Vec3> now;
    for (const auto& r : level->Buyers) {
      const Buyer* b = r.get();
      if (!b) continue;
      const engine::Vec3 p = b->transform().position();
      now[b] = p;
      const auto was = before.find(b);
      if (was != before.end() && glm::distance(was->second, p) < 0.05f) standing.push_back(b);
    }
    before = std::move(now);
    auto isStanding = [&standing](const Buyer* b) {
      return std::find(standing.begin(), standing.end(), b) != standing.end();
    };
    // In the desk line each keeps its place behind the one ahead.
    for (size_t i = 0; i + 1 < level->KassaQueue.size(); ++i) {
      const Buyer* a = level->KassaQueue[i].get();
      const Buyer* b = level->KassaQueue[i + 1].get();
      if (!a || !b || !isStanding(a) || !isStanding(b)) continue;
      const float gap = glm::distance(a->transform().position(), b->transform().position());
      // Each stops up to its reach distance short of its place, the one ahead too (toward the
      // desk), so the gap shrinks by about one reach distance at most.
      if (gap < level->kassaQueueSpacing - a->GetMoveAgent()->checkDist && ++closest <= 5)
        ADD_FAILURE() << b->object().name() << " stands " << gap << " behind " << a->object().name()
                      << " in the desk line at " << engine().time().time << " s";
    }
    for (size_t i = 0; i < standing.size(); ++i)
      for (size_t j = i + 1; j < standing.size(); ++j) {
        const Buyer* a = standing[i];
        const Buyer* b = standing[j];
        engine::Vec3 d = a->transform().position() - b->transform().position();
        d.y = 0;
        // The crowd's separation is soft by a few centimetres.
        const float room = a->Radius() + b->Radius() - 0.05f;
        if (glm::length(d) < room && ++closest <= 5)
          ADD_FAILURE() << a->object().name() << " and " << b->object().name() << " stand "
                        << glm::length(d) << " apart at " << engine().time().time << " s";
      }
  }
  EXPECT_EQ(closest, 0);
  EXPECT_GE(longestQueue, 2u) << "the run never lined two buyers up at the desk";
}

// Standing within reach, the hero turns toward a pet only until it is nearly ahead: if that
// were outside a cone's opening, a pet at the cone's edge would never be seen and he would
// wait in front of it for good.
TEST_F(AutoplayRunTest, TheHeroAimsWellInsideEachOfHisCones) {
  ASSERT_TRUE(engine::SceneManager::of(engine()).loadScene("Shop"));
  const AutoPlayer* player = AutoPlayer::Install();
  stepSeconds(0.1);
  PlayerController* hero = PlayerController::Instance();
  ASSERT_TRUE(hero);
  int cones = 0;
  for (const ConeVision* cone : hero->object().getComponentsInChildren<ConeVision>(true)) {
    ++cones;
    EXPECT_LT(glm::degrees(std::acos(player->aimCosine)), cone->fieldOfView / 2 - 5)
        << cone->object().path();
  }
  EXPECT_GE(cones, 2) << "the pickup and the fire cone";
}

}  // namespace
}  // namespace petshop
