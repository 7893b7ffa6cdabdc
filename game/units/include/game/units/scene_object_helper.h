#pragma once
// Scene-object lookups used by the game's components.

#include <string_view>

#include "engine/core.h"

namespace petshop {

class SceneObjectHelper {
 public:
  // The child at `aName` (a name or a path) under `aParent`, else a depth-first search through
  // the children in order; null when not found.
  static engine::SceneObject* FindDeepChild(engine::SceneObject& aParent, std::string_view aName);

  // The first T on a strict ancestor of `o`, nearest first.
  template <class T>
  static T* FindUpToHierarchy(const engine::SceneObject& o) {
    for (engine::SceneObject* p = o.parent(); p; p = p->parent())
      if (T* t = p->getComponent<T>()) return t;
    return nullptr;
  }

  // Makes `obj` a child (world position not kept) of the active object named `parentName`,
  // creating an empty root object of that name when there is none. Nothing for an empty name.
  static void SetParent(engine::SceneObject& obj, std::string_view parentName);
};

}  // namespace petshop
