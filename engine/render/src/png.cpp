// PNG encoding for screenshots. The encoder's functions stay private to this file so that
// other modules can use the same single-header library without clashing symbols.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "internal.h"

namespace engine::detail {

std::string writePng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& rgba) {
  if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4)
    return path + ": no pixels to write";
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4))
    return path + ": cannot write the PNG file (check that the folder exists and is writable)";
  return {};
}

}  // namespace engine::detail
