/*
 * Show pops the panel in and hooks the confirm button, whose click closes the panel and requests
 * an interstitial. Hide and onDisable both drop the tween and the hook. An empty panel or button
 * reference just skips its part.
 */
#include "game/ui/well_done_panel.h"

#include "engine/ui/selectable.h"
#include "quarn/ads/ads_manager.h"

namespace petshop {

// Built afresh on every call, so removal relies on actions with the same object and method
// comparing equal.
engine::Action<void()> WellDonePanel::ConfirmAction() {
  return engine::Action<void()>::bind(this, &WellDonePanel::ShowAds);
}

void WellDonePanel::StopAnim() {
  if (_showTweenAnim.active()) _showTweenAnim.kill();
  _showTweenAnim = {};
}

void WellDonePanel::Show() {
  object().setActive(true);
  if (engine::SceneObject* panel = panelObject.get()) {
    // A tween left from an earlier Show would fight the new one over the scale.
    StopAnim();
    panel->transform().setLocalScale(engine::Vec3(kPopScale));
    panel->setActive(true);
    _showTweenAnim =
        engine::Tween::scale(*panel, engine::Vec3(1), kPopTime).setEase(engine::Ease::InOutSine);
  }
  if (engine::ui::Button* b = confirmButton.get()) {
    // A second purchase while the panel is up must not stack a second advert request.
    b->onClick.remove(ConfirmAction());
    b->onClick.add(ConfirmAction());
  }
}

void WellDonePanel::ShowAds() {
  // Hiding first unhooks the button before the advert is requested.
  Hide();
  Quarn::AdsManager::ShowInterstitial();
}

void WellDonePanel::Hide() {
  object().setActive(false);
  if (engine::SceneObject* panel = panelObject.get()) panel->setActive(false);
  StopAnim();
  if (engine::ui::Button* b = confirmButton.get()) b->onClick.remove(ConfirmAction());
}

void WellDonePanel::onDisable() {
  StopAnim();
  if (engine::ui::Button* b = confirmButton.get()) b->onClick.remove(ConfirmAction());
}

void WellDonePanel::remapReferences(const engine::CloneMap& map) {
  panelObject = map.map(panelObject);
  confirmButton = map.map(confirmButton);
}

}  // namespace petshop
