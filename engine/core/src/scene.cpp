/*
 * Owns the root objects of a scene and creates new objects, either as roots or under a parent that
 * then owns them.
 */
#include "engine/core/scene.h"

#include "engine/core/engine.h"

namespace engine {

Scene::Scene(std::string name, uint32_t id, bool persistent)
    : name_(std::move(name)), id_(id), persistent_(persistent) {}

Scene::~Scene() = default;

std::vector<SceneObject*> Scene::rootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_)
    if (!r->destroyed_) out.push_back(r.get());
  return out;
}

// Returns a pointer the tree owns, or null off the engine's thread.
SceneObject* Scene::createObject(std::string name, SceneObject* parent) {
  if (!detail::onEngineThread("createObject")) return nullptr;
  std::unique_ptr<SceneObject> o(new SceneObject(std::move(name), this));
  SceneObject* raw = o.get();
  if (parent) {
    raw->parent_ = parent;
    // The parent's scene wins over the one this was called on, so a subtree stays within one
    // scene.
    raw->scene_ = parent->scene_;
    parent->children_.push_back(std::move(o));
    raw->propagateActive(parent->activeInHierarchy_);
  } else {
    roots_.push_back(std::move(o));
    // A root has no parent to follow, so the scene's loaded state decides whether it is active.
    raw->propagateActive(loaded_);
  }
  return raw;
}

}  // namespace engine
