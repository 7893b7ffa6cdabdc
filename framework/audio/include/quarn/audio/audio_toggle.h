#pragma once
// The settings panel's switches for sound: a toggle that is on means muted (for Vibro:
// vibration off).
//
//   Sounds  the master volume (stored)          Vibro  vibration (stored; Android only)
//   FX, Music, Voice  the group's mute for this run; the stored mute comes back next start
//
// A MusicDeprecated toggle, and a Vibro toggle on any platform but Android, hide their own
// object.

#include "quarn/shell/toggle_button.h"

namespace Quarn {

class AudioToggle : public ToggleButton {
 public:
  enum class Toggles : int32_t {
    MusicDeprecated = 0,
    Sounds = 1,
    Vibro = 2,
    FX = 3,
    Music = 4,
    Voice = 5
  };

  Toggles ToggleType = Toggles::Sounds;

  void onCreate() override;
  void onEnable() override;
  const char* typeName() const override { return "AudioToggle"; }

 protected:
  void OnValueChanged(bool param) override;

 private:
  bool active = false;  // false while the component sets the toggle itself
};

}  // namespace Quarn
