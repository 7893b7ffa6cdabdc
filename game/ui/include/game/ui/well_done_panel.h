#pragma once
// The panel that pops up after every paid-off aviary or tomato bed. Its confirm button closes
// it and asks for an interstitial advert.

#include "engine/core.h"
#include "engine/tween/tween.h"

namespace engine::ui {
class Button;
}

namespace petshop {

class WellDonePanel : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> panelObject;  // the visual root that pops up
  engine::Ref<engine::ui::Button> confirmButton;
  engine::Tween _showTweenAnim;  // the running scale animation, if any

  static constexpr float kPopTime = 0.4f;   // seconds
  static constexpr float kPopScale = 0.1f;  // start scale

  void Show();
  // The confirm handler: closes the panel, then requests the advert.
  void ShowAds();
  void Hide();

  void onDisable() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "WellDonePanel"; }

 private:
  void StopAnim();
  engine::Action<void()> ConfirmAction();
};

}  // namespace petshop
