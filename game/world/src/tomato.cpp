/*
 * A tomato is listed with the level while enabled. Once it is ready for pickup, entering the
 * cone's view starts a countdown; update() shakes the tomato until the time is up and the player
 * can take it, and leaving the view stops both.
 */
#include "game/world/tomato.h"

#include "engine/data/template.h"
#include "game/world/cone_vision.h"
#include "game/world/level_objects.h"
#include "game/world/player_controller.h"

namespace petshop {

void Tomato::FireSplashFX() {
  if (!splashFX) return;
  engine::SceneObject* fx = splashFX->instantiate(&object());
  if (!fx) return;
  fx->transform().setLocalPosition(engine::Vec3(0));
  // Detached only after being placed at the tomato's origin, so the effect does not share the
  // tomato's lifetime.
  fx->setParent(nullptr, true);
}

bool Tomato::IsVisible(ConeVision& v) {
  return v.object().name() == "PickupCone" && mode == Mode::readyForPickup;
}

void Tomato::OnVisionEnter(ConeVision&) {
  inVision = true;
  pickupTimer = pickupPrepareTime;
  if (PlayerController* hero = PlayerController::Instance()) hero->GatherStart();
}

void Tomato::OnVisionLeave(ConeVision&) {
  inVision = false;
  if (PlayerController* hero = PlayerController::Instance()) hero->GatherStop();
}

void Tomato::onEnable() {
  LevelObjects::get().tomatoes.join(this);
}

void Tomato::onDisable() {
  if (LevelObjects* o = LevelObjects::find()) o->tomatoes.leave(this);
}

void Tomato::update() {
  if (!inVision || mode != Mode::readyForPickup) return;
  // A random point inside the unit ball, by rejection.
  engine::Random& rnd = engine::gameRandom();
  engine::Vec3 p;
  // The ball fills about 52% of the cube, so this averages about two tries.
  do {
    p = {rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f), rnd.range(-1.0f, 1.0f)};
  } while (glm::dot(p, p) > 1);
  transform().setLocalPosition(p * pickupDisplaceMod);
  pickupTimer -= engine::gameTime().deltaTime;
  PlayerController* hero = PlayerController::Instance();
  // The timer may run below zero while the hero cannot take the tomato; pickup then follows on the
  // first frame he can.
  if (pickupTimer <= 0 && hero && hero->CanPickupTomato()) {
    mode = Mode::pickup;
    hero->PickupTomato(*this);
  }
}

}  // namespace petshop
