#pragma once
// The loading cover: once shown it waits, fades out, then shows the play screen ("Ingame")
// on top of it. It is never hidden; it stays active at alpha 0.

#include "engine/core.h"
#include "game/ui/ui_main.h"

namespace engine::ui {
class CanvasGroup;
}

namespace petshop {

class UI_Loading : public UIComponent {
 public:
  float showTime = 1;                                // seconds of game time before the fade
  float fadeTime = 0.5f;                             // seconds
  engine::Ref<engine::ui::CanvasGroup> canvasGroup;  // fades the whole screen

  void OnShow(const UIParams* dic) override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "UI_Loading"; }

 private:
  engine::Routine ShowCrt();
  engine::RoutineHandle crt_;
};

}  // namespace petshop
