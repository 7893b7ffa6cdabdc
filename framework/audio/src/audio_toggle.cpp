/*
 * Links a toggle button to a sound, vibration or group setting, where on means muted or switched
 * off. Enabling the component loads the current state into the toggle, and user changes go back
 * the other way through OnValueChanged.
 */
#include "quarn/audio/audio_toggle.h"

#include "engine/core/scene_object.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/vibration.h"
#include "quarn/core/host.h"

namespace Quarn {
namespace {

// The group a toggle of that kind switches, or -1.
int groupOf(AudioToggle::Toggles type) {
  switch (type) {
    case AudioToggle::Toggles::FX:
      return AudioGroupSettings::FX;
    case AudioToggle::Toggles::Music:
      return AudioGroupSettings::MUSIC;
    case AudioToggle::Toggles::Voice:
      return AudioGroupSettings::VOICE;
    default:
      return -1;
  }
}

}  // namespace

void AudioToggle::onCreate() {
  if (ToggleType == Toggles::MusicDeprecated ||
      (ToggleType == Toggles::Vibro && !Vibration::IsAllowPlatform(Host::platform()))) {
    // The object is hidden and the base setup skipped for a retired kind, or where the platform
    // has no vibration.
    object().setActive(false);
    return;
  }
  ToggleButton::onCreate();
}

void AudioToggle::onEnable() {
  // Blocks OnValueChanged while the toggle is being set, so showing the state can't write it back.
  active = false;
  bool on = false;
  if (ToggleType == Toggles::Sounds)
    on = AudioControllerBase::GetVolume() == 0;
  else if (ToggleType == Toggles::Vibro)
    on = !Vibration::IsEnabled();
  else if (int group = groupOf(ToggleType); group >= 0)
    on = AudioControllerBase::GetGroup(group).IsMuted();
  SetToggle(on);
  active = true;
}

void AudioToggle::OnValueChanged(bool param) {
  if (!active) return;
  if (ToggleType == Toggles::Sounds)
    AudioControllerBase::Mute(param, true);
  else if (ToggleType == Toggles::Vibro)
    Vibration::SetEnabled(!param, true);
  else if (int group = groupOf(ToggleType); group >= 0)
    AudioControllerBase::GetGroup(group).Mute(param, false);
}

}  // namespace Quarn
