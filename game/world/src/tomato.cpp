#include "game/world/tomato.h"

#include "engine/data/template.h"

namespace petshop {

void Tomato::FireSplashFX() {
  if (!splashFX) return;
  engine::SceneObject* fx = splashFX->instantiate(&object());
  if (!fx) return;
  fx->transform().setLocalPosition(engine::Vec3(0));
  fx->setParent(nullptr, true);
}

}  // namespace petshop
