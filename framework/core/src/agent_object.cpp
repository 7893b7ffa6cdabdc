/*
 * Destroys scene objects and components at once or after a delay, and turns mangled type names
 * into readable ones for log messages. A delayed destroy hands DelayedCallHandler a closure that
 * looks its target up again when it runs. The object overload refuses the service container,
 * whatever the delay.
 */
#include "quarn/core/agent_object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "quarn/core/routine_handler.h"

namespace Quarn {

namespace {
bool isContainer(engine::SceneObject* obj) {
  return obj && ServiceContainer::hasContainer() && obj == ServiceContainer::containerObject();
}
}  // namespace

void AgentObjectBase::Destroy(engine::SceneObject* obj, float delay) {
  if (!obj) return;
  if (isContainer(obj)) {
    engine::Log::error("It is impossible to destroy a service container!");
    return;
  }
  if (delay <= 0) {
    engine::Engine::get().destroy(obj);
    return;
  }
  // A Ref is captured instead of the raw pointer because the object may be gone before the delay
  // ends; the closure tests get() and then does nothing.
  engine::Ref<engine::SceneObject> target = obj;
  DelayedCallHandler::DelayedCallScaled(
      [target] {
        if (engine::SceneObject* o = target.get()) engine::Engine::get().destroy(o);
      },
      delay, true);
}

void AgentObjectBase::Destroy(engine::Component* component, float delay) {
  if (!component) return;
  if (delay <= 0) {
    engine::Engine::get().destroy(component);
    return;
  }
  engine::Ref<engine::Component> target = component;
  DelayedCallHandler::DelayedCallScaled(
      [target] {
        if (engine::Component* c = target.get()) engine::Engine::get().destroy(c);
      },
      delay, true);
}

// The demangler returns a malloc buffer, hence the free deleter. A name it cannot decode comes
// back unchanged.
std::string AgentObjectBase::FullTypeName(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  return status == 0 && out ? std::string(out.get()) : std::string(mangled);
}

void AgentObjectBase::WarnTemplateMissing(const char* mangledType, std::string_view path) {
  engine::Log::warning(FullTypeName(mangledType) + ": the service template was not found at '" +
                       std::string(path) + "'");
}

}  // namespace Quarn
