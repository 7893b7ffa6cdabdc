/*
 * Maintains the object tree: each object owns its children and components, while the scene owns
 * the roots. An object is active in the hierarchy only if it is active itself, not destroyed, and
 * its parent, or the loaded scene for a root, is active too. Changes to activity or parent end in
 * propagateActive(), which walks down the tree and runs component callbacks. Those callbacks may
 * change the tree again, so state is read afresh after them.
 */
#include "engine/core/scene_object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "guarded.h"

namespace engine {

SceneObject::SceneObject(std::string name, Scene* scene)
    : name_(std::move(name)), scene_(scene), transform_(*this) {}

SceneObject::~SceneObject() {
  // Children first, then components; callbacks have already run (see Engine).
  children_.clear();
  components_.clear();
}

void SceneObject::setLayer(int layer) {
  assert(layer >= 0 && layer < Layers::kCount && "layer out of range");
  // With asserts compiled out, an out-of-range layer is clamped to the nearest valid one.
  layer_ = std::clamp(layer, 0, Layers::kCount - 1);
}

std::vector<SceneObject*> SceneObject::children() const {
  std::vector<SceneObject*> out;
  out.reserve(children_.size());
  for (auto& c : children_) out.push_back(c.get());
  return out;
}

// The component is linked, listed and registered before onCreate, so the callback can already use
// its object. On an inactive object onCreate waits until propagateActive() first activates it.
Component* SceneObject::attach(std::unique_ptr<Component> owned) {
  if (!detail::onEngineThread("addComponent")) return nullptr;
  Component* c = owned.get();
  c->object_ = this;
  if (c->handlesTriggers()) ++triggerListeners_;
  components_.push_back(std::move(owned));
  Engine::get().registerComponent(c);
  if (activeInHierarchy_ && !destroyed_) {
    // Set before the callback, so that an activity change made inside onCreate cannot run it a
    // second time.
    c->awake_ = true;
    detail::guarded(c, "onCreate", [c] { c->onCreate(); });
    c->refreshRunnable();
  }
  return c;
}

void SceneObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : (scene_ && scene_->isLoaded());
  propagateActive(parentActive);
}

void SceneObject::propagateActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !destroyed_;
  // Children depend only on this value, so if it is unchanged the whole subtree can be left alone.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Index loops: callbacks may add components or children.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c->destroyed_) continue;
    if (now) {
      // The nested call has already switched off the components, so going on would work from an
      // outdated value.
      if (!activeInHierarchy_) break;  // a callback deactivated us again
      if (!c->awake_) {
        c->awake_ = true;
        detail::guarded(c, "onCreate", [c] { c->onCreate(); });
      }
      c->refreshRunnable();
    } else {
      c->refreshRunnable();
      c->stopAllRoutines();
    }
  }
  // Passes the current flag instead of now, which a callback may have made outdated.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagateActive(activeInHierarchy_);
}

void SceneObject::setSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->setSceneRecursive(scene);
}

// Hands ownership to the caller, who must store it or the object is deleted. scene_ stays set, so
// setParent() can still compare it with the target.
std::unique_ptr<SceneObject> SceneObject::detach() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
  assert(it != list.end());
  std::unique_ptr<SceneObject> self = std::move(*it);
  list.erase(it);
  parent_ = nullptr;
  return self;
}

void SceneObject::setParent(SceneObject* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // A loop would leave the subtree owning itself, cut off from its scene.
  if (parent && parent->isChildOf(*this)) {
    Log::error("cannot parent '" + name_ + "' under its own descendant '" + parent->name_ + "'");
    return;
  }
  // Read before the move, because world values depend on the old parent.
  const Vec3 worldPos = transform_.position();
  const Quat worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();

  std::unique_ptr<SceneObject> self = detach();
  Scene* target = parent ? parent->scene_ : scene_;
  parent_ = parent;
  if (parent)
    parent->children_.push_back(std::move(self));
  else
    target->roots_.push_back(std::move(self));
  if (target != scene_) setSceneRecursive(target);
  transform_.markDirty();

  if (keepWorld) {
    transform_.setPosition(worldPos);
    transform_.setRotation(worldRot);
    Vec3 parentScale = parent ? parent->transform_.lossyScale() : Vec3(1);
    // An axis the parent has scaled to almost zero is divided by 1 instead. Otherwise a world
    // scale of 6 under a parent scale of 2 becomes a local 3.
    for (int i = 0; i < 3; ++i)
      if (std::abs(parentScale[i]) < 1e-9f) parentScale[i] = 1;
    transform_.setLocalScale(worldScale / parentScale);
  }
  // Done last, so callbacks see the new parent and the final transform.
  propagateActive(parent ? parent->activeInHierarchy_ : (scene_ && scene_->isLoaded()));
}

int SceneObject::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return int(i);
  return -1;
}

void SceneObject::setSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int from = siblingIndex();
  if (from < 0) return;
  // The index is the position after removal: in A, B, C, moving A to 2 gives B, C, A.
  int to = std::clamp(index, 0, int(list.size()) - 1);
  if (from == to) return;
  auto self = std::move(list[from]);
  list.erase(list.begin() + from);
  list.insert(list.begin() + to, std::move(self));
}

// An object counts as a child of itself, which setParent() allows for by checking that case first.
bool SceneObject::isChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = this; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

SceneObject* SceneObject::findChild(std::string_view path) const {
  const SceneObject* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/a//b" finds the same as "a/b", and an empty path returns the
    // object itself.
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (auto& c : at->children_)
      if (!c->destroyed_ && c->name_ == part) {
        next = c.get();
        break;
      }
    // The first live child with a matching name is followed, with no return to try a later one of
    // the same name.
    if (!next) return nullptr;
    at = next;
  }
  return const_cast<SceneObject*>(at);
}

// Starts with the root's own name, whereas findChild() takes a path relative to its object: B
// under root A has path "A/B" but is found from A as "B".
std::string SceneObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

}  // namespace engine
