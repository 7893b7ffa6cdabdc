#pragma once
// The level's screens: one canvas whose screens are children of a holder node, kept by name.
// UIMain shows and hides them (pop-up screens with a scale and fade animation) and converts
// between world and canvas positions.
//
//   UIMain::main()->Item("Ingame")->Show();
//   UIMain::main()->OnUIChange.add([] { ... });   // after every show and hide

#include <any>
#include <map>
#include <string>
#include <string_view>

#include "engine/core.h"

namespace engine::ui {
class Image;
class Joystick;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace petshop {

class PlayerController;
class TutorialController;
class UIMain;
class WellDonePanel;

// Show parameters of a screen (the game passes none).
using UIParams = std::map<std::string, std::any, std::less<>>;

// One screen of the canvas. Every hook does nothing unless a screen overrides it.
class UIComponent : public engine::Component {
 public:
  virtual void OnShow(const UIParams* /*dic*/) {}
  virtual void SendData(const UIParams* /*dic*/) {}
  virtual void OnHide() {}
  // Once, when UIMain registers the screen.
  virtual void Prepare() {}
  // A pop-up screen animates when shown and hidden (scene data, or a screen type's own say).
  virtual bool IsPopup() const { return isPopup; }
  bool isPopup = false;

  // Asks UIMain to show this screen, then OnShow(dic).
  void Show(const UIParams* dic = nullptr);
  void Hide();
  bool IsVisible() const { return object().activeInHierarchy(); }
  const char* typeName() const override { return "UIComponent"; }
};

// The play screen: the joystick and the balance, capacity and level labels, the tutorial's
// line and its finger on the joystick. Collected coins fly from the desk to the balance, which
// counts up to the new sum; money spent shows at once.
class UI_Ingame : public UIComponent {
 public:
  engine::Ref<engine::ui::Joystick> joystick;
  engine::Ref<engine::ui::Text> levelText;
  engine::Ref<engine::ui::Text> balanceText;
  engine::Ref<engine::ui::Text> capacityText;
  engine::Ref<engine::ui::RectTransform> balanceIcon;  // where flying coins land
  engine::Ref<engine::SceneObject> tutorHintPanel;     // shown while a step has a line
  engine::Ref<engine::ui::Text> tutorHint;
  engine::Ref<engine::SceneObject> tutorFinger;  // over the joystick until the hero first moves

  static constexpr float kCountTime = 0.8f;      // seconds the balance takes to count up
  static constexpr float kCoinFlyTime = 0.55f;   // seconds of one coin's flight
  static constexpr int kMaxFlyingCoins = 8;      // per collection
  static constexpr float kMovedDistance = 0.5f;  // metres the hero walks to put the finger away
  // Where the tutorial's line stands: canvas units from the bottom, or from the top (more on
  // an upright phone, whose labels take two rows and whose banner takes the bottom strip).
  static constexpr float kHintBottomMargin = 24;
  static constexpr float kHintTopMargin = 92;
  static constexpr float kHintUprightExtra = 110;
  static constexpr float kHintMaxWidth = 720;
  static constexpr float kHintSideMargin = 16;

  engine::ui::Joystick* Joystick() const;
  // The number the balance label shows now (it trails the hero's balance while counting up).
  int ShownBalance() const { return int(shown_); }

  // "Level " and the number of open aviaries, in the player's language (the table's
  // "ingame.level" with the number at "{0}"); "3 / 5" followers over capacity.
  static constexpr const char* kLevelKey = "ingame.level";
  static std::string LevelLabel(int openAviaries);
  static std::string CapacityLabel(int followers, int capacity);

  void start() override;
  void update() override;
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "UI_Ingame"; }

 private:
  void OnBalanceChanged();
  void OnCoinsCollected(const engine::Vec3& from, int amount);
  void UpdateBalanceLabel();
  void UpdateTutorial();
  void PlaceHint(const TutorialController* tutor);
  static engine::Routine CoinFlightCrt(engine::Ref<engine::ui::RectTransform> goal,
                                       engine::Vec2 from, float delay, float side);
  engine::Ref<PlayerController> hero_;  // whose balance event this screen follows
  float shown_ = 0;                     // the balance on the label, counting toward the hero's
  float countRate_ = 0;                 // coins per second while counting up
  bool counted_ = false;                // the label has shown a balance once
  bool heroMoved_ = false;
  bool heroStartSet_ = false;
  engine::Vec3 heroStart_{0};
};

class UIMain : public engine::Component {
 public:
  // ---- authored ----
  bool animatePopup = true;
  bool animateScale = true;
  bool animateAlpha = true;
  float animateTime = 0.5f;                   // seconds
  engine::Ref<engine::SceneObject> uiHolder;  // parent of the screens
  engine::Ref<UIComponent> startUI;           // shown on the first frame; may be empty
  engine::Ref<engine::ui::Image> blackImage;  // full-screen cover, blocks input while animating
  engine::Ref<WellDonePanel> wellDonePanel;
  engine::Ref<PlayerController> player;  // whose purchases open the panel; empty: the live hero

  // ---- run time ----
  std::map<std::string, engine::Ref<UIComponent>, std::less<>> data;  // screens by object name
  engine::Ref<engine::ui::RectTransform> canvasRT;
  engine::Event<> OnUIChange;  // after every show and hide

  static UIMain* main();

  // The screen registered under that object name; null (with an error) when there is none.
  UIComponent* Item(std::string_view name) const;
  void Show(UIComponent& screen);
  void Hide(UIComponent& screen);
  bool IsPopupAnimated() const { return animatePopup; }
  // Some active screen under the holder is a pop-up.
  bool IsAnyPopup() const;
  // The cover is active exactly when alpha > 0; black with that alpha.
  void SetBlackImageAlpha(float alpha);

  // A graphic of the live canvas lies under that screen point (pixels from the bottom-left).
  static bool IsPointerOverUI(engine::Vec2 screenPosition);
  // The canvas position of a world point seen by the main camera, relative to the canvas
  // pivot, in canvas units.
  static engine::Vec2 WorldToCanvasPosition(const engine::Vec3& world);

  void onCreate() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "UIMain"; }

 private:
  engine::Routine PopupCrt(engine::Ref<engine::SceneObject> screen, float from, float to,
                           std::function<void()> completion);
  void Subscribe(bool on);
  bool subscribed_ = false;
  engine::Ref<PlayerController> subscribedHero_;
  engine::Ref<WellDonePanel> subscribedPanel_;
};

}  // namespace petshop
