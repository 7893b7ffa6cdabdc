#include "game/world/camera_follow.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "game/world/player_controller.h"

namespace petshop {

void CameraFollow::start() {
  mainCam = engine::Camera::main();
  PlayerController* hero = PlayerController::Instance();
  if (!hero) {
    engine::Log::warning("CameraFollow '" + object().name() + "': no hero to follow");
    return;
  }
  // Chains onto whatever the hero already reports to.
  auto previous = std::move(hero->OnPlayerMove);
  engine::Ref<CameraFollow> self = this;
  hero->OnPlayerMove = [self, previous](engine::Vec3 p) {
    if (previous) previous(p);
    if (CameraFollow* c = self.get()) c->OnPlayerMove(p);
  };
  ResetTo(hero->transform().position());
}

void CameraFollow::ResetTo(engine::Vec3 p) {
  targetCameraPos = p + mapCameraOffset;
  if (engine::Camera* cam = mainCam.get()) {
    cam->transform().setPosition(targetCameraPos);
    cam->transform().setEulerAngles(mapCameraAngle);
  }
}

void CameraFollow::lateUpdate() {
  engine::Camera* cam = mainCam.get();
  if (!cam) return;
  const float k = std::clamp(mapCameraFollowSpeed * engine::gameTime().deltaTime, 0.0f, 1.0f);
  const engine::Vec3 p = cam->transform().position();
  cam->transform().setPosition(p + (targetCameraPos - p) * k);
}

}  // namespace petshop
