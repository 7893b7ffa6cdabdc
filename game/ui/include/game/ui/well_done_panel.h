#pragma once
// The panel that pops up after every paid-off aviary or tomato bed: a short celebration
// (the panel springs in, rays turn and sparks fly out from the bought item's icon), the
// item's name, and a large confirm button low on the panel. The button closes it and asks
// for an interstitial advert.
//
// The world names the bought item before the panel opens (UIMain hands it on):
//   panel.SetBoughtPen("Cat"); panel.Show();
//   panel.SetBoughtBed();      panel.Show();

#include <string>
#include <string_view>
#include <vector>

#include "engine/core.h"
#include "engine/tween/tween.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}  // namespace engine::ui

namespace petshop {

class WellDonePanel : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> panelObject;  // the visual root that pops up
  engine::Ref<engine::ui::Button> confirmButton;
  engine::Ref<engine::SceneObject> penIcon;              // a paw, tinted by the pet kind
  engine::Ref<engine::SceneObject> bedIcon;              // a tomato
  engine::Ref<engine::ui::Text> itemName;                // the bought item, from the text tables
  engine::Ref<engine::SceneObject> rays;                 // turns slowly behind the icon
  std::vector<engine::Ref<engine::SceneObject>> sparks;  // fly out from the icon once
  // A sound to play when the panel opens, by its name in the sound tables; empty: none of
  // its own (the purchase already has one).
  std::string celebrationSound;
  engine::Tween _showTweenAnim;  // the running scale animation, if any

  static constexpr const char* kBedKey = "welldone.bed";  // the table's name for a bed
  static constexpr float kPopTime = 0.4f;                 // seconds
  static constexpr float kPopScale = 0.1f;                // start scale
  static constexpr float kSparkTime = 0.7f;               // seconds the sparks fly
  static constexpr float kSparkReach = 170;               // canvas units they fly out

  void Show();
  // The confirm handler: closes the panel, then requests the advert.
  void ShowAds();
  void Hide();

  // What was bought: a pen for the pet kind of that name, or a tomato bed.
  void SetBoughtPen(const std::string& kind);
  void SetBoughtBed(const std::string& bedName);
  // The table key of the bought item's name ("aviary.cat", "welldone.bed"; "" before any).
  const std::string& ItemKey() const { return itemKey_; }
  // The paw's colour for a pet kind (a light grey for an unknown one).
  static engine::Color KindColor(std::string_view kind);

  void update() override;
  void onDisable() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "WellDonePanel"; }

 private:
  void StopAnim();
  void ShowItem();
  void Celebrate();
  engine::Action<void()> ConfirmAction();
  std::string itemKey_;
  std::string kind_;
  bool bed_ = false;
};

}  // namespace petshop
