#pragma once
// The live objects of the level that others ask about every frame: pets, buyers, tomato beds
// and their tomatoes, aviaries, spawn zones. Each joins its list when it is enabled and leaves it
// when it is disabled or destroyed, so readers (play statistics, the built-in player, the tutorial)
// never walk the scene to find them.
//
//   for (Pet* p : LevelObjects::get().pets.items()) ...
//
// The lists belong to the engine (one set per engine, gone with it) and keep joining order.
// A loop whose body may enable, disable or destroy members iterates over a copy.

#include <algorithm>
#include <vector>

#include "engine/core.h"

namespace petshop {

class Aviary;
class Buyer;
class Pet;
class SpawnZone;
class Tomato;
class TomatoHub;

template <class T>
class LiveList {
 public:
  void join(T* item) {
    if (std::find(items_.begin(), items_.end(), item) == items_.end()) items_.push_back(item);
  }
  void leave(T* item) { std::erase(items_, item); }
  const std::vector<T*>& items() const { return items_; }
  size_t size() const { return items_.size(); }

 private:
  std::vector<T*> items_;
};

class LevelObjects {
 public:
  explicit LevelObjects(engine::Engine&) {}

  LiveList<Pet> pets;
  LiveList<Buyer> buyers;
  LiveList<TomatoHub> beds;
  LiveList<Tomato> tomatoes;
  LiveList<Aviary> aviaries;
  LiveList<SpawnZone> zones;

  // The lists of the current engine (made on first use).
  static LevelObjects& get() { return engine::Engine::get().service<LevelObjects>(); }
  // The same, or null when there are none (or the engine is being torn down): for leaving.
  static LevelObjects* find() {
    engine::Engine* e = engine::Engine::current();
    return e ? e->findService<LevelObjects>() : nullptr;
  }
};

}  // namespace petshop
