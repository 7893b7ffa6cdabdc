#pragma once
// Image files into RGBA pixels. Images come from outside the program (the assets, caches of
// downloaded icons), so one format is read, PNG, by a decoder made for untrusted files, and
// the size a file's header claims is checked before any pixel is allocated.
//
//   std::string why;
//   std::shared_ptr<engine::Image> image = engine::ui::decodeImage(bytes, &why);
//   if (!image) image = engine::ui::placeholderImage();

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "engine/core/image.h"

namespace engine::ui {

struct ImageLimits {
  int maxWidth = 8192;   // pixels, 1..65535
  int maxHeight = 8192;  // pixels, 1..65535
  size_t maxFileBytes = size_t(64) << 20;
};
// The limits every decode uses; change them before images are loaded.
ImageLimits& imageLimits();

// Decodes a PNG file held in memory, rows top to bottom. Null with `error` set when the data
// is not a PNG, is broken, or is larger than the limits allow.
std::shared_ptr<::engine::Image> decodeImage(std::span<const uint8_t> bytes,
                                             std::string* error = nullptr);

// What an image file that cannot be decoded shows as: a small magenta and grey checker board,
// plain to see on screen. A new image on each call.
std::shared_ptr<::engine::Image> placeholderImage();

}  // namespace engine::ui
