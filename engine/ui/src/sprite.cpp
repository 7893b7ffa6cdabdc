#include "engine/ui/sprite.h"

#include <filesystem>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine::ui {

std::shared_ptr<::engine::Image> loadImageFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    Log::error("Image file '" + path + "' not found");
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    Log::error("Image file '" + path + "' cannot be decoded: " + (why ? why : "unknown reason"));
    return nullptr;
  }
  auto image = std::make_shared<::engine::Image>();
  image->width = w;
  image->height = h;
  image->rgba.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return image;
}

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
  s->texture = std::move(image);
  s->name = std::move(name);
  return s;
}

std::shared_ptr<Sprite> Sprite::load(const std::string& path) {
  auto image = loadImageFile(path);
  if (!image) return nullptr;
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

const Sprite* SpriteSheet::get(int index) const {
  if (index < 0 || size_t(index) >= sprites_.size()) return nullptr;
  return &sprites_[size_t(index)];
}

int SpriteSheet::indexOf(const std::string& name) const {
  for (size_t i = 0; i < sprites_.size(); ++i)
    if (sprites_[i].name == name) return int(i);
  return -1;
}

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
  if (columns <= 0 || rows <= 0) {
    Log::error("Sprite sheet '" + path + "': columns and rows must be positive");
    return nullptr;
  }
  auto image = loadImageFile(path);
  return image ? fromGrid(std::move(image), columns, rows) : nullptr;
}

std::shared_ptr<SpriteSheet>& SpriteSheet::defaultSheet() {
  static std::shared_ptr<SpriteSheet> sheet;
  return sheet;
}

}  // namespace engine::ui
