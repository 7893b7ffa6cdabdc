// The settings panel's sound switches and the hidden menu's music switch.

#include <gtest/gtest.h>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/audio_toggle.h"
#include "quarn/audio/audio_types.h"
#include "quarn/audio/vibration.h"
#include "quarn/core/ads_interop.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/hidden_menu_extension.h"
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using Toggles = AudioToggle::Toggles;

// AudioControllerBase, Vibration and HiddenMenuExtensions keep their state at class level, so it
// would outlive a test. The first two are reset on the way in and out, which keeps a mute set by
// one test from showing up in the next; the extension table is emptied on the way out.
class AudioToggleTest : public testing::QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    AudioControllerBase::Reset();
    Vibration::Reset();
    engine::AudioSystem::of(engine()).open(engine::AudioOutput::None);
  }
  void TearDown() override {
    AudioControllerBase::Reset();
    Vibration::Reset();
    HiddenMenuExtensions::Reset();
    QuarnTest::TearDown();
  }
  // A toggle object with the switch of `type`, activated after it is set up.
  std::pair<engine::SceneObject*, engine::ui::Toggle*> Make(Toggles type) {
    engine::SceneObject* o = create("Toggle");
    // The object stays inactive while it is built, so that activation finds ToggleType already
    // set. With the component added to an active object, its start-up could run with the default
    // type instead of the requested one.
    o->setActive(false);
    auto* toggle = o->addComponent<engine::ui::Toggle>();
    o->addComponent<AudioToggle>()->ToggleType = type;
    o->setActive(true);
    return {o, toggle};
  }
};

// A switch that is on stands for a muted or disabled setting, so isOn() and muted() must agree
// after each change. Sounds and Vibro also write a preference; the three group switches change the
// running state and store nothing.
TEST_F(AudioToggleTest, EachSwitchShowsAndChangesItsSetting) {
  struct Case {
    Toggles type;
    std::function<bool()> muted;  // the setting the switch shows
    const char* key;              // where the setting would be stored
    bool stored;                  // whether switching stores it
  };
  const std::vector<Case> cases = {
      {Toggles::Sounds, [] { return AudioControllerBase::GetVolume() == 0; }, "QuarnMainVolume",
       true},
      {Toggles::FX, [] { return AudioControllerBase::GetGroup(0).IsMuted(); }, "quarngroupmutedFX",
       false},
      {Toggles::Music, [] { return AudioControllerBase::GetGroup(2).IsMuted(); },
       "quarngroupmutedMUSIC", false},
      {Toggles::Voice, [] { return AudioControllerBase::GetGroup(1).IsMuted(); },
       "quarngroupmutedVOICE", false},
      {Toggles::Vibro, [] { return !Vibration::IsEnabled(); }, "vibroEnabled", true},
  };
  // The Vibro row needs a phone platform, because on a desktop player that switch hides itself.
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    // Emptied for each row, so hasKey reports what this row's switch wrote and nothing left by an
    // earlier one.
    engine::Preferences::shared().deleteAll();
    auto [object, toggle] = Make(c.type);
    EXPECT_FALSE(toggle->isOn()) << "nothing muted yet";
    toggle->setIsOn(true);
    EXPECT_TRUE(c.muted());
    EXPECT_EQ(engine::Preferences::shared().hasKey(c.key), c.stored);
    toggle->setIsOn(false);
    EXPECT_FALSE(c.muted());
    // Re-enabled while muted, it shows the muted state without switching anything.
    toggle->setIsOn(true);
    object->setActive(false);
    object->setActive(true);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(c.muted());
    // The audio and vibration state is not reset between rows, so each row leaves its setting
    // unmuted. The advert check after the loop relies on this too.
    toggle->setIsOn(false);
  }
  EXPECT_FALSE(AdsInterop::muteSounds());
}

TEST_F(AudioToggleTest, SoundsSwitchMutesAdvertSoundsToo) {
  auto [object, toggle] = Make(Toggles::Sounds);
  toggle->setIsOn(true);
  EXPECT_TRUE(AdsInterop::muteSounds());
  // The fallback of 1 would fail the comparison if the key were absent, so a pass shows that 0 was
  // written.
  EXPECT_EQ(engine::Preferences::shared().getFloat("QuarnMainVolume", 1), 0.0f);
}

// Make ends by activating the object, so a false activeSelf() means the switch turned its own
// object off during activation. The two Vibro calls differ in the platform alone.
TEST_F(AudioToggleTest, DeprecatedAndDesktopVibroSwitchesHideThemselves) {
  EXPECT_FALSE(Make(Toggles::MusicDeprecated).first->activeSelf());
  EXPECT_FALSE(Make(Toggles::Vibro).first->activeSelf()) << "a desktop player does not vibrate";
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  EXPECT_TRUE(Make(Toggles::Vibro).first->activeSelf());
}

TEST_F(AudioToggleTest, HiddenMenuMusicSwitchMutesForThisRunOnly) {
  RegisterAudioHiddenMenuExtensions();
  RegisterAudioHiddenMenuExtensions();  // once in the table, however often asked
  // The table may hold other Utility entries, so the ones under test are picked out by name and
  // copied.
  std::vector<HiddenMenuExtensions::Extension> mine;
  for (auto& e : HiddenMenuExtensions::OfKind(HiddenMenuExtension::Utility))
    if (e.name == "AudioControllerBase.AddMuteMusicToHiddenMenu") mine.push_back(e);
  ASSERT_EQ(mine.size(), 1u);

  engine::ui::RectTransform* row = CanvasConstructor::CreateSimpleCanvas();
  // The method is a variant, and std::get throws if it holds another form than the container one.
  // The entry then builds its row under the canvas it is given.
  std::get<HiddenMenuExtensions::ContainerFn>(mine[0].method)(*row);
  auto* toggle = engine().findFirst<engine::ui::Toggle>();
  ASSERT_TRUE(toggle);
  // This switch reads the other way round from AudioToggle: on means the music plays, so turning
  // it off below mutes group 2.
  EXPECT_TRUE(toggle->isOn()) << "music is not muted";
  bool labelled = false;
  for (auto* text : engine().findAll<engine::ui::Text>()) labelled |= text->text == "Enable Music";
  EXPECT_TRUE(labelled);
  toggle->setIsOn(false);
  EXPECT_TRUE(AudioControllerBase::GetGroup(2).IsMuted());
  EXPECT_FALSE(engine::Preferences::shared().hasKey("quarngroupmutedMUSIC"));
}

}  // namespace
}  // namespace Quarn
