#pragma once
// The service container: one scene object that survives scene changes and carries every
// framework service, plus the overlay canvas object "ServiceCanvas" under it. Both are made
// on first use and made again if something destroyed them.

#include <functional>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace Quarn {

class ServiceContainer {
 public:
  static constexpr const char* kContainerName = "ServiceContainer";
  static constexpr const char* kCanvasName = "ServiceCanvas";
  static constexpr int kCanvasSortingOrder = 32766;  // one below the largest order

  // The container object (created and marked persistent when missing). Main thread only.
  static engine::SceneObject* containerObject();
  // The canvas object under the container (created when missing).
  static engine::SceneObject* canvas();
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
  // A copy under the canvas, keeping its local values; with `add_beginning` it becomes the
  // canvas's first child (drawn below the others), else the last.
  static engine::SceneObject* InstantiateUI(const engine::SceneObject& original,
                                            bool add_beginning);

  // Adds the canvas parts to a new "ServiceCanvas" object: a screen-space overlay canvas at
  // kCanvasSortingOrder, its scaler and ray caster, and the UI event system. Installed by the
  // UI layer; until then the canvas object has no canvas component.
  using CanvasSetup = std::function<void(engine::SceneObject& canvasObject)>;
  static void SetCanvasSetup(CanvasSetup setup);

  // Finds a service template by its resource path (installed by the data layer).
  using TemplateLoader = std::function<const engine::SceneObject*(std::string_view path)>;
  static void SetTemplateLoader(TemplateLoader loader);
  static const engine::SceneObject* LoadTemplate(std::string_view path);

  // Forgets the installed setup and loader (tests).
  static void Reset();
};

}  // namespace Quarn
