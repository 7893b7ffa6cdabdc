/*
 * Holds the loading screen fully opaque for showTime, fades it out over fadeTime and then shows
 * the screen named "Ingame".
 */
#include "game/ui/ui_loading.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "game/units/helper.h"

namespace petshop {

void UI_Loading::OnShow(const UIParams* /*dic*/) {
  // Stops a routine left from an earlier show, so that two fades never write the same alpha.
  crt_.stop();
  if (engine::ui::CanvasGroup* g = canvasGroup.get()) g->alpha = 1;
  crt_ = startRoutine(ShowCrt(), "LoadingCrt");
}

engine::Routine UI_Loading::ShowCrt() {
  co_await engine::seconds(showTime);
  co_await Helper::Crt(fadeTime, [this](float t) {
    if (engine::ui::CanvasGroup* g = canvasGroup.get()) g->alpha = 1 - std::clamp(t, 0.0f, 1.0f);
  });
  if (UIMain* m = UIMain::main())
    if (UIComponent* ingame = m->Item("Ingame")) ingame->Show(nullptr);
}

void UI_Loading::remapReferences(const engine::CloneMap& map) {
  canvasGroup = map.map(canvasGroup);
}

}  // namespace petshop
