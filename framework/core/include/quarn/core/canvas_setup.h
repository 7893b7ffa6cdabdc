#pragma once
// The one set-up of the framework's own canvases (the service canvas and every code-built
// window): a rectangle, a canvas, a ray caster and a scaler that scales with the screen size
// and expands to match; and the event system they need to answer pointers.

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"

namespace Quarn {

struct CanvasSetup {
  // Adds the canvas parts to `object` and returns its canvas.
  static engine::ui::Canvas* AddCanvas(engine::SceneObject& object,
                                       engine::ui::RenderMode renderMode);
  // When no event system is current: an object "EventSystem" (under `parent`, or at the top
  // of the scene) with one. Returns the current event system.
  static engine::ui::EventSystem* CreateEventSystemIfNotExist(
      engine::SceneObject* parent = nullptr);
};

}  // namespace Quarn
