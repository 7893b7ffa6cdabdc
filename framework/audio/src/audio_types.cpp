/*
 * Registers the audio components with the engine's type registry and adds a music switch to the
 * hidden menu. RegisterAudioTypes is the entry point and calls the menu registration itself.
 */
#include "quarn/audio/audio_types.h"

#include <algorithm>

#include "engine/data/registry.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/audio_toggle.h"
#include "quarn/audio/button_click_sound.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/hidden_menu_extension.h"

namespace Quarn {
namespace {

// Serves both as the name under which the entry is added and as the key that finds it again, so
// the two uses must stay the same.
constexpr const char* kMuteMusicExtension = "AudioControllerBase.AddMuteMusicToHiddenMenu";

}  // namespace

// The toggle reads "Enable", the reverse of mute, so the value is negated both when shown and when
// changed. The change is not written to the preferences. The callback looks the group up again
// instead of keeping a reference to it.
void AudioControllerBase::AddMuteMusicToHiddenMenu(engine::ui::RectTransform& parent) {
  AudioStreamContainer& music = GetGroup(AudioGroupSettings::MUSIC);
  CanvasConstructor::AddToggle(&parent, "Enable Music", !music.IsMuted(), [](bool on) {
    GetGroup(AudioGroupSettings::MUSIC).Mute(!on, false);
  });
}

void RegisterAudioHiddenMenuExtensions() {
  // Makes repeated registration harmless: if the entry is already there, no second one is added.
  const auto all = HiddenMenuExtensions::All();
  if (std::any_of(all.begin(), all.end(),
                  [](const auto& e) { return e.name == kMuteMusicExtension; }))
    return;
  HiddenMenuExtensions::Add({HiddenMenuExtension::Utility, 0}, kMuteMusicExtension,
                            HiddenMenuExtensions::ContainerFn([](engine::ui::RectTransform& row) {
                              AudioControllerBase::AddMuteMusicToHiddenMenu(row);
                            }));
}

void RegisterAudioTypes() {
  engine::registerComponent<ButtonClickSound>("ButtonClickSound");
  using Toggles = AudioToggle::Toggles;
  // Names are tied to values one by one, so reordering the enum doesn't change which name means
  // what.
  engine::registerEnum<Toggles>({{"MusicDeprecated", Toggles::MusicDeprecated},
                                 {"Sounds", Toggles::Sounds},
                                 {"Vibro", Toggles::Vibro},
                                 {"FX", Toggles::FX},
                                 {"Music", Toggles::Music},
                                 {"Voice", Toggles::Voice}});
  engine::registerComponent<AudioToggle>("AudioToggle", [](auto& t) {
    t.field("ToggleType", &AudioToggle::ToggleType)
        .field("center_pivot", &AudioToggle::center_pivot);
  });
  RegisterAudioHiddenMenuExtensions();
}

}  // namespace Quarn
