#pragma once
// Lists of enabled components, kept by the components themselves (enable, disable,
// destruction), so that drawing walks them without searching the scenes.

#include <algorithm>
#include <vector>

namespace engine::detail {

template <class T>
std::vector<T*>& registry() {
  static std::vector<T*> list;
  return list;
}

template <class T>
void enlist(T* c) {
  auto& l = registry<T>();
  if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
}

template <class T>
void delist(T* c) {
  auto& l = registry<T>();
  if (auto it = std::find(l.begin(), l.end(), c); it != l.end()) l.erase(it);
}

}  // namespace engine::detail
