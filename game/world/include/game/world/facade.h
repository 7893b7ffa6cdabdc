#pragma once
// Shortcuts to the level's single instances, so other code needs no scene look-ups. Each
// answers null when its object is not there.

namespace engine::ui {
class Joystick;
}

namespace petshop {

class UIMain;
class PlayerController;
class Level;
class Kassa;
class VarStorage;

class Facade {
 public:
  // The screen manager. Defined with the screens (game/ui): the world includes none of them.
  static UIMain* UI();
  static PlayerController* PlayerMover();
  // The joystick of the play screen (published by the screen "Ingame").
  static engine::ui::Joystick* GameJoystick();
  static Level* CurrentLevel();
  static Kassa* KASSA();
  static VarStorage& VARS();
};

}  // namespace petshop
