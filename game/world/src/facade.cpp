/*
 * Gives callers one place to reach the player controller, joystick, level, desk and saved
 * variables. Each is looked up anew on every call, so nothing is held here; the joystick is null
 * when there are no world events.
 */
#include "game/world/facade.h"

#include "game/save/player_data.h"
#include "game/world/kassa.h"
#include "game/world/level.h"
#include "game/world/player_controller.h"
#include "game/world/world_events.h"

namespace petshop {

PlayerController* Facade::PlayerMover() {
  return PlayerController::Instance();
}

engine::ui::Joystick* Facade::GameJoystick() {
  WorldEvents* events = WorldEvents::find();
  return events ? events->joystick.get() : nullptr;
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
