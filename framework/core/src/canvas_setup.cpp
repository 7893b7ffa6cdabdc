/*
 * Prepares scene objects for UI: AddCanvas equips an object with a canvas that scales with the
 * screen, and CreateEventSystemIfNotExist supplies the event system.
 */
#include "quarn/core/canvas_setup.h"

#include "engine/core/engine.h"
#include "engine/ui/events.h"

namespace Quarn {

engine::ui::Canvas* CanvasSetup::AddCanvas(engine::SceneObject& object,
                                           engine::ui::RenderMode renderMode) {
  // Only the RectTransform is checked for; canvas, raycaster and scaler are added on each call, so
  // pass an object that has none yet.
  if (!object.getComponent<engine::ui::RectTransform>())
    object.addComponent<engine::ui::RectTransform>();
  auto* canvas = object.addComponent<engine::ui::Canvas>();
  canvas->renderMode = renderMode;
  object.addComponent<engine::ui::GraphicRaycaster>();
  auto* scaler = object.addComponent<engine::ui::CanvasScaler>();
  scaler->uiScaleMode = engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->screenMatchMode = engine::ui::CanvasScaler::MatchMode::Expand;
  return canvas;
}

engine::ui::EventSystem* CanvasSetup::CreateEventSystemIfNotExist(engine::SceneObject* parent) {
  // An existing event system wins, and `parent` is then ignored.
  if (engine::ui::EventSystem* current = engine::ui::EventSystem::current()) return current;
  // The event system reads the pointers itself: it needs no separate input module.
  return engine::Engine::get()
      .createObject("EventSystem", parent)
      ->addComponent<engine::ui::EventSystem>();
}

}  // namespace Quarn
