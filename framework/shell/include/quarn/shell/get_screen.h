#pragma once
// The visible world rectangle of the scene camera, for placing objects at the edges of the
// view. Every helper assumes an orthographic camera. Without a camera the helpers log once
// (until a camera appears again) and answer a neutral value: zero, or the point given.

#include "engine/core/types.h"
#include "engine/render/camera.h"

namespace Quarn {

class GetScreen {
 public:
  // The main camera; else the first enabled camera named "Main Camera"; else the first
  // enabled camera; null when there is none.
  static engine::Camera* FindCamera();

  // Screen pixels (with z as the depth in front of the camera) to a world point.
  static engine::Vec3 ScreenToWorldPoint(engine::Vec3 point);
  static engine::Vec2 WorldToScreenPoint(engine::Vec3 point);

  // Edges and size of the view in world units.
  static float left();
  static float right();
  static float bottom();
  static float top();
  static float width();
  static float height();

  // Lower-left and upper-right corners of the view, at the camera's z.
  static engine::Vec3 MinWorld(const engine::Camera* cam);
  static engine::Vec3 MaxWorld(const engine::Camera* cam);

  // Whether `cam` is there; logs the missing camera once otherwise.
  static bool Usable(const engine::Camera* cam);
};

}  // namespace Quarn
