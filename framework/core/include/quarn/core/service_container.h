#pragma once
// The service container: one scene object that survives scene changes and carries every
// framework service, plus the overlay canvas object "ServiceCanvas" under it. Both are made
// on first use and made again if something destroyed them.

#include <functional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace Quarn {

class ServiceContainer {
 public:
  static constexpr const char* kContainerName = "ServiceContainer";
  static constexpr const char* kCanvasName = "ServiceCanvas";
  static constexpr int kCanvasSortingOrder = 32766;  // one below the largest order

  // The container object (created and marked persistent when missing). Main thread only.
  static engine::SceneObject* containerObject();
  // The canvas object under the container (created when missing): a screen-space overlay
  // canvas at kCanvasSortingOrder that scales with the screen size (expanding to match), with
  // a ray caster; an event system is made too when none exists.
  static engine::SceneObject* canvas();
  // The canvas's rectangle.
  static engine::ui::RectTransform* canvasRect();
  // Whether they exist right now, without creating them.
  static bool hasContainer();
  static bool hasCanvas();

  template <class T>
  static T* AddComponent() {
    return containerObject()->addComponent<T>();
  }
  template <class T>
  static T* AddComponentUI() {
    return canvas()->addComponent<T>();
  }
  // A copy of `original` under the container.
  static engine::SceneObject* Instantiate(const engine::SceneObject& original);
  // A copy under the canvas, keeping its local values and the original's anchored position;
  // with `add_beginning` it becomes the canvas's first child (drawn below the others), else
  // the last.
  static engine::SceneObject* InstantiateUI(const engine::SceneObject& original,
                                            bool add_beginning);

  // Builds a copy of the stored template at a resource path under `parent`; null when there
  // is no such template. By default templates come from the resource folder; tests and tools
  // may install their own.
  using TemplateInstantiator =
      std::function<engine::SceneObject*(std::string_view path, engine::SceneObject& parent)>;
  static void SetTemplateInstantiator(TemplateInstantiator instantiator);
  // A copy of the template at `path` under the container (or the canvas, first or last
  // child); null when the template is missing.
  static engine::SceneObject* InstantiateTemplate(std::string_view path);
  static engine::SceneObject* InstantiateTemplateUI(std::string_view path, bool add_beginning);

  // Forgets the installed template instantiator (tests).
  static void Reset();
};

}  // namespace Quarn
