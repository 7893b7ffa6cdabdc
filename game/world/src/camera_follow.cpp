/*
 * Moves the main camera smoothly towards a target kept at an offset from the hero, and widens the
 * view on narrow screens. The hero's move callback feeds in his positions, and each late update
 * covers part of the remaining distance. The offset is scaled by the current framing, so the
 * framing is set before the camera is first placed.
 */
#include "game/world/camera_follow.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "game/world/player_controller.h"

namespace petshop {

void CameraFollow::start() {
  mainCam = engine::Camera::main();
  if (engine::Camera* cam = mainCam.get()) authoredFieldOfView_ = cam->fieldOfView;
  adaptToScreen();
  PlayerController* hero = PlayerController::Instance();
  if (!hero) {
    engine::Log::warning("CameraFollow '" + object().name() + "': no hero to follow");
    return;
  }
  // Chains onto whatever the hero already reports to.
  auto previous = std::move(hero->OnPlayerMove);
  // The callback can outlive this component, so it holds a reference and checks it on each call.
  engine::Ref<CameraFollow> self = this;
  hero->OnPlayerMove = [self, previous](engine::Vec3 p) {
    if (previous) previous(p);
    if (CameraFollow* c = self.get()) c->OnPlayerMove(p);
  };
  ResetTo(hero->transform().position());
}

// Widens the vertical angle first and moves back only for what the limit leaves uncovered. For 60
// degrees, reference aspect 0.5, share 1 and aspect 0.4, about 71.6 degrees are needed; with a
// limit of 65 the distance grows by about 1.13.
CameraFollow::Framing CameraFollow::FramingFor(float fieldOfView, float aspect) const {
  if (!(aspect > 0) || !(fieldOfView > 0)) return {fieldOfView, 1};
  const float share = std::clamp(narrowWidthShare, 0.01f, 1.0f);
  const float halfWidth = std::tan(glm::radians(fieldOfView) * 0.5f) * referenceAspect * share;
  if (std::tan(glm::radians(fieldOfView) * 0.5f) * aspect >= halfWidth) return {fieldOfView, 1};
  const float widest = std::max(maxFieldOfView, fieldOfView);
  const float fov = std::min(widest, glm::degrees(2 * std::atan(halfWidth / aspect)));
  const float shown = std::tan(glm::radians(fov) * 0.5f) * aspect;
  return {fov, std::max(1.0f, halfWidth / shown)};
}

engine::Vec3 CameraFollow::FramedOffset() const {
  return mapCameraOffset * distanceScale_;
}

void CameraFollow::adaptToScreen() {
  engine::Camera* cam = mainCam.get();
  if (!cam || authoredFieldOfView_ <= 0) return;
  const float aspect = cam->aspect();
  if (aspect == aspect_) return;
  aspect_ = aspect;
  const Framing f = FramingFor(authoredFieldOfView_, aspect);
  // Recovers the hero's position with the old scale, so this must come before `distanceScale_`
  // changes.
  const engine::Vec3 hero = targetCameraPos - FramedOffset();
  cam->fieldOfView = f.fieldOfView;
  distanceScale_ = f.distanceScale;
  targetCameraPos = hero + FramedOffset();
}

void CameraFollow::ResetTo(engine::Vec3 p) {
  targetCameraPos = p + FramedOffset();
  if (engine::Camera* cam = mainCam.get()) {
    cam->transform().setPosition(targetCameraPos);
    cam->transform().setEulerAngles(mapCameraAngle);
  }
}

void CameraFollow::lateUpdate() {
  adaptToScreen();  // the window may have been resized or turned
  engine::Camera* cam = mainCam.get();
  if (!cam) return;
  // Speed 5 at 0.02 s covers a tenth of the gap; the clamp keeps a long frame from overshooting.
  const float k = std::clamp(mapCameraFollowSpeed * engine::gameTime().deltaTime, 0.0f, 1.0f);
  const engine::Vec3 p = cam->transform().position();
  cam->transform().setPosition(p + (targetCameraPos - p) * k);
}

}  // namespace petshop
