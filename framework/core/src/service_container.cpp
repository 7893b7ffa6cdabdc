/*
 * Provides a persistent container object and a service canvas beneath it, to which services and
 * templates can be attached. Both are created on first use and made again if they have been
 * destroyed, so callers should ask for them each time and not keep the pointers. The instantiate
 * methods go through containerObject() or canvas() and therefore may create them, while the has
 * methods only look.
 */
#include "quarn/core/service_container.h"

#include "engine/core/handle.h"
#include "engine/data/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "quarn/core/canvas_setup.h"

namespace Quarn {

namespace {
struct ContainerState {
  engine::Ref<engine::SceneObject> container;
  engine::Ref<engine::SceneObject> canvas;
  ServiceContainer::TemplateInstantiator instantiator;
};
ContainerState& state() {
  static ContainerState s;
  return s;
}

// An object marked for destruction can still be reached through its reference, so a null check
// alone would let new children be attached to it.
bool usable(engine::SceneObject* o) {
  return o && !o->destroying();
}
}  // namespace

engine::SceneObject* ServiceContainer::containerObject() {
  ContainerState& s = state();
  engine::SceneObject* o = s.container.get();
  if (!usable(o)) {
    engine::Engine& eng = engine::Engine::get();
    o = eng.createObject(kContainerName);
    // Keeps the container, and with it the children attached below, when the scene changes.
    eng.markPersistent(*o);
    s.container = o;
  }
  return o;
}

engine::SceneObject* ServiceContainer::canvas() {
  ContainerState& s = state();
  engine::SceneObject* container = containerObject();
  engine::SceneObject* c = s.canvas.get();
  // The parent is compared as well: if the container was just recreated, a canvas left from the
  // old one must not be reused.
  if (!usable(c) || c->parent() != container) {
    c = engine::Engine::get().createObject(kCanvasName, container);
    s.canvas = c;
    CanvasSetup::AddCanvas(*c, engine::ui::RenderMode::ScreenSpaceOverlay)->sortingOrder =
        kCanvasSortingOrder;
    // The service canvas must answer pointers even in a scene without its own event system;
    // this one lives beside the canvas, so it survives scene changes as well.
    CanvasSetup::CreateEventSystemIfNotExist(container);
  }
  return c;
}

engine::ui::RectTransform* ServiceContainer::canvasRect() {
  return canvas()->getComponent<engine::ui::RectTransform>();
}

bool ServiceContainer::hasContainer() {
  return usable(state().container.get());
}
bool ServiceContainer::hasCanvas() {
  return hasContainer() && usable(state().canvas.get());
}

engine::SceneObject* ServiceContainer::Instantiate(const engine::SceneObject& original) {
  return engine::Engine::get().instantiate(original, containerObject(), false);
}

// Copies the anchored position from the original after the copy is placed under the canvas,
// provided both have a RectTransform. The flag selects the first or last place among the siblings.
engine::SceneObject* ServiceContainer::InstantiateUI(const engine::SceneObject& original,
                                                     bool add_beginning) {
  engine::SceneObject* copy = engine::Engine::get().instantiate(original, canvas(), false);
  auto* from = original.getComponent<engine::ui::RectTransform>();
  if (auto* to = copy->getComponent<engine::ui::RectTransform>(); from && to)
    to->anchoredPosition = from->anchoredPosition;
  if (add_beginning)
    copy->setAsFirstSibling();
  else
    copy->setAsLastSibling();
  return copy;
}

// Passing an empty function brings back loading from the resource folder.
void ServiceContainer::SetTemplateInstantiator(TemplateInstantiator instantiator) {
  state().instantiator = std::move(instantiator);
}

namespace {
// Without an installed instantiator, templates come from the resource folder.
engine::SceneObject* instantiateAt(std::string_view path, engine::SceneObject& parent) {
  if (state().instantiator) return state().instantiator(path, parent);
  auto original = engine::Resources::loadTemplate(path);
  return original ? original->instantiate(&parent) : nullptr;
}
}  // namespace

// Can return null when no template is found at the path; InstantiateTemplateUI passes that null on
// before it touches the sibling order.
engine::SceneObject* ServiceContainer::InstantiateTemplate(std::string_view path) {
  return instantiateAt(path, *containerObject());
}

engine::SceneObject* ServiceContainer::InstantiateTemplateUI(std::string_view path,
                                                             bool add_beginning) {
  engine::SceneObject* copy = instantiateAt(path, *canvas());
  if (!copy) return nullptr;
  if (add_beginning)
    copy->setAsFirstSibling();
  else
    copy->setAsLastSibling();
  return copy;
}

// Forgets the container, the canvas and the installed instantiator. Nothing here asks the engine
// to destroy the objects, and the next access builds new ones.
void ServiceContainer::Reset() {
  state() = ContainerState{};
}

}  // namespace Quarn
