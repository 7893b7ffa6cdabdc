#pragma once
// Keeps the main camera at a fixed offset and angle from the hero, following smoothly.

#include "engine/core.h"

namespace engine {
class Camera;
}

namespace petshop {

class CameraFollow : public engine::Component {
 public:
  engine::Vec3 mapCameraOffset{0, 10, 5};
  engine::Vec3 mapCameraAngle{60, 0, 0};  // Euler degrees
  float mapCameraFollowSpeed = 5;         // blend factor per second
  engine::Vec3 targetCameraPos{0, 0, 0};
  engine::Ref<engine::Camera> mainCam;  // found on the first frame

  // Puts the camera at p + offset at once, at the authored angle.
  void ResetTo(engine::Vec3 p);
  void OnPlayerMove(engine::Vec3 p) { targetCameraPos = p + mapCameraOffset; }

  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "CameraFollow"; }
};

}  // namespace petshop
