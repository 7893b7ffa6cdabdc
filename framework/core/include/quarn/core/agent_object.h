#pragma once
// The base of the framework's service components: one registered instance per type, made on
// demand on the service container. A second component of the same type removes itself.

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "quarn/core/service_container.h"

namespace Quarn {

class AgentObjectBase : public engine::Component {
 public:
  // Destroys `obj` after `delay` scaled seconds (at the end of this frame for 0). The service
  // container itself is never destroyed this way.
  static void Destroy(engine::SceneObject* obj, float delay = 0);
  static void Destroy(engine::Component* component, float delay = 0);

 protected:
  static std::string FullTypeName(const char* mangled);
  static void WarnTemplateMissing(const char* mangledType, std::string_view path);
};

template <class T>
class AgentObject : public AgentObjectBase {
 public:
  // The registered instance, or null.
  static T* Instance() { return agent_.get(); }

  void onCreate() override {
    T* self = static_cast<T*>(this);
    T* registered = agent_.get();
    if (registered && registered != self && !registered->destroying()) {
      setEnabled(false);
      engine::Engine::get().destroy(this);  // only this component, not its object
      return;
    }
    agent_ = self;
    Awake();
  }
  void onDestroy() override {
    if (agent_.get() == static_cast<T*>(this)) agent_.reset();
    OnAgentDestroy();
  }

 protected:
  // Called once on the registered instance, right after it registered.
  virtual void Awake() {}
  virtual void OnAgentDestroy() {}

  // Makes sure an agent exists (on the service container). Main thread only.
  static T* CheckAgent() {
    if (T* a = live()) return a;
    ServiceContainer::AddComponent<T>();
    return agent_.get();
  }
  // Makes sure an agent exists by copying the template at `template_path` under the container.
  static bool CheckAgent(std::string_view template_path) {
    return fromTemplate(template_path, false, false);
  }
  // The same, under the service canvas.
  static bool CheckUIAgent(std::string_view template_path, bool add_beginning) {
    return fromTemplate(template_path, true, add_beginning);
  }

 private:
  static T* live() {
    T* a = agent_.get();
    return a && !a->destroying() ? a : nullptr;
  }
  static bool fromTemplate(std::string_view path, bool ui, bool add_beginning) {
    if (live()) return true;
    engine::SceneObject* copy = ui ? ServiceContainer::InstantiateTemplateUI(path, add_beginning)
                                   : ServiceContainer::InstantiateTemplate(path);
    if (!copy) {
      WarnTemplateMissing(typeid(T).name(), path);
      return false;
    }
    return true;
  }

  inline static engine::Ref<T> agent_;
};

}  // namespace Quarn
