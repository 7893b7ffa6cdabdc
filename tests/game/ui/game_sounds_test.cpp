// The shop's sounds: music from the start, a coin sound when the balance grows (not when a
// save is restored), a taming sound when a pet joins the hero, the register and the jingle
// for a place bought; the audio controller's shortcuts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/audio/audio_system.h"
#include "engine_fixture.h"
#include "game/ui/audio_controller.h"
#include "game/ui/game_sounds.h"
#include "game/world/player_controller.h"
#include "loopback_ear.h"

namespace petshop {
namespace {

// Checks which sounds the shop starts and how the audio controller's call forms play them, with
// the mix going to the loopback output. The first fixture reads the names of the effects still
// playing while a hero's balance, pets and purchase events change. The second measures silence and
// sound in the mix itself. The controller's state is static, so both fixtures reset it before a
// test and again before the engine is torn down.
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
  // Names of the effects still playing, in the order the group holds them. Music sits in another
  // group and does not show up here.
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
  // The coin sound from the frame before is still playing, so both names are listed.
  EXPECT_EQ(Effects(), (std::vector<std::string>{"Coin", "Tame"}));
}

TEST_F(GameSoundsTest, APlaceBoughtRingsTheRegisterThenTheJingle) {
  auto* hero = create("Hero")->addComponent<PlayerController>();
  GameSounds::Install();
  step(2);
  // Looks for one name among those playing, since the ring and the jingle may overlap.
  auto heard = [&](const char* name) {
    const std::vector<std::string> now = Effects();
    return std::find(now.begin(), now.end(), name) != now.end();
  };
  // Pens and beds must sound alike, so both events go through the same round.
  for (auto* event : {&hero->OnCompleteBuyAviaryItem, &hero->OnCompleteBuyGardenItem}) {
    stepSeconds(4);  // what the last round started has ended
    ASSERT_TRUE(Effects().empty());
    event->invoke();
    step();
    EXPECT_TRUE(heard(GameSounds::purchase));
    EXPECT_FALSE(heard(GameSounds::jingle)) << "the jingle waits for the ring";
    // The extra 0.1 s carries the clock past the delay, so the jingle has started by the check.
    stepSeconds(GameSounds::jingleDelay + 0.1);
    EXPECT_TRUE(heard(GameSounds::jingle));
  }

  // A new hero (the level loaded again) is followed.
  auto* next = create("Hero 2")->addComponent<PlayerController>();
  // The new hero already exists when the old one goes, so the sounds have to move from one to the
  // other.
  engine().destroy(&hero->object());
  step(2);
  // Lets the last round's ring and jingle end, so a ring heard below can come only from the new
  // hero's event.
  stepSeconds(4);
  next->OnCompleteBuyGardenItem.invoke();
  step();
  EXPECT_TRUE(heard(GameSounds::purchase));
}

// The controller's shortcuts, heard on the loopback mix; sounds are tones by name.
class AudioShortcutsTest : public engine::testing::LoopbackEar<engine::testing::EngineTest> {
 protected:
  void SetUp() override {
    LoopbackEar::SetUp();
    AudioController::Reset();
    engine::AudioSystem::of(engine()).open(engine::AudioOutput::Loopback);
    for (auto [name, seconds] : {std::pair{"A", 0.5}, {"B", 0.25}})
      clips_[name] = engine::AudioClip::tone(name, seconds, 440, 0.3f, 22050);
    // The lookup reads this fixture's clips, so TearDown resets the controller while they still
    // exist. An unknown name throws from at().
    AudioController::SetSoundLookup([this](const std::string& name) { return clips_.at(name); });
  }
  void TearDown() override {
    AudioController::Reset();
    LoopbackEar::TearDown();
  }
  // A lasts 0.5 s and B 0.25 s; the different lengths let the measured seconds tell which clips
  // played.
  std::map<std::string, engine::ClipPtr> clips_;
};

TEST_F(AudioShortcutsTest, PlaySoundForms) {
  using Names = std::vector<std::string>;
  auto* own = create("Own")->addComponent<engine::AudioSource>();
  const auto src = own->ref<engine::AudioSource>();
  int completed = 0;
  const AudioController::Callback done([&] { ++completed; });
  struct Case {
    const char* what;
    // Kept as a function so that each form starts only when its turn comes in the loop, not while
    // the table is built.
    std::function<float()> start;  // the seconds a form answers, or -1
    double silenceFirst;           // seconds before anything is heard
    double heard;                  // seconds of sound
    bool onOwnSource;
  };
  const engine::ClipPtr a = clips_["A"], b = clips_["B"];
  const std::vector<Case> cases = {
      {"a clip",
       [&] {
         AudioController::PlaySound(a, StreamGroup::FX);
         return -1.0f;
       },
       0, 0.5, false},
      {"clips with their pauses",
       [&] {
         // 0.5 s of silence, A for 0.5 s, a pause of 0.25 s, then B for 0.25 s: first heard at 0.5
         // s, with 0.75 s of sound.
         AudioController::PlaySound({a, b}, StreamGroup::VOICE, {0.5f, 0.25f});
         return -1.0f;
       },
       0.5, 0.75, false},
      {"names, one pause before each",
       [&] {
         AudioController::PlaySound(Names{"A", "B"}, StreamGroup::FX, 0.25f);
         return -1.0f;
       },
       0.25, 0.75, false},
      {"a name on the caller's source at pitch 2",
       [&] { return AudioController::PlaySound(src, "A", StreamGroup::FX, 1, false, 2, done); }, 0,
       0.25, true},
      {"a clip on the caller's source",
       [&] { return AudioController::PlaySound(src, b, StreamGroup::FX, 1, false, 1, done); }, 0,
       0.25, true},
      {"clips with pauses on the caller's source",
       [&] {
         // The single pause comes before the first clip, so sound begins at 0.25 s; B and A
         // together give 0.75 s.
         AudioController::PlaySound(src, {b, a}, StreamGroup::FX, {0.25f}, 1, false, 1, done);
         return -1.0f;
       },
       0.25, 0.75, true},
      {"names with a pause on the caller's source",
       [&] {
         // The pause stands before each name, but only the first delays the start; two times B is
         // 0.5 s of sound.
         AudioController::PlaySound(src, Names{"B", "B"}, StreamGroup::FX, 0.5f, 1, false, 1, done);
         return -1.0f;
       },
       0.5, 0.5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    completed = 0;
    const float answered = c.start();
    // Only the forms that play one sound on the caller's source answer a length. Pitch 2 halves
    // A's 0.5 s to 0.25 s.
    if (answered >= 0) {
      EXPECT_NEAR(answered, c.heard, 0.01) << "the seconds left";
    }
    bool ownPlayed = false;
    // The longest forms take 1.5 s with their pauses, so 3 s hears each to its end. The caller's
    // source is polled along the way, because it has stopped by the time the listening is over.
    const engine::testing::Listened l = Listen(3, [&] { ownPlayed |= own->isPlaying(); });
    EXPECT_NEAR(l.firstHeardAt, c.silenceFirst, 2 * dt());
    EXPECT_NEAR(l.heardSeconds, c.heard, 3 * dt());
    EXPECT_EQ(ownPlayed, c.onOwnSource);
    if (c.onOwnSource) {
      // Once for the whole request, even when it plays two clips. The forms without a source are
      // given no callback.
      EXPECT_EQ(completed, 1);
    }
    for (StreamGroup g : {StreamGroup::FX, StreamGroup::VOICE})
      EXPECT_TRUE(AudioController::GetGroup(g).GetAllPlaying().empty()) << "all ended";
  }
}

TEST_F(AudioShortcutsTest, GroupVolumeAndExtensions) {
  // Looped because A lasts only 0.5 s and has to sound through both listening spans.
  Quarn::PlayingSound s = AudioController::Play({"A"}).Loop(true).Start();
  AudioController::SetStreamsVolume(0.0f, StreamGroup::FX);
  step();  // the mix ramps a gain change over one block
  EXPECT_EQ(Heard(0.3), 0.0);
  EXPECT_EQ(AudioController::GetStreamVolume(StreamGroup::FX), 0.0f);
  // The same setter with its arguments the other way round; both orders must reach the group.
  AudioController::SetStreamsVolume(StreamGroup::FX, 1.0f);
  // Not the full 0.3 s, since the gain ramps up again at the start of the span.
  EXPECT_GT(Heard(0.3), 0.25);

  // Never started; only the group id written into the request matters here.
  Quarn::AudioHandler request = AudioController::Play({"B"});
  EXPECT_EQ(AudioHandlerExtensions::Group(request, StreamGroup::MUSIC).stream_group_id, 2);
  EXPECT_EQ(AudioHandlerExtensions::SetGroup(request, StreamGroup::VOICE).stream_group_id, 1);
  // Compares addresses: the extension must hand out the controller's own container, not a copy.
  EXPECT_EQ(&AudioHandlerExtensions::Container(StreamGroup::VOICE),
            &AudioController::GetGroup(StreamGroup::VOICE));
}

}  // namespace
}  // namespace petshop
