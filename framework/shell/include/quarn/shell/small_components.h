#pragma once
// Three small scene components: a never-ending turn, a destroy bound to an event in scene
// data, and a marker for template objects that should no longer be used.

#include <string>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace Quarn {

// Turns its object about its own axes by `speed` degrees every frame (so the speed follows
// the frame rate).
class EndlessRotation : public engine::Component {
 public:
  engine::Vec3 current_speed{0, 0, 1};  // degrees per frame about x, y, z
  engine::Quat rotate_per_frame{1, 0, 0, 0};

  engine::Vec3 speed() const { return current_speed; }
  void setSpeed(engine::Vec3 degreesPerFrame);

  void onCreate() override { setSpeed(current_speed); }
  void update() override;
  const char* typeName() const override { return "EndlessRotation"; }
};

// OnStart() destroys the object `seconds` later (game time). Nothing calls it by itself: bind
// it to a control's or an animation's event in scene data.
class DestroyWithDelay : public engine::Component {
 public:
  float seconds = 3;
  void OnStart();
  const char* typeName() const override { return "DestroyWithDelay"; }
};

// Logs an error naming the object, its scene and `comment` on the first frame, and
// deactivates the object.
class ObsoletedTemplateComponent : public engine::Component {
 public:
  std::string comment;
  void start() override;
  const char* typeName() const override { return "ObsoletedTemplateComponent"; }
};

}  // namespace Quarn
