#pragma once
// Sprites: a rectangle of a texture with a pivot and a border for nine-slice drawing; sprite
// sheets: numbered sprites of one texture (inline text icons use them by index).

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine::ui {

// Decodes a PNG file into RGBA (see image_decoder.h). A missing or unreadable file logs an
// error naming it and gives null; one that does not decode logs an error naming the file and
// the reason and gives the placeholder image.
std::shared_ptr<::engine::Image> loadImageFile(const std::string& path);

struct Sprite {
  std::shared_ptr<const ::engine::Image> texture;
  // Pixels of the texture, x from the left and y from the top row.
  float x = 0, y = 0, width = 0, height = 0;
  Vec2 pivot{0.5f, 0.5f};
  Vec4 border{0, 0, 0, 0};  // left, bottom, right, top, in pixels
  std::string name;
  std::string source;  // how files name it ("builtin:coin", "Sprites/Coin"); empty: made in code

  UvRect uv() const;
  Vec2 size() const { return {width, height}; }

  // The whole image as one sprite.
  static std::shared_ptr<Sprite> fromImage(std::shared_ptr<const ::engine::Image> image,
                                           std::string name = {});
  // The whole file as one sprite; null (and a logged error) when it cannot be read.
  static std::shared_ptr<Sprite> load(const std::string& path);
};

class SpriteSheet {
 public:
  SpriteSheet() = default;
  explicit SpriteSheet(std::shared_ptr<const ::engine::Image> texture)
      : texture_(std::move(texture)) {}

  const std::shared_ptr<const ::engine::Image>& texture() const { return texture_; }
  // Adds a sprite cut from the texture (pixels from the top-left); returns its index.
  int add(float x, float y, float width, float height, std::string name = {});
  // Null when the index is out of range.
  const Sprite* get(int index) const;
  // A shared copy of one sprite, for an Image (null when out of range).
  std::shared_ptr<const Sprite> share(int index) const;
  int indexOf(const std::string& name) const;  // -1 when absent
  size_t size() const { return sprites_.size(); }
  // How files name the sheet ("builtin", "Sprites/Coins#4x1"); empty: made in code.
  const std::string& source() const { return source_; }
  void setSource(std::string s) { source_ = std::move(s); }

  // Cuts the texture into a grid, left to right, then top to bottom.
  static std::shared_ptr<SpriteSheet> fromGrid(std::shared_ptr<const ::engine::Image> texture,
                                               int columns, int rows);
  static std::shared_ptr<SpriteSheet> loadGrid(const std::string& path, int columns, int rows);

  // The sheet texts use when they have none of their own (the coin icon lives there). It
  // starts as the built-in icons; a game may replace it with its own sheet.
  static std::shared_ptr<SpriteSheet>& defaultSheet();
  // Icons drawn in code, so texts and controls have a look without any art: index 0 is a
  // coin, 1 a filled circle, 2 a ring (each 64 x 64 pixels).
  static std::shared_ptr<SpriteSheet> builtinIcons();

 private:
  std::shared_ptr<const ::engine::Image> texture_;
  std::vector<Sprite> sprites_;
  std::string source_;
};

}  // namespace engine::ui
