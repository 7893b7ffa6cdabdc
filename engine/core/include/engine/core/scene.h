#pragma once
// A scene: an ordered set of root objects. Scenes are created and unloaded by the engine.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class Scene {
 public:
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  const std::string& name() const { return name_; }
  uint32_t id() const { return id_; }  // unique for the process
  int buildIndex() const { return buildIndex_; }
  void setBuildIndex(int index) { buildIndex_ = index; }
  const std::string& path() const { return path_; }
  void setPath(std::string path) { path_ = std::move(path); }
  bool isLoaded() const { return loaded_; }
  bool persistent() const { return persistent_; }

  std::vector<SceneObject*> rootObjects() const;
  size_t rootCount() const { return roots_.size(); }
  // Creates an active root object (or a child of `parent`, which must be in this scene).
  SceneObject* createObject(std::string name, SceneObject* parent = nullptr);
  // Depth-first walk over every object of the scene, inactive ones included.
  template <class F>
  void forEachObject(F&& f) const {
    for (size_t i = 0; i < roots_.size(); ++i) walk(*roots_[i], f);
  }

 private:
  friend class Engine;
  friend class SceneObject;
  Scene(std::string name, uint32_t id, bool persistent);
  // By index, without a list per node: the children are looked at as they are when the
  // walk reaches them.
  template <class F>
  static void walk(SceneObject& o, F& f) {
    f(o);
    for (size_t i = 0; i < o.childCount(); ++i) walk(*o.child(i), f);
  }

  std::string name_;
  std::string path_;
  uint32_t id_;
  int buildIndex_ = -1;
  bool loaded_ = true;
  bool persistent_ = false;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

}  // namespace engine
