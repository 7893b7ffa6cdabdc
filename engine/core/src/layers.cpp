/*
 * Keeps one process-wide table of layer names, where a layer's number is its position and an empty
 * string marks a free place. Lookups go through index(), so define() and mask() agree on what a
 * name means.
 */
#include "engine/core/layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, Layers::kCount>& names() {
  static std::array<std::string, Layers::kCount> n = [] {
    std::array<std::string, Layers::kCount> a;
    a[0] = "Default";
    a[1] = "TransparentFX";
    a[2] = "Ignore Raycast";
    a[4] = "Water";
    a[5] = "UI";
    return a;
  }();
  return n;
}
}  // namespace

// Defining a known name again returns its existing number; -1 means the table is full.
int Layers::define(std::string_view name) {
  int found = index(name);
  if (found >= 0) return found;
  auto& n = names();
  for (int i = 8; i < kCount; ++i)  // 0..7 are the built-in range
    if (n[i].empty()) {
      n[i] = std::string(name);
      return i;
    }
  return -1;
}

int Layers::index(std::string_view name) {
  auto& n = names();
  for (int i = 0; i < kCount; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}

const std::string& Layers::name(int layer) {
  static const std::string empty;
  return layer >= 0 && layer < kCount ? names()[layer] : empty;
}

uint32_t Layers::mask(std::initializer_list<std::string_view> list) {
  uint32_t m = 0;
  for (auto n : list) {
    int i = index(n);
    // Unknown names add no bit: {"Default", "Water"} gives 1 | 16 = 17.
    if (i >= 0) m |= 1u << i;
  }
  return m;
}

void Layers::reset() {
  auto& n = names();
  for (int i = 8; i < kCount; ++i) n[i].clear();
}

}  // namespace engine
