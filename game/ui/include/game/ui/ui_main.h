#pragma once
// The level's screens: one canvas whose screens are children of a holder node, kept by name.

#include <map>
#include <string>
#include <string_view>

#include "engine/core.h"

namespace engine::ui {
class Joystick;
class Text;
}  // namespace engine::ui

namespace petshop {

class UIMain;

// One screen of the canvas.
class UIComponent : public engine::Component {
 public:
  bool IsPopup() const { return isPopup; }
  bool isPopup = false;
  void Show();
  void Hide();
  bool IsVisible() const { return object().activeInHierarchy(); }
  const char* typeName() const override { return "UIComponent"; }
};

// The play screen: the joystick and the balance label.
class UI_Ingame : public UIComponent {
 public:
  engine::Ref<engine::ui::Joystick> joystick;
  engine::Ref<engine::ui::Text> levelText;
  engine::Ref<engine::ui::Text> balanceText;
  engine::Ref<engine::ui::Text> capacityText;

  engine::ui::Joystick* Joystick() const;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "UI_Ingame"; }
};

class UIMain : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> uiHolder;  // parent of the screens

  static UIMain* main();
  // The screen registered under that object name; null (with an error) when there is none.
  UIComponent* Item(std::string_view name) const;
  void Show(UIComponent& screen);
  void Hide(UIComponent& screen);

  void onCreate() override;
  void onDestroy() override;
  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "UIMain"; }

 private:
  std::map<std::string, engine::Ref<UIComponent>, std::less<>> screens_;
};

}  // namespace petshop
