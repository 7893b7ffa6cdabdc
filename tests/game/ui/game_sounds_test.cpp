// The shop's sounds: music from the start, a coin sound when the balance grows (not when a
// save is restored), a taming sound when a pet joins the hero.

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine_fixture.h"
#include "game/ui/audio_controller.h"
#include "game/ui/game_sounds.h"
#include "game/world/player_controller.h"

namespace petshop {
namespace {

class GameSoundsTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    AudioController::Reset();
    engine::AudioSystem::of(engine()).open(engine::AudioOutput::Loopback);
  }
  void TearDown() override {
    AudioController::Reset();
    EngineTest::TearDown();
  }
  static std::vector<std::string> Effects() {
    std::vector<std::string> out;
    for (const auto& s : AudioController::GetGroup(StreamGroup::FX).Elements())
      if (s->playing) out.push_back(s->GetClipName());
    return out;
  }
};

TEST_F(GameSoundsTest, MusicCoinsAndTaming) {
  auto* hero = create("Hero")->addComponent<PlayerController>();
  GameSounds::Install();  // the hero restores its balance on its first frame
  step(2);
  EXPECT_TRUE(AudioController::IsSoundPlaying(GameSounds::music, StreamGroup::MUSIC));
  EXPECT_TRUE(Effects().empty()) << "the restored balance is not a sale";

  hero->SetBalance(hero->Balance() + 5);
  step();
  EXPECT_EQ(Effects(), std::vector<std::string>{"Coin"});

  hero->FollowPets.emplace_back();
  step();
  EXPECT_EQ(Effects(), (std::vector<std::string>{"Coin", "Tame"}));
}

}  // namespace
}  // namespace petshop
