// Groups and streams on the loopback mix: handles, fades, listeners, the solo rule,
// sequences and repetitions on started sounds.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "engine/audio/audio_system.h"
#include "loopback_ear.h"
#include "quarn/audio/audio_stream_container.h"
#include "quarn/core/quarn_debug.h"
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;

// Same values as the first and third default groups in the settings data. The last field
// multiplies the group volume on its way to the source, so a group volume of 0.5 plays at 0.5 *
// 0.8 = 0.4.
const AudioGroupSettings kFx{false, false, 0.8f};
const AudioGroupSettings kMusic{true, true, 0.3f};

class AudioStreamTest : public engine::testing::LoopbackEar<testing::QuarnTest> {
 protected:
  // The base set-up has to run first, because engine() is used right after it to open the loopback
  // output.
  void SetUp() override {
    QuarnTest::SetUp();
    engine::AudioSystem::of(engine()).open(engine::AudioOutput::Loopback);
  }
  // Test clips differ in name and length alone: sounds are looked up and logged by name, and the
  // tests time their steps by the length.
  static engine::ClipPtr Clip(const char* name, double seconds) {
    return engine::AudioClip::tone(name, seconds, 440, 0.3f, 22050);
  }
  static AudioHandler Request(std::vector<engine::ClipPtr> clips) {
    return AudioHandler(std::move(clips));
  }
  // Single play of one clip on a pooled stream of `group`.
  PlayingSound PlayOne(AudioStreamContainer& group, AudioHandler request) {
    return group.GetEmpty()->Play(request, true);
  }
};

// A handle stands for one play, not for the stream it ran on. The copy `kept` goes stale when the
// first sound stops, and from then on it must act as an empty handle although its stream is busy
// again.
TEST_F(AudioStreamTest, HandleKeptAfterItsStreamWasReusedCannotTouchTheNewSound) {
  AudioStreamContainer fx(kFx, "FX");
  PlayingSound first = PlayOne(fx, Request({Clip("A", 2)}));
  const PlayingSound kept = first;
  ASSERT_TRUE(kept.IsPlaying());
  first.Stop();
  PlayingSound second = PlayOne(fx, Request({Clip("B", 2)}));
  ASSERT_EQ(fx.Elements().size(), 1u) << "the idle stream is reused";
  // Both handles refer to the same stream object, so comparing streams alone could not tell the
  // old play from the new one.
  EXPECT_EQ(second.StreamForTests(), kept.StreamForTests());

  QuarnDebugExtensions::SetEnabled(QuarnDebug::Audio, true);
  engine::LogCapture log;
  kept.Stop();
  EXPECT_TRUE(second.IsPlaying());
  EXPECT_FALSE(kept.IsPlaying());
  // Equality depends on whether the play is still alive: a stale handle equals Empty() even though
  // it still refers to a stream.
  EXPECT_EQ(kept, PlayingSound::Empty());
  EXPECT_NE(second, kept);
  // A dead handle answers 0.1, not 0, so callers cannot use a zero time left as the sign that a
  // sound is over.
  EXPECT_EQ(kept.TimeLeft(), 0.1f);
  EXPECT_TRUE(
      log.contains(LogLevel::Info, "Can not access the stream because it is already completed!"));
  log.clear();
  EXPECT_EQ(PlayingSound::Empty().TimeLeft(), 0.1f);
  EXPECT_EQ(log.count(LogLevel::Info), 0u) << "the shared empty handle never warns";
}

// From 1 to 0 in 2 s at five steps a second makes ten steps of 0.1. Listeners get the volume times
// the group's 0.3: 0.9 * 0.3 = 0.27 first, 0.8 * 0.3 = 0.24 next, and 0.5 * 0.3 = 0.15 at index 4.
TEST_F(AudioStreamTest, GroupFadeStepsFiveTimesASecondWithTheMultiplierAndLandsExactly) {
  AudioStreamContainer music(kMusic, "MUSIC");
  std::vector<float> heard;
  music.OnGroupVolumeChanged.Add(engine::Action<void(float)>([&](float v) { heard.push_back(v); }));
  PlayingSound song = PlayOne(music, Request({Clip("Song", 5)}));
  music.SetVolume(0, 2, false);
  ASSERT_EQ(heard.size(), 1u) << "the first step runs at once";
  EXPECT_NEAR(heard[0], 0.27f, 1e-5);
  stepSeconds(1.0);
  // A lower bound, because the step due at exactly 1.0 s may fall on either side of the last
  // frame.
  ASSERT_GE(heard.size(), 5u);
  EXPECT_NEAR(heard[1], 0.24f, 1e-5);
  EXPECT_NEAR(heard[4], 0.15f, 1e-5);
  stepSeconds(1.5);
  ASSERT_EQ(heard.size(), 10u);
  // Compared exactly: taking 0.1 off ten times in floats can leave a small remainder, so the last
  // step has to set the target itself.
  EXPECT_EQ(heard.back(), 0.0f);
  EXPECT_EQ(music.Volume(), 0.0f);
  EXPECT_EQ(song.StreamForTests()->src->volume(), 0.0f);

  heard.clear();
  music.SetVolume(0, 2, false);  // already there: ends at its first step, no event
  EXPECT_TRUE(heard.empty());
  music.SetVolume(1.5f, 0.4f, false);  // clamped
  stepSeconds(1.0);
  EXPECT_EQ(music.Volume(), 1.0f);
}

TEST_F(AudioStreamTest, NaturalEndRunsStopListenersBeforeCompletionListeners) {
  AudioStreamContainer fx(kFx, "FX");
  std::vector<std::string> order;
  AudioHandler request = Request({Clip("Coin", 0.5)});
  // The completion listener is added first on purpose, so the expected order cannot come from the
  // order of registration.
  request.complete_action.push_back(AudioHandler::Callback([&] { order.push_back("complete"); }));
  request.stop_action.push_back(AudioHandler::Callback([&] { order.push_back("stop"); }));
  PlayingSound coin = PlayOne(fx, request);
  stepSeconds(0.3);
  EXPECT_TRUE(coin.IsPlaying());
  EXPECT_TRUE(order.empty());
  stepSeconds(0.4);
  EXPECT_EQ(order, (std::vector<std::string>{"stop", "complete"}));
  EXPECT_FALSE(coin.IsPlaying());
  // The stream stays in the group after its sound ends, with only its flag cleared, which is what
  // lets GetEmpty hand it out again.
  EXPECT_FALSE(fx.Elements()[0]->playing);
}

// A completion listener protects a sound from the solo rule: stopping Theme would leave its
// listener waiting, so it plays on and an error is logged, while Jingle has no listener and is
// stopped.
TEST_F(AudioStreamTest, SoloGroupStopsOthersUnlessTheyWaitForTheirCompletion) {
  AudioStreamContainer music(kMusic, "MUSIC");
  AudioHandler kept = Request({Clip("Theme", 3)});
  // The callback may do nothing; its presence in the list is what counts.
  kept.complete_action.push_back(AudioHandler::Callback([] {}));
  PlayingSound theme = PlayOne(music, kept);
  PlayingSound plain = PlayOne(music, Request({Clip("Jingle", 3)}));
  // Both sounds play together here although the group is solo: Play on a stream does not apply the
  // rule, OnPrepareNewSound does.
  ASSERT_TRUE(theme.IsPlaying() && plain.IsPlaying());

  engine::LogCapture log;
  int stopped = -1;
  music.OnStopSound.Add(
      AudioStreamContainer::CounterCallback([&](const std::string* name, int& counter) {
        // The solo stop is aimed at no sound in particular, so listeners get a null name and must
        // check it before use. The counter holds the one sound really stopped, without the refused
        // Theme.
        EXPECT_EQ(name, nullptr);
        stopped = counter;
      }));
  music.OnPrepareNewSound();
  PlayingSound next = PlayOne(music, Request({Clip("Next", 3)}));
  EXPECT_TRUE(theme.IsPlaying());
  EXPECT_FALSE(plain.IsPlaying());
  EXPECT_TRUE(next.IsPlaying());
  EXPECT_EQ(stopped, 1);
  EXPECT_TRUE(
      log.contains(LogLevel::Error, "[MUSIC] Sound Theme cannot be stopped due to SOLO playback"));
}

// The single interval belongs to the first clip, so it comes before each pass and there is no gap
// between One and Two. One pass lasts 0.5 + 0.25 + 0.25 = 1 s, and both passes end at 2 s.
TEST_F(AudioStreamTest, SequenceWithTwoRepeatsWaitsBeforeEachPassAndCompletesOnce) {
  AudioStreamContainer voice(AudioGroupSettings{}, "VOICE");
  AudioHandler request = Request({Clip("One", 0.25), Clip("Two", 0.25)});
  request.repeats = 2;
  request.intervals = std::vector<float>{0.5f};
  int completed = 0;
  request.complete_action.push_back(AudioHandler::Callback([&] { ++completed; }));
  auto stream = voice.GetEmpty();
  PlayingSound s = stream->Play(request, false);
  ASSERT_TRUE(s.IsSequence());
  EXPECT_TRUE(voice.IsSoundPlaying("two", true)) << "anywhere in the sequence, any case";
  EXPECT_FALSE(voice.IsSoundPlaying("Two", false));

  struct Probe {
    double at;         // seconds since the start
    const char* clip;  // the clip on the source then ("" in a pause)
  };
  // One plays from 0.5 to 0.75 s and Two from 0.75 to 1.0 s, then the same again one second later.
  // Every probe keeps at least 0.1 s away from a change, so frame rounding cannot move it into the
  // next part.
  const std::vector<Probe> timeline = {{0.40, ""}, {0.60, "One"}, {0.85, "Two"},
                                       {1.30, ""}, {1.60, "One"}, {1.85, "Two"}};
  double now = 0;
  for (const Probe& p : timeline) {
    stepSeconds(p.at - now);
    now = p.at;
    const bool audible = stream->src->isPlaying();
    EXPECT_EQ(audible ? stream->GetClipName() : std::string(), p.clip) << "at " << p.at << " s";
    EXPECT_EQ(completed, 0);
  }
  stepSeconds(0.4);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(s.IsPlaying());
}

// On a single play that has started, -1 means endless, while 0 and 1 both mean that the current
// pass is the last. A higher count logs an error but still turns looping off, so the sound
// completes after all.
TEST_F(AudioStreamTest, RepetitionsChangedOnAStartedSound) {
  struct Case {
    const char* what;
    bool startLooping;
    int loops;
    bool completes;  // within 2 s of a 0.5 s clip
    bool error;
  };
  const std::vector<Case> cases = {
      {"endless", false, -1, false, false},
      {"once, from looping", true, 0, true, false},
      {"one, from looping", true, 1, true, false},
      {"more than one: refused, yet it still completes", true, 3, true, true},
  };
  AudioStreamContainer fx(kFx, "FX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int completed = 0;
    AudioHandler request = Request({Clip("Loop", 0.5)});
    request.loop = c.startLooping;
    request.complete_action.push_back(AudioHandler::Callback([&] { ++completed; }));
    PlayingSound s = PlayOne(fx, request);
    // Capturing starts after Play, so the error can only come from the call to Loops.
    engine::LogCapture log;
    s.Loops(c.loops);
    EXPECT_EQ(
        log.contains(LogLevel::Error, "Set repetitions not supported for started single play"),
        c.error);
    stepSeconds(2.0);
    EXPECT_EQ(completed, c.completes ? 1 : 0);
    EXPECT_EQ(s.IsPlaying(), !c.completes);
    // Ends the endless case inside its own pass of the loop: its listener refers to the local
    // `completed`, which must not be used once the pass is over.
    s.Stop();
  }
  // A sequence takes the new count as its repetitions.
  AudioHandler seq = Request({Clip("A", 0.2)});
  seq.repeats = 2;
  PlayingSound s = fx.GetEmpty()->Play(seq, false);
  s.Loops(-1);
  EXPECT_TRUE(s.Loop());
  EXPECT_EQ(s.Loops(), -1);
}

// Each stopped stream on a caller's source removes itself from the group while the group is being
// walked. A plain index walk would drop element 0, move on to index 1 and so miss the old element
// 1.
TEST_F(AudioStreamTest, StoppingAllReachesStreamsThatLeaveTheGroupDuringTheWalk) {
  AudioStreamContainer fx(kFx, "FX");
  std::vector<PlayingSound> sounds;
  for (int i = 0; i < 3; ++i) {
    auto* own = create("Own")->addComponent<engine::AudioSource>();
    AudioHandler r = Request({Clip("Own", 2)});
    sounds.push_back(fx.StreamOn(own->ref<engine::AudioSource>())->Play(r, true));
  }
  sounds.push_back(PlayOne(fx, Request({Clip("Pooled", 2)})));
  ASSERT_EQ(fx.Elements().size(), 4u);
  fx.StopSounds(0);
  for (const PlayingSound& s : sounds) EXPECT_FALSE(s.IsPlaying());
  EXPECT_EQ(fx.Elements().size(), 1u) << "streams on callers' sources leave when they stop";
}

// Dividing by a pitch of 0 or by the length of a clip without samples would give infinity or NaN,
// so lengths and times are checked to be finite.
TEST_F(AudioStreamTest, FrozenPitchAndEmptyClipsGiveFiniteLengths) {
  AudioStreamContainer fx(kFx, "FX");
  AudioHandler request = Request({Clip("Frozen", 1)});
  request.pitch = 0;
  request.start_time = 0.5f;
  PlayingSound s = PlayOne(fx, request);
  EXPECT_TRUE(std::isfinite(s.TimeLeft()));
  EXPECT_TRUE(std::isfinite(s.Length()));
  EXPECT_TRUE(std::isfinite(request.CalculateFullLength()));
  // The zero pitch still reaches the source; only the length calculation has to work around it.
  EXPECT_EQ(s.StreamForTests()->src->pitch(), 0.0f);

  AudioHandler empty =
      Request({std::make_shared<engine::AudioClip>("Empty", 22050, 1, std::vector<int16_t>{})});
  empty.start_time = 0.3f;
  PlayingSound e = PlayOne(fx, empty);
  EXPECT_TRUE(std::isfinite(e.TimeLeft()));
  step(2);
  EXPECT_FALSE(e.IsPlaying()) << "nothing to play: completes at once";
}

TEST_F(AudioStreamTest, StoredGroupSettingsAreReadAndClamped) {
  struct Case {
    float stored;
    float volume;
  };
  // NaN needs its own handling: every ordered comparison with it is false, so an ordinary clamp
  // lets it through. It gives full volume here.
  for (const Case& c : std::vector<Case>{{0.4f, 0.4f}, {3.0f, 1.0f}, {-2.0f, 0.0f}, {NAN, 1.0f}}) {
    engine::Preferences::shared().setFloat("quarngroupvolumeFX", c.stored);
    engine::Preferences::shared().setInt("quarngroupmutedFX", 1);
    AudioStreamContainer fx(kFx, "FX");
    EXPECT_EQ(fx.Volume(), c.volume) << c.stored;
    EXPECT_TRUE(fx.IsMuted());
  }
  AudioStreamContainer fx(kFx, "FX");
  // The loop left the group stored as muted, so the new container starts muted and has to be
  // unmuted before its source volume can be checked.
  fx.Mute(false, true);
  fx.SetVolume(0.5f, true);
  EXPECT_EQ(engine::Preferences::shared().getInt("quarngroupmutedFX"), 0);
  EXPECT_EQ(engine::Preferences::shared().getFloat("quarngroupvolumeFX"), 0.5f);
  PlayingSound s = PlayOne(fx, Request({Clip("Coin", 1)}));
  EXPECT_FLOAT_EQ(s.StreamForTests()->src->volume(), 0.5f * 0.8f);
}

TEST_F(AudioStreamTest, PausedMeansSilentNotCompletedNotReusedAtAnyPosition) {
  struct Case {
    const char* what;
    std::vector<double> clips;  // seconds of each clip
    std::optional<std::vector<float>> intervals;
    bool single;
    double pauseAt;  // seconds after the start
  };
  // With clips of 0.25 and 0.5 s and intervals {0, 0.5}, the gap runs from 0.25 to 0.75 s, so a
  // pause at 0.5 s lands in the middle of it.
  const std::vector<Case> cases = {
      {"single, in the frame it starts", {0.5}, std::nullopt, true, 0},
      {"single, half-way", {0.5}, std::nullopt, true, 0.25},
      {"sequence, in its leading pause", {0.5, 0.5}, {{0.5f}}, false, 0.2},
      {"sequence, between two clips", {0.25, 0.5}, {{0, 0.5f}}, false, 0.5},
      {"sequence, inside a clip", {0.5, 0.5}, std::nullopt, false, 0.25},
  };
  AudioStreamContainer fx(kFx, "FX");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioHandler request;
    double sound = 0;
    for (double seconds : c.clips) {
      request.audio_clips.push_back(Clip("Tone", seconds));
      sound += seconds;
    }
    request.intervals = c.intervals;
    int completed = 0;
    request.complete_action.push_back(AudioHandler::Callback([&] { ++completed; }));
    auto stream = fx.GetEmpty();
    PlayingSound s = stream->Play(request, c.single);

    // At 0 no time is stepped at all, so the pause falls in the same frame as Play.
    double heard = c.pauseAt > 0 ? Heard(c.pauseAt) : 0;
    s.Pause(true);
    // The longest remainder is 1.3 s, in the leading-pause case, so a pause that only muted the
    // sound would complete within these 2 s and fail the next check.
    EXPECT_EQ(Heard(2.0), 0.0) << "paused is silent";
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(s.IsPlaying());
    EXPECT_TRUE(s.IsPaused());
    EXPECT_NE(fx.GetEmpty().get(), stream.get()) << "a paused stream is not handed out again";

    s.Pause(false);
    heard += Heard(3.0);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(s.IsPlaying());
    EXPECT_NEAR(heard, sound, 3 * dt()) << "every clip once, in full";
  }
}

TEST_F(AudioStreamTest, GroupEventsTakeSubscribersFromAnyThread) {
  AudioStreamContainer fx(kFx, "FX");
  PlayingSound s = PlayOne(fx, Request({Clip("Tone", 30)}));
  std::atomic<bool> done{false};
  std::atomic<int> calls{0};
  // Another thread keeps subscribing and leaving while the group raises its events.
  std::thread other([&] {
    for (int i = 0; !done.load(); ++i) {
      const uint64_t key = uint64_t(i % 8);
      auto counter = AudioStreamContainer::CounterCallback::keyed(
          &calls, key, [&calls](const std::string*, int&) { calls.fetch_add(1); });
      auto volume =
          engine::Action<void(float)>::keyed(&calls, key, [&calls](float) { calls.fetch_add(1); });
      fx.OnSoundPlayingRequest.Add(counter);
      fx.OnStopSound.Add(counter);
      fx.OnGroupVolumeChanged.Add(volume);
      fx.OnSoundPlayingRequest.Remove(counter);
      fx.OnStopSound.Remove(counter);
      fx.OnGroupVolumeChanged.Remove(volume);
    }
  });
  for (int i = 0; i < 3000; ++i) {
    fx.SetVolume(float(i % 10) / 10, false);
    fx.IsSoundPlaying("Missing", false);
    fx.StopSound("Missing", 0);
  }
  // Must be set before join, or the other thread never leaves its loop.
  done = true;
  other.join();
  EXPECT_EQ(fx.OnStopSound.Count(), 0u);
  EXPECT_TRUE(s.IsPlaying());

  // On the main thread: a listener may raise the counter, and one taken off by an earlier
  // listener of the same call is not called any more.
  int lateCalls = 0;
  AudioStreamContainer::CounterCallback late([&](const std::string*, int&) { ++lateCalls; });
  fx.OnStopSound.Add(AudioStreamContainer::CounterCallback([&](const std::string*, int& counter) {
    counter += 5;
    fx.OnStopSound.Remove(late);
  }));
  fx.OnStopSound.Add(late);
  // One sound stopped plus the 5 added by the first listener: the result includes what listeners
  // add to the counter.
  EXPECT_EQ(fx.StopSound("Tone", 0), 6);
  EXPECT_EQ(lateCalls, 0);
  EXPECT_FALSE(s.IsPlaying());
}

}  // namespace
}  // namespace Quarn
