// The controller and its requests: name lists with pauses, the scene-change gating, single
// plays against sequences, duplicates, refusals during a load, setters after the start.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/selectable.h"
#include "loopback_ear.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/button_click_sound.h"
#include "quarn/audio/vibration.h"
#include "quarn/audio/vibration_stand_in.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/audio_core_bridge.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;

// Every name a test plays is resolved through clips_, so no asset files are needed. The loopback
// output lets tests measure, with Heard(), how many seconds of sound came out.
class AudioControllerTest : public engine::testing::LoopbackEar<testing::QuarnTest> {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    // The controller is static, so state left by an earlier test would carry over. Reset comes
    // before the lookup is installed, because a controller that has been reset needs its lookup
    // set again.
    AudioControllerBase::Reset();
    engine::AudioSystem::of(engine()).open(engine::AudioOutput::Loopback);
    // The lengths are part of the tests' arithmetic: A and Line last 1 s, B 2 s and Music 4 s.
    // Changing one shifts the expected times and intervals further down.
    clips_ = {{"A", Clip("A", 1)},
              {"B", Clip("B", 2)},
              {"Music", Clip("Music", 4)},
              {"Line", Clip("Line", 1)},
              {"Button - Click", Clip("Button - Click", 0.05)}};
    // An unknown name logs an error and gives a null clip; the name-list cases expect exactly this
    // text. The lambda holds this, so it must not be called after the fixture is gone.
    AudioControllerBase::SetSoundLookup([this](const std::string& name) -> engine::ClipPtr {
      auto it = clips_.find(name);
      if (it != clips_.end()) return it->second;
      engine::Log::error("Sound [" + name + "] not found!");
      return nullptr;
    });
  }
  void TearDown() override {
    AudioControllerBase::Reset();
    QuarnTest::TearDown();
  }
  static engine::ClipPtr Clip(const char* name, double seconds) {
    return engine::AudioClip::tone(name, seconds, 440, 0.3f, 22050);
  }
  std::map<std::string, engine::ClipPtr> clips_;
};

// An empty component whose only use is to own the coroutines that a test starts.
struct RoutineHost : engine::Component {};

// Sets a locale for the test's length and puts the old one back.
class ScopedLocale {
 public:
  // setlocale with a null name only queries. The result is copied into a string because the next
  // setlocale call may overwrite the buffer it points to.
  explicit ScopedLocale(const char* name) : old_(std::setlocale(LC_ALL, nullptr)) {
    // An unknown locale returns null and leaves the current one in place, so the destructor's
    // restore is harmless in that case too.
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~ScopedLocale() { std::setlocale(LC_ALL, old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

TEST_F(AudioControllerTest, NameListsWithPausesUnderACommaDecimalLocale) {
  // The guard must live to the end of the test, since the locale is process-wide and the names are
  // parsed inside the loop below.
  ScopedLocale german("de_DE.UTF-8");
  if (!german.ok()) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed on this machine";
  // Without this check the test could pass on a locale that still uses a point, and so prove
  // nothing about the parsing.
  ASSERT_EQ(std::strtod("0,5", nullptr), 0.5) << "the locale reads a comma as the decimal point";

  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> clips;
    // The pause before each clip, with a trailing pause as one extra entry; nothing at all when no
    // clip was found.
    std::optional<std::vector<float>> intervals;
    const char* error;  // a fragment of the error logged, or nullptr
  };
  // In the first row A has no pause before it, so 0. The unknown name drops out and the pauses
  // around it add up: 0.5 + 0.25 = 0.75 before B. The last "||1" stays as a third entry after B.
  // In the third row a lone "||2" is looked up as a sound name instead of being read as a pause.
  const std::vector<Case> cases = {
      {{"A", "||0.5", "unknown", "||0.25", "B", "||1"},
       {"A", "B"},
       {{0, 0.75f, 1}},
       "Sound [unknown] not found!"},
      {{"||0.5", "unknown", "||0.25"},
       {},
       std::nullopt,
       "No sound was found for a queue! Sound Names: ||0.5, unknown, ||0.25"},
      {{"||2"}, {}, std::nullopt, "Sound [||2] not found!"},
      {{}, {}, std::nullopt, "ArgumentNull - Audio clip names can not be empty!"},
      {{"||oops", "||0,5", "A"}, {"A"}, {{0}}, nullptr},  // neither entry is a C number
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.names));
    // A fresh capture for each row, so that an error logged by an earlier row can't satisfy or
    // spoil this one.
    engine::LogCapture log;
    AudioHandler request = AudioControllerBase::Play(c.names);
    std::vector<std::string> names;
    for (const auto& clip : request.audio_clips) names.push_back(clip->name());
    EXPECT_EQ(names, c.clips);
    EXPECT_EQ(request.intervals, c.intervals);
    if (c.error) {
      EXPECT_TRUE(log.contains(LogLevel::Error, c.error));
    } else {
      // Malformed pauses are dropped without an error, and they add nothing: A keeps an interval
      // of 0.
      EXPECT_EQ(log.count(LogLevel::Error), 0u);
    }
  }
}

TEST_F(AudioControllerTest, SceneChangeGating) {
  struct Case {
    const char* what;
    bool releaseOnChange;
    std::optional<float> progress;  // load progress reported after the screen was covered
    bool loading;                   // the loader is loading a level
    // Holds for the effect and the voice alike; music is expected to go on in every row.
    bool effectsSurvive;
    bool newSoundPlays;
  };
  // The limit lies just above one half: a progress of 0.5 still refuses new sounds and 0.51 lets
  // them through. The last two rows differ only in the progress report: without one the new sound
  // plays, with 0.3 it is refused although the playing effects survive.
  const std::vector<Case> cases = {
      {"covered: effects and voice stop, music stays, new sounds refused", true, std::nullopt, true,
       false, false},
      {"half loaded is not enough", true, 0.5f, true, false, false},
      {"past half loaded", true, 0.51f, true, false, true},
      {"loading over: allowed at the next start", true, std::nullopt, false, false, true},
      {"not released on change: effects stay", false, std::nullopt, true, true, true},
      {"not released, but early load progress still refuses", false, 0.3f, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row needs a controller that has not yet seen a covered screen. The reset also means
    // that the loading query and the lookup have to be set again.
    AudioControllerBase::Reset();
    bool loading = c.loading;
    AudioControllerBase::SetLoadingLevelQuery([&loading] { return loading; });
    // at() throws for a name that isn't in the map, so a mistyped name fails loudly here instead
    // of passing as a refused sound.
    AudioControllerBase::SetSoundLookup([this](const std::string& n) { return clips_.at(n); });
    // All three start before the screen is covered; afterwards they could be refused, and the test
    // would say nothing about stopping them.
    PlayingSound fx = AudioControllerBase::Play({"A"}).Start();
    PlayingSound voice = AudioControllerBase::PlayVoice("Line");
    PlayingSound music = AudioControllerBase::PlayMusic("Music");
    ASSERT_TRUE(fx.IsPlaying() && voice.IsPlaying() && music.IsPlaying());

    // Set before ScreenObscured, because the choice between stopping and keeping the effects is
    // made when the screen is covered.
    AudioControllerBase::ReleaseOnChangeScene(c.releaseOnChange);
    SceneLoaderBase::ScreenObscured();
    if (c.progress) SceneLoaderBase::ChangeLoadProgress(*c.progress);
    EXPECT_EQ(fx.IsPlaying(), c.effectsSurvive);
    EXPECT_EQ(voice.IsPlaying(), c.effectsSurvive);
    EXPECT_TRUE(music.IsPlaying());
    EXPECT_EQ(AudioControllerBase::Play({"B"}).Start().IsPlaying(), c.newSoundPlays);
  }
}

TEST_F(AudioControllerTest, MasterVolumeGroupsAndEnabledSounds) {
  // With false the change reaches neither the ads nor the stored preference; with true it reaches
  // both. A volume of 0.005 isn't zero, yet the ads are already told to mute, while the listener
  // keeps the exact value.
  AudioControllerBase::SetVolume(0.005f, false);
  EXPECT_FALSE(AdsInterop::muteSounds());
  EXPECT_FALSE(engine::Preferences::shared().hasKey("QuarnMainVolume"));
  AudioControllerBase::SetVolume(0.005f, true);
  EXPECT_TRUE(AdsInterop::muteSounds());
  EXPECT_FLOAT_EQ(engine::Preferences::shared().getFloat("QuarnMainVolume"), 0.005f);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.005f);

  auto names = [](const std::vector<AudioStreamContainer*>& groups) {
    std::vector<std::string> out;
    for (auto* g : groups) out.push_back(g->Name());
    return out;
  };
  EXPECT_EQ(names(AudioControllerBase::GetGroups(true)), std::vector<std::string>{"MUSIC"});
  EXPECT_EQ(names(AudioControllerBase::GetGroups(false)),
            (std::vector<std::string>{"FX", "VOICE"}));

  // Sounds can be off in two independent ways, by the master volume or by every group being muted.
  // The master is unmuted in between so that each is tested alone.
  AudioControllerBase::Mute(true, false);
  EXPECT_FALSE(AudioControllerBase::IsEnabledSounds()) << "volume 0, groups unmuted";
  AudioControllerBase::Mute(false, false);
  EXPECT_TRUE(AudioControllerBase::IsEnabledSounds());
  AudioControllerBase::MuteAllStreams(true, false);
  EXPECT_FALSE(AudioControllerBase::IsEnabledSounds()) << "every group muted";
  // The groups in use have the ids 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(AudioControllerBase::GetGroup(3), std::invalid_argument);
}

TEST_F(AudioControllerTest, StoredMasterVolumeIsClampedAtStart) {
  // Stored before the controller is first used, because the preference is read when it starts,
  // here through GetVolume. The stored 4.0 is cut to 1.0. The Reset below makes the next GetVolume
  // read the preference again.
  engine::Preferences::shared().setFloat("QuarnMainVolume", 4.0f);
  EXPECT_EQ(AudioControllerBase::GetVolume(), 1.0f);
  AudioControllerBase::Reset();
  engine::Preferences::shared().setFloat("QuarnMainVolume", 0.0f);
  EXPECT_EQ(AudioControllerBase::GetVolume(), 0.0f);
  EXPECT_TRUE(AdsInterop::muteSounds());
}

// ---- requests ----

TEST_F(AudioControllerTest, SinglePlayOrSequence) {
  struct Case {
    const char* what;
    std::function<void(AudioHandler&)> configure;
    bool sequence;
    bool loops;
    std::optional<double> completesAfter;  // seconds; nothing: never within 4 s
  };
  // Clip A lasts 1 s, so three passes take 3.0 s, and a pause of 0.5 s before one pass gives 1.5
  // s. A finite repeat count or a pause needs a sequence; endless play doesn't, and any negative
  // count such as -3 means endless.
  const std::vector<Case> cases = {
      {"Loops(3): three passes, then done", [](AudioHandler& r) { r.Loops(3); }, true, false, 3.0},
      {"Loop(true): a looping single play", [](AudioHandler& r) { r.Loop(true); }, false, true,
       std::nullopt},
      {"one clip after a pause", [](AudioHandler& r) { r.Intervals({0.5f}); }, true, false, 1.5},
      {"Loops(-3): endless, played as a looping single play", [](AudioHandler& r) { r.Loops(-3); },
       false, true, std::nullopt},
      {"plain: once", [](AudioHandler&) {}, false, false, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioControllerBase::Release(false);
    int completed = 0;
    AudioHandler request = AudioControllerBase::Play({"A"});
    c.configure(request);
    request.OnComplete(AudioHandler::Callback([&] { ++completed; }));
    PlayingSound s = request.Start();
    EXPECT_EQ(s.IsSequence(), c.sequence);
    EXPECT_EQ(s.Loop(), c.loops);
    if (c.completesAfter) {
      // The completion is bracketed: for Loops(3) it must not have come at 2.9 s and must have
      // come exactly once by 3.15 s.
      stepSeconds(*c.completesAfter - 0.1);
      EXPECT_EQ(completed, 0);
      stepSeconds(0.25);
      EXPECT_EQ(completed, 1);
    } else {
      // Four seconds are four passes of clip A, and the end of a pass must not count as
      // completion.
      stepSeconds(4);
      EXPECT_EQ(completed, 0);
      EXPECT_TRUE(s.IsPlaying());
    }
  }
}

TEST_F(AudioControllerTest, DuplicateJoinsThePlayingSound) {
  PlayingSound first = AudioControllerBase::PlayMusic("Music", 1, true);
  int stops = 0;
  AudioHandler again = AudioControllerBase::Play({"Music"});
  // With duplicates disallowed, Start returns the handle of the sound already playing, and the
  // request's volume and stop listener are applied to that sound.
  again.LikeMusic().AllowDuplicate(false).Volume(0.5f).OnStop(
      AudioHandler::Callback([&] { ++stops; }));
  PlayingSound second = again.Start();
  EXPECT_EQ(second, first);
  EXPECT_FLOAT_EQ(first.Volume(), 0.5f);
  int playing = 0;
  // Counts the music group's streams that are playing; a second one would mean the duplicate had
  // been started after all.
  for (const auto& stream : AudioControllerBase::GetGroup(2).Elements()) playing += stream->playing;
  EXPECT_EQ(playing, 1);
  first.Stop();
  EXPECT_EQ(stops, 1) << "the joining request's stop listener came along";
}

TEST_F(AudioControllerTest, RefusedDuringALoadCallsStopListenersAcrossTheSceneChange) {
  AudioControllerBase::EnsureStarted();  // from here on it follows the scene loader
  AudioControllerBase::SetLoadingLevelQuery([] { return true; });
  SceneLoaderBase::ScreenObscured();
  int stops = 0, completions = 0;
  PlayingSound refused = AudioControllerBase::Play({"A"})
                             .OnStop(AudioHandler::Callback([&] { ++stops; }))
                             .OnComplete(AudioHandler::Callback([&] { ++completions; }))
                             .Start();
  // A refused request yields the empty handle at once, but its stop listener is called about a
  // second later: not yet after 0.8 s, and once after 0.4 s more.
  EXPECT_EQ(refused, PlayingSound::Empty());
  step();
  // The scene changes while the refusal's call waits.
  engine::Scene& old = engine().activeScene();
  // The new scene is made active before the old one is unloaded. The waiting call has to survive
  // this, so it can't depend on anything the old scene owns. The reference old must not be used
  // after the unload.
  engine::Scene& next = engine().createScene("Next");
  engine().setActiveScene(next);
  engine().unloadScene(old);
  stepSeconds(0.8);
  EXPECT_EQ(stops, 0);
  stepSeconds(0.4);
  EXPECT_EQ(stops, 1);
  // A refusal counts as a stop and never as a completion.
  EXPECT_EQ(completions, 0);
}

TEST_F(AudioControllerTest, RoutinesWaitForASoundOrForTheLoadThatRefusedIt) {
  auto* host = create("Host")->addComponent<RoutineHost>();
  double endedAt = -1;
  // A coroutine lambda's captures live in the lambda object, not in the coroutine frame, so
  // waitFor must outlive both routines. The sound is a by-value parameter and is therefore copied
  // into the frame.
  auto waitFor = [&](PlayingSound sound) -> engine::Routine {
    co_await sound.Wait();
    endedAt = engine().time().unscaledTime;
  };
  host->startRoutine(waitFor(AudioControllerBase::Play({"A"}).Start()));
  stepSeconds(0.9);
  EXPECT_LT(endedAt, 0);
  stepSeconds(0.2);
  // Compared with an absolute time, so this holds only while nothing advances the clock before the
  // routine starts.
  EXPECT_NEAR(endedAt, 1.0, 0.05);

  bool loading = true;
  AudioControllerBase::SetLoadingLevelQuery([&] { return loading; });
  SceneLoaderBase::ScreenObscured();
  endedAt = -1;
  // This sound is refused, so there is no clip to wait for; Wait lasts as long as the loading
  // query answers true and ends within two frames after it turns false.
  host->startRoutine(waitFor(AudioControllerBase::Play({"A"}).Start()));
  stepSeconds(0.5);
  EXPECT_LT(endedAt, 0) << "still loading";
  loading = false;
  step(2);
  EXPECT_GT(endedAt, 0);
}

TEST_F(AudioControllerTest, SettersAfterTheStartForwardOrRefuse) {
  AudioHandler request = AudioControllerBase::Play({"B"});
  // A negative volume isn't taken over; the request stays at 1.0.
  request.Volume(-1);
  EXPECT_EQ(request.Volume(), 1.0f);
  PlayingSound s = request.Start();
  request.Volume(0.3f).Pitch(1.5f);
  EXPECT_FLOAT_EQ(s.Volume(), 0.3f);
  EXPECT_FLOAT_EQ(s.Pitch(), 1.5f);
  engine::LogCapture log;
  // Volume and pitch can be passed on to a playing sound, but these five settle how it is started.
  // Each is refused with an error naming it, the chain goes on, and the fields checked below keep
  // their defaults.
  request.IgnorePause(true).Group(2).StartTime(1).AllowDuplicate(false).Intervals({1});
  for (const char* name : {"Ignore Pause", "Group", "StartTime", "AllowDuplicate", "Intervals"})
    EXPECT_TRUE(
        log.contains(LogLevel::Error, std::string("Can't be changed ") + name + " after start"))
        << name;
  EXPECT_FALSE(request.ignore_pause);
  EXPECT_EQ(request.stream_group_id, 0);
  EXPECT_FALSE(request.intervals.has_value());
}

TEST_F(AudioControllerTest, FullLengthAndSecondsOfAStartedRequest) {
  step();  // one frame, so that the frame time is known
  const float frame = engine().time().deltaTime;
  AudioHandler request({clips_["A"], clips_["B"]});
  request.Pitch(2).Intervals({0.5f, 0.25f});
  // The sum is a fixed 0.1 s plus, for each clip, one frame, its pause and its length divided by
  // the pitch. At pitch 2, A takes 0.5 s and B 1.0 s, while the pauses aren't scaled: 0.1 + 1.0 +
  // 1.25 = 2.35 s plus two frames.
  EXPECT_NEAR(request.CalculateFullLength(), 0.1f + (frame + 0.5f + 0.5f) + (frame + 0.25f + 1.0f),
              1e-5);
  EXPECT_NEAR(request.StartAndGetSeconds(), request.CalculateFullLength(), 1e-5);
  EXPECT_EQ(AudioHandler().StartAndGetSeconds(), 0.1f) << "nothing to start";
}

TEST_F(AudioControllerTest, PhraseAnimationEndsAtEveryEndOfThePhrase) {
  // Records every call of the animation in order, so a missing or repeated end shows up as well as
  // a wrong one.
  std::vector<bool> talking;
  auto animation = engine::Action<void(bool)>([&](bool on) { talking.push_back(on); });

  auto phrase = AudioControllerBase::Play({"Line"}).StartPhrase(animation);
  ASSERT_TRUE(phrase && phrase->IsPlaying());
  phrase->Stop();  // cut short
  EXPECT_EQ(talking, (std::vector<bool>{true, false}));

  talking.clear();
  AudioControllerBase::SetLoadingLevelQuery([] { return true; });
  SceneLoaderBase::ScreenObscured();
  // A refused phrase still returns a value and still switches the animation on; the delayed stop
  // call switches it off, hence the wait of 1.1 s.
  EXPECT_TRUE(AudioControllerBase::Play({"Line"}).StartPhrase(animation));  // refused
  stepSeconds(1.1);
  EXPECT_EQ(talking, (std::vector<bool>{true, false}));

  talking.clear();
  // When the voice group is muted, StartPhrase returns nothing and never touches the animation, so
  // no character would talk in silence.
  AudioControllerBase::GetGroup(1).Mute(true, false);
  EXPECT_FALSE(AudioControllerBase::Play({"Line"}).StartPhrase(animation));
  EXPECT_TRUE(talking.empty());
}

TEST_F(AudioControllerTest, ButtonClickSoundsThroughThePauseAndVibratesOnAPhone) {
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  Vibration::Reset();
  RegisterVibrationStandIn();
  // Paused before the click, so that the sound must ignore the listener pause to pass.
  AudioControllerBase::Pause(true);
  engine::SceneObject* object = create("Button");
  auto* button = object->addComponent<engine::ui::Button>();
  object->addComponent<ButtonClickSound>();
  engine::LogCapture log;
  button->click();  // as a script (or the pointer, through the button) presses it
  // An ASSERT, because the next line takes element 0 and would be invalid on an empty group.
  ASSERT_EQ(AudioControllerBase::GetGroup(0).GetAllPlaying().size(), 1u);
  const auto& stream = AudioControllerBase::GetGroup(0).Elements()[0];
  EXPECT_EQ(stream->GetClipName(), "Button - Click");
  EXPECT_TRUE(stream->src->ignoreListenerPause());
  EXPECT_TRUE(log.contains(LogLevel::Info, "Vibrator: vibrate 20 ms"));
  Vibration::Reset();
  engine::NativeBridge::clear();
}

TEST_F(AudioControllerTest, CoreBridgeRuleAskedBeforeTheControllerStartsTakesEffectAtItsStart) {
  // The wish has to be remembered until a controller exists; Play starts one, and every group must
  // then have the rule.
  AudioCoreBridge::ChangeHandleTimeScaleForAudio(true);  // no controller yet
  engine().time().timeScale = 0.5f;
  PlayingSound a = AudioControllerBase::Play({"A"}).Start();  // starts the controller
  for (AudioStreamContainer* g : AudioControllerBase::GetGroups())
    EXPECT_TRUE(g->HandleTimeScale()) << g->Name();
  // At half the game speed the one-second clip is heard for two seconds of real time.
  EXPECT_NEAR(Heard(3), 2.0, 3 * dt());
  EXPECT_FALSE(a.IsPlaying());

  AudioCoreBridge::ChangeHandleTimeScaleForAudio(false);  // a running controller: at once
  for (AudioStreamContainer* g : AudioControllerBase::GetGroups())
    EXPECT_FALSE(g->HandleTimeScale());
  AudioControllerBase::Reset();
  AudioCoreBridge::ChangeHandleTimeScaleForAudio(true);  // no audio at all: no failure either
}

TEST_F(AudioControllerTest, HandleFadesAndAnswersAboutItsSource) {
  PlayingSound b = AudioControllerBase::Play({"B"}).Start();
  EXPECT_GT(Heard(0.25), 0.2);
  int faded = 0;
  b.FadeVolume(0, 0.5f, PlayingSound::Callback([&] { ++faded; }));
  // Runs 0.1 s past the fade's end, so that the callback has come and the next measurement holds
  // only silence.
  Heard(0.6);
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(Heard(0.3), 0.0) << "faded out";
  EXPECT_TRUE(b.IsPlaying()) << "a fade does not stop the sound";
  b.FadeVolume(1, 0);
  EXPECT_GT(Heard(0.25), 0.2) << "a fade of no length sets the volume at once";

  ASSERT_NE(b.Clip(), nullptr);
  EXPECT_EQ(b.Clip()->name(), "B");
  engine::Ref<engine::AudioSource> source;
  EXPECT_TRUE(b.TryGetSource(source));
  EXPECT_EQ(source.get(), b.StreamForTests()->src.get());
  EXPECT_FALSE(b.IgnoreListenerPause());

  auto* own = create("Own")->addComponent<engine::AudioSource>();
  // Handing a source to Start plays the sound on it. TryGetSource then fails and also clears its
  // argument, which still held B's source from above.
  PlayingSound mine = AudioControllerBase::Play({"A"}).Start(own->ref<engine::AudioSource>());
  EXPECT_TRUE(own->isPlaying());
  EXPECT_FALSE(mine.TryGetSource(source)) << "not one of the group's sources";
  EXPECT_FALSE(source);
  mine.Stop();

  b.Stop();
  EXPECT_FALSE(b.TryGetSource(source));
  EXPECT_EQ(b.Clip(), nullptr);
  b.FadeVolume(1, 0.5f, PlayingSound::Callback([&] { ++faded; }));
  // The count stays at 1 from the earlier fade: on a stopped handle the callback isn't called
  // either.
  step(40);
  EXPECT_EQ(faded, 1) << "a stopped sound does not fade";
}

TEST_F(AudioControllerTest, SetFormsAndSourceOfARequest) {
  auto mixer = std::make_shared<engine::AudioMixerGroup>("Out");
  auto* own = create("Own")->addComponent<engine::AudioSource>();
  AudioHandler request = AudioControllerBase::Play({"B"});
  request.SetVolume(0.5f)
      .SetPitch(2)
      .SetLoop(true)
      .SetIgnorePause(true)
      .SetIntervals({})
      .SetMixerGroup(mixer)
      .Source(own->ref<engine::AudioSource>())
      .DisableWarning();
  EXPECT_EQ(request.volume, 0.5f);
  EXPECT_EQ(request.pitch, 2.0f);
  EXPECT_TRUE(request.loop);
  // SetLoop(true) also sets the repeat count to -1, the value for endless play.
  EXPECT_EQ(request.repeats, -1);
  EXPECT_TRUE(request.ignore_pause);
  EXPECT_EQ(request.mixer_group, mixer);
  EXPECT_FALSE(request.start_call_stack);

  AudioControllerBase::Pause(true);
  PlayingSound s = request.Start();
  EXPECT_FALSE(own->isPlaying()) << "Source() alone does not choose the source";
  EXPECT_FALSE(s.IsSequence()) << "an empty pause list is no pause";
  EXPECT_TRUE(s.IgnoreListenerPause());
  EXPECT_TRUE(s.Loop());
  EXPECT_EQ(s.MixerGroup(), mixer);
  EXPECT_FLOAT_EQ(s.Volume(), 0.5f);
  // At pitch 2 the two seconds of B pass in one, so hearing 1.5 s is only possible if the sound
  // loops.
  EXPECT_NEAR(Heard(1.5), 1.5, dt()) << "through the listener pause, looping";

  request.SetVolume(0);
  step();  // the mix ramps a gain change over one block
  EXPECT_EQ(Heard(0.3), 0.0) << "forwarded to the playing sound";
  engine::LogCapture log;
  // Unlike the volume above, these are refused once the sound has started, and the playing sound
  // keeps ignoring the pause.
  request.SetIgnorePause(false).SetIntervals({1});
  EXPECT_TRUE(log.contains(LogLevel::Error, "Can't be changed Ignore Pause after start"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "Can't be changed Intervals after start"));
  EXPECT_TRUE(s.IgnoreListenerPause());
}

}  // namespace
}  // namespace Quarn
