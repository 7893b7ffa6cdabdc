/*
 * Loads image files and describes sprites, which are pixel rectangles on a shared texture.
 * loadImageFile gives null for a file that is missing or cannot be read, but the placeholder for
 * one that does not decode, so a broken picture still yields a sprite. A SpriteSheet keeps its
 * sprites in the order they were added and hands them out by index. Icons drawn in code serve as
 * the default sheet.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "engine/data/resources.h"
#include "engine/ui/image_decoder.h"

namespace engine::ui {

namespace {}  // namespace

std::shared_ptr<::engine::Image> loadImageFile(const std::string& path) {
  // With an error code passed in, a file system error makes the test false instead of throwing.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::error("Image file '" + path + "' not found");
    return nullptr;
  }
  const std::optional<std::vector<uint8_t>> bytes =
      engine::readFileBytes(path, imageLimits().maxFileBytes);
  if (!bytes) {
    Log::error("Image file '" + path + "' cannot be read");
    return nullptr;
  }
  std::string why;
  if (auto image = decodeImage(*bytes, &why)) return image;
  Log::error("Image file '" + path + "' cannot be decoded (" + why +
             "); a placeholder shows in its place");
  return placeholderImage();
}

// Pixels become fractions of the texture: x = 64 and width = 64 on a 192-pixel-wide texture give
// 1/3 to 2/3. An empty texture returns early, before the division.
UvRect Sprite::uv() const {
  if (!texture || texture->width <= 0 || texture->height <= 0) return {};
  const float W = float(texture->width), H = float(texture->height);
  return {x / W, y / H, (x + width) / W, (y + height) / H};
}

std::shared_ptr<Sprite> Sprite::fromImage(std::shared_ptr<const ::engine::Image> image,
                                          std::string name) {
  if (!image) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->width = float(image->width);
  s->height = float(image->height);
  // The move comes after the size is read, since it empties the pointer.
  s->texture = std::move(image);
  s->name = std::move(name);
  return s;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& path) {
  auto image = loadImageFile(path);
  if (!image) return nullptr;
  // The sprite is named after the file without folder or extension: "icons/coin.png" gives "coin".
  return fromImage(std::move(image), std::filesystem::path(path).stem().string());
}

int SpriteSheet::add(float x, float y, float width, float height, std::string name) {
  Sprite s;
  s.texture = texture_;
  s.x = x, s.y = y, s.width = width, s.height = height;
  s.name = std::move(name);
  sprites_.push_back(std::move(s));
  return int(sprites_.size()) - 1;
}

// The pointer leads into the sheet's own storage, so it must not outlive the sheet; share() makes
// a copy that may.
const Sprite* SpriteSheet::get(int index) const {
  if (index < 0 || size_t(index) >= sprites_.size()) return nullptr;
  return &sprites_[size_t(index)];
}

std::shared_ptr<const Sprite> SpriteSheet::share(int index) const {
  const Sprite* s = get(index);
  return s ? std::make_shared<const Sprite>(*s) : nullptr;
}

// The first match wins when names repeat; -1 means none.
int SpriteSheet::indexOf(const std::string& name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return int(i);
  return -1;
}

// Cells are numbered row by row, index = r * columns + c: with 4 columns, row 1, column 2 is 6.
// Cell sizes may be fractions of a pixel.
std::shared_ptr<SpriteSheet> SpriteSheet::fromGrid(std::shared_ptr<const ::engine::Image> texture,
                                                   int columns, int rows) {
  if (!texture || columns <= 0 || rows <= 0) return nullptr;
  auto sheet = std::make_shared<SpriteSheet>(texture);
  const float w = float(texture->width) / float(columns), h = float(texture->height) / float(rows);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) sheet->add(float(c) * w, float(r) * h, w, h);
  return sheet;
}

std::shared_ptr<SpriteSheet> SpriteSheet::loadGrid(const std::string& path, int columns, int rows) {
  // Tested before the file is read, so wrong counts get their own message.
  if (columns <= 0 || rows <= 0) {
    Log::error("Sprite sheet '" + path + "': columns and rows must be positive");
    return nullptr;
  }
  auto image = loadImageFile(path);
  return image ? fromGrid(std::move(image), columns, rows) : nullptr;
}

// Returned by reference, so assigning to it replaces the sheet used by texts that have none of
// their own.
std::shared_ptr<SpriteSheet>& SpriteSheet::defaultSheet() {
  static std::shared_ptr<SpriteSheet> sheet = builtinIcons();
  return sheet;
}

std::shared_ptr<SpriteSheet> SpriteSheet::builtinIcons() {
  static std::shared_ptr<SpriteSheet> icons = [] {
    constexpr int kCell = 64;
    auto image = std::make_shared<::engine::Image>(kCell * 3, kCell, Color::clear());
    // Coverage of a disc of radius r at a pixel centre, smoothed over one pixel.
    auto disc = [](float d, float r) { return std::clamp(r - d + 0.5f, 0.0f, 1.0f); };
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x) {
        const float dx = float(x) + 0.5f - kCell / 2.0f, dy = float(y) + 0.5f - kCell / 2.0f;
        const float d = std::sqrt(dx * dx + dy * dy);
        // At d = 30 the outer disc covers half the pixel (30 - 30 + 0.5); at d = 27 it is full and
        // the inner one empty, which makes that pixel part of the rim.
        const float outer = disc(d, 30), inner = disc(d, 24);
        // Coin: a golden face inside a darker rim, lit from the top-left.
        const float light = std::clamp(0.9f - (dx + dy) / 90.0f, 0.6f, 1.0f);
        const Color rim{0.80f, 0.52f, 0.05f, outer};
        // The light is 0.9 at the centre; 10 pixels right and 10 down it is 0.9 - 20 / 90, about
        // 0.68.
        const Color face{1.0f * light, 0.82f * light, 0.18f * light, outer};
        image->setPixel(x, y, Color::lerp(rim, face, inner));
        image->setPixel(kCell + x, y, Color{1, 1, 1, outer});
        image->setPixel(2 * kCell + x, y, Color{1, 1, 1, std::clamp(outer - inner, 0.0f, 1.0f)});
      }
    auto sheet = std::make_shared<SpriteSheet>(image);
    sheet->setSource("builtin");
    sheet->add(0, 0, kCell, kCell, "coin");
    sheet->add(kCell, 0, kCell, kCell, "circle");
    sheet->add(2 * kCell, 0, kCell, kCell, "ring");
    return sheet;
  }();
  return icons;
}

}  // namespace engine::ui
