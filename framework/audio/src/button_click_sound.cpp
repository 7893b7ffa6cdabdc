#include "quarn/audio/button_click_sound.h"

#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/vibration.h"
#include "quarn/core/quarn_settings.h"

namespace Quarn {

void ButtonClickSound::Play() {
  AudioControllerBase::Play(std::vector<std::string>{QuarnSettings::settings().click_btn_sound})
      .IgnorePause(true)
      .Start();
  Vibration::Vibrate(vibration_ms);
}

engine::ClipPtr LanguageAudio::GetSoundByName(const std::string& name, bool) {
  return AudioControllerBase::GetSound(name);
}

}  // namespace Quarn
