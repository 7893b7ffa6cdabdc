#pragma once
// The game's small typed message bus. Its one message tells that a pet of some kind has just
// been delivered into an aviary.

#include <algorithm>
#include <any>
#include <map>
#include <typeindex>
#include <vector>

#include "engine/core.h"
#include "game/units/pet_type.h"

namespace petshop {

struct PetGainData {
  PetType type = PetType::Hamster;
};

class Messenger {
 public:
  template <class T>
  using Callback = engine::Action<void(const T&)>;

  // Adds `cb` for messages of type T unless an equal callback is already listed.
  template <class T>
  static void AddListener(const Callback<T>& cb) {
    auto& list = Handlers()[typeid(T)];
    for (auto& a : list)
      if (std::any_cast<const Callback<T>&>(a) == cb) return;
    list.emplace_back(cb);
  }
  template <class T>
  static void RemoveListener(const Callback<T>& cb) {
    auto it = Handlers().find(typeid(T));
    if (it == Handlers().end()) return;
    auto& list = it->second;
    for (auto a = list.begin(); a != list.end(); ++a)
      if (std::any_cast<const Callback<T>&>(*a) == cb) {
        list.erase(a);
        return;
      }
  }
  // Calls T's callbacks in the order they were added; listeners may come and go meanwhile.
  template <class T>
  static void Send(const T& message) {
    auto it = Handlers().find(typeid(T));
    if (it == Handlers().end()) return;
    const std::vector<std::any> snapshot = it->second;
    for (auto& a : snapshot) std::any_cast<const Callback<T>&>(a)(message);
  }

  static std::map<std::type_index, std::vector<std::any>>& Handlers() {
    static std::map<std::type_index, std::vector<std::any>> handlers;
    return handlers;
  }
};

}  // namespace petshop
