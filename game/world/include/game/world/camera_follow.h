#pragma once
// Keeps the main camera at a fixed offset and angle from the hero, following smoothly.
//
// The offset and the camera's field of view are authored for a landscape screen of
// `referenceAspect`. A narrower screen (a phone held upright) would see a thin strip of the
// shop, so the camera keeps the reference screen's width in view (or `narrowWidthShare` of
// it): it widens its field of view up to `maxFieldOfView` and backs off along its offset for
// the rest.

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
  engine::Ref<engine::Camera> mainCam;   // found on the first frame
  float referenceAspect = 16.0f / 9.0f;  // width / height the offset and field of view are for
  float maxFieldOfView = 75;             // vertical degrees a narrow screen may widen to
  // Share of the reference width a narrower screen keeps in view, (0, 1]: below 1 an upright
  // phone trades some width for a nearer, larger hero (it still sees far more depth).
  float narrowWidthShare = 1;

  // Puts the camera at p + offset at once, at the authored angle.
  void ResetTo(engine::Vec3 p);
  void OnPlayerMove(engine::Vec3 p) { targetCameraPos = p + FramedOffset(); }

  // For a screen of `aspect` (width / height), the vertical field of view and the factor on
  // the offset that show the width a `referenceAspect` screen shows at `fieldOfView`.
  struct Framing {
    float fieldOfView;
    float distanceScale;
  };
  Framing FramingFor(float fieldOfView, float aspect) const;
  // The offset from the hero for the current screen.
  engine::Vec3 FramedOffset() const;

  void start() override;
  void lateUpdate() override;
  const char* typeName() const override { return "CameraFollow"; }

 private:
  void adaptToScreen();
  float authoredFieldOfView_ = 0;  // the camera's own, read on start
  float distanceScale_ = 1;
  float aspect_ = 0;  // the screen shape framed for
};

}  // namespace petshop
