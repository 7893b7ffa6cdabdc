#pragma once
// The click of a button: the settings' click sound (played through the listener pause) and
// a 20 ms vibration. Put the component on a button's object: every click of the button plays
// it (pointer or code); on an object without a button a pointer click does.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/ui/events.h"

namespace Quarn {

class ButtonClickSound : public engine::Component, public engine::ui::PointerClickListener {
 public:
  static constexpr int64_t vibration_ms = 20;
  static void Play();

  void onPointerClick(engine::ui::PointerEventData&) override;
  const char* typeName() const override { return "ButtonClickSound"; }

 protected:
  void onEnable() override;
  void onDisable() override;

 private:
  void OnButtonClick() { Play(); }
};

// Voiced sounds by name; `multilanguage` is not used (the lookup knows both kinds).
struct LanguageAudio {
  static engine::ClipPtr GetSoundByName(const std::string& name, bool multilanguage = true);
};

}  // namespace Quarn
