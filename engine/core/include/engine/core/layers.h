#pragma once
// Named layers (0..31) and layer masks.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  static constexpr int kCount = 32;
  // Index of a named layer, defining it in the first free slot when unknown; -1 when full.
  static int define(std::string_view name);
  // Index of a named layer, -1 when unknown.
  static int index(std::string_view name);
  static const std::string& name(int layer);  // "" when unnamed
  // Mask of the named layers (unknown names are skipped).
  static uint32_t mask(std::initializer_list<std::string_view> names);
  static void reset();  // back to the built-in layers ("Default" = 0)
};

constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

}  // namespace engine
