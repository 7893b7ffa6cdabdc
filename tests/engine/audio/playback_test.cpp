// Playback on the loopback device and with no device at all: the positions follow the
// stepped clock in both, and only the loopback device makes a measurable mix.

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runner.h"
#include "engine_fixture.h"

namespace engine {
namespace {

// The length of one step. Positions move a step at a time, so most time checks allow an error of
// this size.
constexpr double kFrame = 1.0 / 60.0;

class AudioPlayback : public testing::EngineTest,
                      public ::testing::WithParamInterface<AudioOutput> {
 protected:
  // The base class goes first because the audio system belongs to its engine. open() returns the
  // output it really got, and a mismatch here ends the test before its body runs.
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(AudioSystem::of(engine()).open(GetParam()), GetParam());
  }
  // Returns the source before it plays, so a test can still set its loop, start time or listener
  // behaviour.
  AudioSource* source(ClipPtr clip) {
    auto* s = create("Speaker")->addComponent<AudioSource>();
    s->setClip(std::move(clip));
    return s;
  }
  ClipPtr tone(double seconds = 1.0) { return AudioClip::tone("Tone", seconds, 440, 0.5f, 22050); }
};

TEST_P(AudioPlayback, ClipEndsAfterItsLengthAtPositionZero) {
  AudioSource* s = source(tone(1.0));
  s->play();
  step(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5, kFrame);
  // 59 steps are 0.983 s, just short of the one-second clip. The two steps after that reach 1.017
  // s, just past its end.
  step(29);
  EXPECT_TRUE(s->isPlaying()) << "ended early at " << s->time();
  step(2);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->timeSamples(), 0);
  EXPECT_EQ(s->time(), 0);
}

TEST_P(AudioPlayback, PauseKeepsThePositionAndStopRewinds) {
  AudioSource* s = source(tone(2.0));
  s->play();
  step(30);
  s->pause();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  const int64_t held = s->timeSamples();
  EXPECT_GT(held, 0);
  step(60);  // a paused source never ends, however long it waits
  EXPECT_EQ(s->timeSamples(), held);
  s->unpause();
  // 30 steps before the pause and 30 after it make 1.0 s. Had the 60 paused steps counted, the
  // two-second clip would have run out by now.
  step(30);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 1.0, kFrame);
  s->stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->timeSamples(), 0);
}

TEST_P(AudioPlayback, PitchZeroFreezesThePositionWhileStillPlaying) {
  AudioSource* s = source(tone(2.0));
  s->play();
  step(15);
  s->setPitch(0);
  const int64_t held = s->timeSamples();
  step(120);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->timeSamples(), held);
  s->setPitch(2);  // twice as fast from here
  step(15);
  // 15 steps at normal speed give 0.25 s and 15 at double speed give 0.5 s. A step now moves the
  // position by two frames, hence the doubled tolerance.
  EXPECT_NEAR(s->time(), 0.25 + 0.5, 2 * kFrame);
}

TEST_P(AudioPlayback, ListenerPauseHoldsSourcesStartedInItUnlessTheyIgnoreIt) {
  AudioSource* held = source(tone(2.0));
  AudioSource* free = source(tone(2.0));
  free->setIgnoreListenerPause(true);
  AudioListener::setPause(true);
  held->play();
  free->play();
  step(30);
  // A source started during the listener's pause counts as playing but stays at position zero. It
  // begins from there once the pause is lifted, half a second behind the free one.
  EXPECT_TRUE(held->isPlaying());
  EXPECT_EQ(held->timeSamples(), 0);
  EXPECT_NEAR(free->time(), 0.5, kFrame);
  AudioListener::setPause(false);
  step(30);
  EXPECT_NEAR(held->time(), 0.5, kFrame);
  EXPECT_NEAR(free->time(), 1.0, kFrame);
}

TEST_P(AudioPlayback, LoopingSourceWrapsAndNeverEnds) {
  AudioSource* s = source(tone(0.5));
  s->setLoop(true);
  s->play();
  step(75);  // 1.25 s
  EXPECT_TRUE(s->isPlaying());
  // 1.25 s is two full passes of the half-second clip plus 0.25 s. That leaves 0.25 s of the
  // current pass, and the 16 steps below, 0.267 s, run just beyond it.
  EXPECT_NEAR(s->time(), 0.25, kFrame);
  s->setLoop(false);  // ends at the end of the current pass
  step(16);
  EXPECT_FALSE(s->isPlaying());
}

TEST_P(AudioPlayback, TimeSetBeforePlayIsWhereItBegins) {
  AudioSource* s = source(tone(2.0));
  s->setTime(1.5);
  EXPECT_NEAR(s->time(), 1.5, 1e-4);
  s->play();
  // From 1.5 s to the end takes 30 steps, and one more covers rounding.
  step(31);
  EXPECT_FALSE(s->isPlaying());
  s->setTime(-0.5);  // wrapped into the clip
  EXPECT_NEAR(s->time(), 1.5, 1e-4);
}

// Runs each test above once per output and puts the output's name into the test's name, so a
// failure shows which one broke.
INSTANTIATE_TEST_SUITE_P(Outputs, AudioPlayback,
                         ::testing::Values(AudioOutput::Loopback, AudioOutput::None),
                         [](const auto& info) { return std::string(toString(info.param)); });

// ---- the mix itself (loopback only) ----

class AudioMix : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(AudioSystem::of(engine()).open(AudioOutput::Loopback), AudioOutput::Loopback);
  }
  float peak() const { return AudioSystem::get().lastPeak(); }
  // The tone lasts two seconds, longer than these tests step, so a silent mix cannot be put down
  // to the clip having ended.
  AudioSource* playing(float amplitude) {
    auto* s = create("Speaker")->addComponent<AudioSource>();
    s->setClip(AudioClip::tone("T", 2.0, 440, amplitude));
    s->play();
    return s;
  }
};

TEST_F(AudioMix, SilenceGivesPeakZeroAndAToneAPeakAboveZero) {
  playing(0.0f);
  step(5);
  EXPECT_EQ(peak(), 0.0f);
  playing(0.5f);
  step(5);
  EXPECT_GT(peak(), 0.1f);
  EXPECT_LE(peak(), 1.0f);
}

TEST_F(AudioMix, MuteVolumeListenerVolumeAndListenerPauseSilence) {
  AudioSource* s = playing(0.5f);
  step(2);
  // The level with nothing changed, against which the halved volume is measured. Each setting is
  // undone before the next is tried, so a silence has only one cause.
  const float loud = peak();
  ASSERT_GT(loud, 0.1f);

  s->setMute(true);
  step(2);
  EXPECT_EQ(peak(), 0.0f);
  EXPECT_EQ(s->volume(), 1.0f) << "mute is apart from the volume";
  s->setMute(false);

  s->setVolume(0.5f);
  step(2);
  EXPECT_NEAR(peak(), loud / 2, loud * 0.1f);
  s->setVolume(1);

  AudioListener::setVolume(0);
  step(2);
  EXPECT_EQ(peak(), 0.0f);
  AudioListener::setVolume(1);

  AudioListener::setPause(true);
  step(2);
  EXPECT_EQ(peak(), 0.0f);
  AudioListener::setPause(false);
  step(2);
  EXPECT_GT(peak(), 0.1f);
}

TEST_F(AudioMix, RendersExactlyTheFramesOfTheSteppedClock) {
  playing(0.5f);
  stepSeconds(1.0);
  const int rate = AudioSystem::get().sampleRate();
  // Compares totals, so rounding must not build up from step to step. At a rate of 22050, a step
  // is 367.5 frames, and dropping the half each time would lose 30 in a second.
  EXPECT_NEAR(double(AudioSystem::get().renderedFrames()), engine().time().unscaledTime * rate, 1);
}

TEST_F(AudioMix, DisabledOrDestroyedSourceFallsSilent) {
  AudioSource* s = playing(0.5f);
  step(2);
  s->setEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  step(2);
  EXPECT_EQ(peak(), 0.0f);
  // Enabling the source again must not restart it: the peak below has to be zero with this source
  // enabled and the other one destroyed.
  s->setEnabled(true);
  AudioSource* other = playing(0.5f);
  engine().destroyImmediate(&other->object());
  step(2);
  EXPECT_EQ(peak(), 0.0f);
}

TEST_F(AudioMix, BadNumbersNeverReachTheMix) {
  AudioSource* s = playing(0.5f);
  s->setVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(s->volume(), 0.0f);
  s->setVolume(7);
  EXPECT_EQ(s->volume(), 1.0f);
  s->setPitch(std::numeric_limits<float>::infinity());
  EXPECT_EQ(s->pitch(), 0.0f);
  AudioListener::setVolume(-3);
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  step(2);
  // Infinity became pitch 0, which holds the position but does not end the source.
  EXPECT_TRUE(s->isPlaying());
}

// ---- a run without a sound card ----

TEST(AudioDevice, MissingDeviceLogsOnceAndTheGameGoesOnKeepingTime) {
  Engine eng;
  HeadlessRunner runner(eng);
  // Made after the engine and the runner, so lines logged while they start up are not counted.
  LogCapture log;
  if (AudioSystem::of(eng).open(AudioOutput::Device) == AudioOutput::Device)
    GTEST_SKIP() << "this machine has a sound device";
  EXPECT_EQ(AudioSystem::of(eng).output(), AudioOutput::None);
  // An expected state on such a machine: one information line, no warning.
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
  EXPECT_EQ(log.count(LogLevel::Info), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Info, "goes on without sound"));
  auto* s = eng.createObject("Speaker")->addComponent<AudioSource>();
  s->setClip(AudioClip::tone("T", 0.5, 440, 0.5f));
  s->play();
  // With frames of 1/60 s, 20 of them are 0.33 s into the half-second clip, and the 12 further
  // ones reach 0.53 s, past its end.
  runner.run(20);
  EXPECT_TRUE(s->isPlaying());
  runner.run(12);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(log.count(LogLevel::Info), 1u) << "said once, not per call";
}

}  // namespace
}  // namespace engine
