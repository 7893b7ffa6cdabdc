// The one shortcut of Facade that leads to the screens lives with them, so that the world,
// which declares it, needs no screen header.

#include "game/ui/ui_main.h"
#include "game/world/facade.h"

namespace petshop {

UIMain* Facade::UI() {
  return UIMain::main();
}

}  // namespace petshop
