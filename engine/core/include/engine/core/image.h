#pragma once
// A CPU pixel buffer (RGBA, 8 bits per channel, rows top to bottom). Renderers upload it as a
// texture and re-upload when `version` changes.

#include <cstdint>
#include <vector>

#include "engine/core/types.h"

namespace engine {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4 bytes
  uint64_t version = 1;       // bump after changing the pixels

  Image() = default;
  Image(int w, int h, Color fill = Color::white()) { resize(w, h, fill); }
  void resize(int w, int h, Color fill = Color::clear());
  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
  const uint8_t* pixel(int x, int y) const {
    return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  }
  void setPixel(int x, int y, Color c);
  Color getPixel(int x, int y) const;
};

}  // namespace engine
