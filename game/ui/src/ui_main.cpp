#include "game/ui/ui_main.h"

#include "engine/ui/joystick.h"
#include "engine/ui/text.h"

namespace petshop {

namespace {
engine::Ref<UIMain> g_main;
}

void UIComponent::Show() {
  if (UIMain* m = UIMain::main()) m->Show(*this);
  else object().setActive(true);
}

void UIComponent::Hide() {
  if (UIMain* m = UIMain::main()) m->Hide(*this);
  else object().setActive(false);
}

engine::ui::Joystick* UI_Ingame::Joystick() const { return joystick.get(); }

void UI_Ingame::remapReferences(const engine::CloneMap& map) {
  joystick = map.map(joystick);
  levelText = map.map(levelText);
  balanceText = map.map(balanceText);
  capacityText = map.map(capacityText);
}

UIMain* UIMain::main() { return g_main.get(); }

void UIMain::onCreate() {
  engine::SceneObject& holder = uiHolder ? *uiHolder : object();
  for (engine::SceneObject* child : holder.children())
    if (UIComponent* screen = child->getComponent<UIComponent>()) screens_[child->name()] = screen;
  g_main = this;
}

void UIMain::onDestroy() {
  if (g_main.get() == this) g_main = nullptr;
}

UIComponent* UIMain::Item(std::string_view name) const {
  auto it = screens_.find(name);
  if (it == screens_.end() || !it->second) {
    engine::Log::error("UIMain '" + object().name() + "': no screen named \"" + std::string(name) +
                       "\" under its holder");
    return nullptr;
  }
  return it->second.get();
}

void UIMain::Show(UIComponent& screen) { screen.object().setActive(true); }
void UIMain::Hide(UIComponent& screen) { screen.object().setActive(false); }

void UIMain::remapReferences(const engine::CloneMap& map) { uiHolder = map.map(uiHolder); }

}  // namespace petshop
