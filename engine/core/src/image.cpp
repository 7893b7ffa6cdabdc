/*
 * Converts between float colours and the four bytes per pixel held in rgba; writes outside the
 * image are dropped and reads there give the clear colour.
 */
#include "engine/core/image.h"

#include <algorithm>

namespace engine {
namespace {
uint8_t toByte(float v) {
  // Adding 0.5 rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut
  // to 255.
  return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

void Image::resize(int w, int h, Color fill) {
  width = std::max(0, w);
  height = std::max(0, h);
  // Widened before multiplying, so large sizes do not overflow int.
  rgba.assign(size_t(width) * size_t(height) * 4, 0);
  const uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
  for (size_t i = 0; i < rgba.size(); i += 4) std::copy(px, px + 4, rgba.begin() + long(i));
  ++version;
}

void Image::setPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  uint8_t* p = pixel(x, y);
  p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
}

Color Image::getPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const uint8_t* p = pixel(x, y);
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

}  // namespace engine
