/*
 * Plays the configured click sound with a vibration when its object is clicked. With a Button
 * present the click arrives through the button's event; otherwise the pointer handler plays it, so
 * one click never sounds twice.
 */
#include "quarn/audio/button_click_sound.h"

#include "engine/core/scene_object.h"
#include "engine/ui/selectable.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/vibration.h"
#include "quarn/core/quarn_settings.h"

namespace Quarn {

// The sound ignores the listener pause, so clicks stay audible in a paused game.
void ButtonClickSound::Play() {
  AudioControllerBase::Play(std::vector<std::string>{QuarnSettings::settings().click_btn_sound})
      .IgnorePause(true)
      .Start();
  Vibration::Vibrate(vibration_ms);
}

void ButtonClickSound::onEnable() {
  if (auto* button = object().getComponent<engine::ui::Button>())
    button->onClick.add(engine::Action<void()>::bind(this, &ButtonClickSound::OnButtonClick));
}

// The action is bound to the same object and method as in onEnable, which is how remove can match
// it; without this, enabling again would add a second listener.
void ButtonClickSound::onDisable() {
  if (auto* button = object().getComponent<engine::ui::Button>())
    button->onClick.remove(engine::Action<void()>::bind(this, &ButtonClickSound::OnButtonClick));
}

void ButtonClickSound::onPointerClick(engine::ui::PointerEventData&) {
  // A button on the object takes the pointer itself and tells this component by its event.
  if (!object().getComponent<engine::ui::Button>()) Play();
}

engine::ClipPtr LanguageAudio::GetSoundByName(const std::string& name, bool) {
  return AudioControllerBase::GetSound(name);
}

}  // namespace Quarn
