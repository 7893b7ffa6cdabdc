#pragma once
// Scene objects: a named node of a scene with a transform, components and children.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/transform.h"

namespace engine {

class Scene;
class Engine;

class SceneObject final : public Object {
 public:
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);  // 0..31

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs onCreate/onEnable or onDisable for the affected subtree synchronously; deactivation
  // stops the routines hosted there.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const { return scene_; }
  Ref<SceneObject> ref() { return Ref<SceneObject>(this); }
  bool destroying() const { return destroyQueued_ || destroyed_; }

  // ---- hierarchy ----
  SceneObject* parent() const { return parent_; }
  size_t childCount() const { return children_.size(); }
  SceneObject* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  std::vector<SceneObject*> children() const;
  // Moves this object under `parent` (null: to the root of its scene). With
  // `keepWorld` the world position, rotation and scale stay as they were.
  void setParent(SceneObject* parent, bool keepWorld = true);
  int siblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling() { setSiblingIndex(INT32_MAX); }
  bool isChildOf(const SceneObject& ancestor) const;
  // Finds a descendant by a path of child names separated by '/' ("Body/Head").
  SceneObject* findChild(std::string_view path) const;
  // "Root/Child/Leaf" from the scene root.
  std::string path() const;

  // ---- components ----
  // Null, with an error logged, off the engine's thread.
  template <class T, class... A>
  T* addComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    if (!detail::onEngineThread("addComponent")) return nullptr;
    auto owned = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = owned.get();
    owned->callbacks_ = Component::callbacksOf<T>();
    owned->typeId_ = detail::componentTypeId<T>();
    if constexpr (std::is_copy_constructible_v<T>) {
      owned->cloner_ = [](const Component& c) -> std::unique_ptr<Component> {
        return std::make_unique<T>(static_cast<const T&>(c));
      };
    }
    attach(std::move(owned));
    return raw;
  }
  // Takes ownership of an already built component (used by loaders).
  Component* addComponent(std::unique_ptr<Component> component) {
    return attach(std::move(component));
  }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = c->template as<T>()) return t;
    return nullptr;
  }
  // Calls f(T&) for each component that is a T, in order, without making a list.
  template <class T, class F>
  void forEachComponent(F&& f) const {
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = c->template as<T>()) f(*t);
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = c->template as<T>()) out.push_back(t);
    return out;
  }
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* getComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->getComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Components here that have trigger callbacks (not destroyed ones).
  int triggerListeners() const { return triggerListeners_; }

 private:
  friend class Scene;
  friend class Engine;
  friend class Component;
  friend class Transform;
  SceneObject(std::string name, Scene* scene);

  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_)
      if (!c->destroyed_)
        if (auto* t = c->template as<T>()) out.push_back(t);
    for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
  }
  Component* attach(std::unique_ptr<Component> c);
  void propagateActive(bool parentActive);
  void setSceneRecursive(Scene* scene);
  std::unique_ptr<SceneObject> detach();

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  int triggerListeners_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyQueued_ = false;
  bool destroyed_ = false;
  Scene* scene_ = nullptr;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Transform transform_;
};

// Maps objects and components of an original tree to their copies (see Engine::instantiate).
class CloneMap {
 public:
  void add(const Object* original, Object* copy) { map_[original] = copy; }
  // The copy of `original` when it lies inside the copied tree, otherwise `original` itself.
  Object* map(Object* original) const {
    auto it = map_.find(original);
    return it == map_.end() ? original : it->second;
  }
  template <class T>
  Ref<T> map(const Ref<T>& r) const {
    T* o = r.get();
    return o ? Ref<T>(static_cast<T*>(map(static_cast<Object*>(o)))) : r;
  }
  template <class T>
  T* map(T* p) const {
    return p ? static_cast<T*>(map(static_cast<Object*>(p))) : nullptr;
  }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

}  // namespace engine
