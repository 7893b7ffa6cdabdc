#pragma once
// Components: behaviour attached to a scene object, driven by the engine's callbacks.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;  // physics module
class CloneMap;

namespace detail {
// A small number for each component type, handed out on first use.
uint32_t newComponentTypeId();
template <class T>
inline uint32_t componentTypeId() {
  static const uint32_t id = newComponentTypeId();
  return id;
}
// Whether a component of concrete type `concrete` is a `target` (0 not known yet, 1 yes,
// -1 no), and where the target part sits from the Component part.
struct TypeMatch {
  int8_t known = 0;
  std::ptrdiff_t offset = 0;
};
TypeMatch& typeMatch(uint32_t concrete, uint32_t target);
}  // namespace detail

class Component : public Object {
 public:
  enum Callback : uint8_t {
    kUpdate = 1,
    kLateUpdate = 2,
    kFixedUpdate = 4,
    kTriggers = 8,  // any of the trigger callbacks
    kAllCallbacks = 15
  };
  // The callbacks that T overrides; the frame loop walks only those, and the collision world
  // looks for contacts only where someone hears them. A member pointer's class is the class
  // that declares the member, so a type that does not override update() yields
  // `void (Component::*)()`.
  template <class T>
  static constexpr uint8_t callbacksOf() {
    using Base = void (Component::*)();
    using Trigger = void (Component::*)(Collider&);
    const bool triggers = !std::is_same_v<decltype(&T::onTriggerEnter), Trigger> ||
                          !std::is_same_v<decltype(&T::onTriggerStay), Trigger> ||
                          !std::is_same_v<decltype(&T::onTriggerExit), Trigger>;
    return (std::is_same_v<decltype(&T::update), Base> ? 0 : kUpdate) |
           (std::is_same_v<decltype(&T::lateUpdate), Base> ? 0 : kLateUpdate) |
           (std::is_same_v<decltype(&T::fixedUpdate), Base> ? 0 : kFixedUpdate) |
           (triggers ? kTriggers : 0);
  }
  // Whether the type has any trigger callback of its own.
  bool handlesTriggers() const { return (callbacks_ & kTriggers) != 0; }

  // This component as a T (its own type, a base, or an interface it implements), or null:
  // what dynamic_cast answers, worked out once for each pair of types and then read from a
  // table, so that looking components up by type costs no cast in a frame.
  template <class T>
  T* as() {
    if constexpr (std::is_same_v<T, Component>) {
      return this;
    } else {
      const uint32_t want = detail::componentTypeId<T>();
      if constexpr (std::is_base_of_v<Component, T>)
        if (typeId_ == want) return static_cast<T*>(this);
      if (typeId_ == 0) return dynamic_cast<T*>(this);  // not added as a known type
      detail::TypeMatch& m = detail::typeMatch(typeId_, want);
      if (m.known == 0) {
        T* t = dynamic_cast<T*>(this);
        m.known = t ? 1 : -1;
        m.offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(this) : 0;
        return t;
      }
      return m.known > 0 ? reinterpret_cast<T*>(reinterpret_cast<char*>(this) + m.offset) : nullptr;
    }
  }

  Component() = default;
  // A copy (made by instantiate) carries the field values and the enabled flag only.
  Component(const Component& other)
      : Object(other),
        enabled_(other.enabled_),
        callbacks_(other.callbacks_),
        typeId_(other.typeId_) {}
  Component& operator=(const Component&) = delete;
  ~Component() override;

  SceneObject& object() const { return *object_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  // Calls onEnable/onDisable synchronously when the effective state changes.
  void setEnabled(bool enabled);
  bool isActiveAndEnabled() const { return runnable_; }
  bool awake() const { return awake_; }
  bool started() const { return started_; }
  bool destroying() const { return destroyQueued_ || destroyed_; }

  // Routines hosted on this component. Starting on an inactive object logs an error and
  // returns an empty handle.
  RoutineHandle startRoutine(Routine routine, const char* name = "routine");
  void stopRoutine(const RoutineHandle& handle) { handle.stop(); }
  void stopAllRoutines();

  template <class T>
  Ref<T> ref() {
    return Ref<T>(static_cast<T*>(this));
  }

  // ---- callbacks, all optional ----
  virtual void onCreate() {}  // once, on the first activation
  virtual void onEnable() {}
  virtual void start() {}  // before the first update
  virtual void update() {}
  virtual void lateUpdate() {}
  virtual void fixedUpdate() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}  // only if onCreate ran
  virtual void onTriggerEnter(Collider& /*other*/) {}
  virtual void onTriggerStay(Collider& /*other*/) {}
  virtual void onTriggerExit(Collider& /*other*/) {}
  virtual void onApplicationPause(bool /*paused*/) {}
  virtual void onApplicationFocus(bool /*focused*/) {}
  virtual void onApplicationQuit() {}
  // After instantiate: rewrite references that pointed inside the original tree.
  virtual void remapReferences(const CloneMap& /*map*/) {}
  // A short type name for logs and debugging.
  virtual const char* typeName() const { return "Component"; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class RoutineScheduler;
  void refreshRunnable();

  // The flags the frame loop reads come first, so they share a cache line with the vtable
  // pointer.
  bool runnable_ = false;  // awake, enabled and active in hierarchy
  bool started_ = false;
  bool enabled_ = true;
  bool awake_ = false;
  bool inStartQueue_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  uint8_t callbacks_ = kAllCallbacks;  // which per-frame callbacks the type overrides
  uint32_t typeId_ = 0;  // of the concrete type when added as one (addComponent<T>), else 0
  SceneObject* object_ = nullptr;
  // Positions in the engine's lists (all, update, late, fixed); kNoIndex when absent.
  static constexpr uint32_t kNoIndex = UINT32_MAX;
  uint32_t listIndex_[4] = {kNoIndex, kNoIndex, kNoIndex, kNoIndex};
  std::unique_ptr<Component> (*cloner_)(const Component&) = nullptr;
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
};

}  // namespace engine
