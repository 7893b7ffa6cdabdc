#pragma once
// A saved PNG read back for pixel checks. Include it in one source file per test program: it
// carries the image reader.

#include <cstdint>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace petshop::testing {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  // Rows from the top.
  const uint8_t* at(int x, int y) const {
    return &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
  }
};

// An empty picture when the file cannot be read.
inline Picture loadPicture(const std::string& path) {
  Picture p;
  int channels = 0;
  uint8_t* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3);
  if (!data) return p;
  p.rgb.assign(data, data + size_t(p.width) * size_t(p.height) * 3);
  stbi_image_free(data);
  return p;
}

}  // namespace petshop::testing
