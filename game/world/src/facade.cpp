#include "game/world/facade.h"

#include "game/save/player_data.h"
#include "game/ui/ui_main.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"

namespace petshop {

UIMain* Facade::UI() {
  return UIMain::main();
}

PlayerController* Facade::PlayerMover() {
  return PlayerController::Instance();
}

engine::ui::Joystick* Facade::GameJoystick() {
  UIMain* ui = UI();
  if (!ui) return nullptr;
  UIComponent* item = ui->Item("Ingame");
  auto* ingame = item ? item->as<UI_Ingame>() : nullptr;
  return ingame ? ingame->Joystick() : nullptr;
}

Level* Facade::CurrentLevel() {
  return Level::Instance();
}

Kassa* Facade::KASSA() {
  return Kassa::Instance();
}

VarStorage& Facade::VARS() {
  return PlayerData::Instance().Vars;
}

}  // namespace petshop
