/*
 * Converts between image files, encoded bytes, pixel images and sprites, and keeps icons on disk
 * by alias. Loading runs from TryLoadIconFor through TryLoadSprite and TryLoad to Create, and
 * failure travels back as an empty optional or false. CacheLikeIconFor writes PNG bytes to the
 * same path that TryLoadIconFor later reads. Standard exceptions thrown while a file is read or
 * written are logged, not passed to the caller.
 */
#include "quarn/core/texture2d_utils.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "engine/core/log.h"
#include "engine/ui/image_decoder.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/const_settings.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
// Only the encoder: it reads nothing but our own pixels. Decoding is the engine's.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace Quarn {

namespace {
// The encoder may deliver its output in several pieces, so each one is added at the end.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The encoders get no buffer length and read width * height * 4 bytes, so a 2 by 3 image must hold
// exactly 24. Widening to size_t first keeps the product from overflowing int.
bool validImage(const engine::Image& image) {
  return !image.empty() && image.rgba.size() == size_t(image.width) * size_t(image.height) * 4;
}
}  // namespace

std::optional<engine::Image> Texture2DUtils::Create(const std::vector<uint8_t>& data) {
  std::shared_ptr<engine::Image> image = engine::ui::decodeImage(data);
  if (!image) return std::nullopt;
  return std::move(*image);
}

bool Texture2DUtils::TryLoad(const std::string& path, engine::Image& result) {
  try {
    if (!std::filesystem::exists(path)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    auto image = Create(bytes);
    if (!image) return false;
    // The caller's image is touched only after a successful decode; every failure leaves it as it
    // was.
    result = std::move(*image);
    return true;
  } catch (const std::exception& e) {
    CatchedException::Log("Read texture", e);
    return false;
  }
}

std::vector<uint8_t> Texture2DUtils::EncodeToPNG(const engine::Image& texture) {
  std::vector<uint8_t> out;
  if (!validImage(texture)) return out;
  stbi_write_png_to_func(appendBytes, &out, texture.width, texture.height, 4, texture.rgba.data(),
                         texture.width * 4);
  return out;
}

std::vector<uint8_t> Texture2DUtils::EncodeToJPG(const engine::Image& texture, int quality) {
  std::vector<uint8_t> out;
  if (!validImage(texture)) return out;
  // JPEG has no alpha, so the encoder ignores the fourth channel.
  stbi_write_jpg_to_func(appendBytes, &out, texture.width, texture.height, 4, texture.rgba.data(),
                         quality);
  return out;
}

void Texture2DUtils::CacheLikeIconFor(std::string_view alias, const engine::Image& icon) {
  const auto path = ConstSettings::GetStorageIconPath(alias);
  if (!path) return;
  try {
    // Encoded before the file is opened, because trunc would otherwise empty an existing icon even
    // when there is nothing to write.
    const std::vector<uint8_t> png = EncodeToPNG(icon);
    if (png.empty()) throw std::runtime_error("the icon has no pixels");
    std::ofstream out(*path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    if (!out) throw std::runtime_error("cannot write " + *path);
  } catch (const std::exception& e) {
    CatchedException::Log("Save Icon.", e);
  }
}

bool Texture2DUtils::TryLoadSprite(const std::string& path, Sprite& result) {
  std::error_code ec;
  // A missing file ends here, before the error log and the removal below. With the error_code
  // overload a file system error does not throw.
  if (!std::filesystem::exists(path, ec)) return false;
  engine::Image image;
  if (!TryLoad(path, image)) {
    engine::Log::error("Can't read content at " + path);
    try {
      // Once the file is gone, the next call stops at the existence check instead of failing on
      // the same content again.
      std::filesystem::remove(path);
    } catch (const std::exception& e) {
      CatchedException::Log("Delete corrupted cache", e);
    }
    return false;
  }
  result.rectPosition = {0, 0};
  // The size has to be read before the image is moved into the texture. A 128 by 64 image gives a
  // rect of {128, 64} with its pivot in the centre.
  result.rectSize = {float(image.width), float(image.height)};
  result.pivot = {0.5f, 0.5f};
  result.texture = std::make_shared<engine::Image>(std::move(image));
  return true;
}

bool Texture2DUtils::TryLoadIconFor(std::string_view alias, Sprite& result) {
  const auto path = ConstSettings::GetStorageIconPath(alias);
  return path && TryLoadSprite(*path, result);
}

}  // namespace Quarn
