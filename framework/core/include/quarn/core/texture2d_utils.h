#pragma once
// Reading and writing cached icon images as RGBA pixel buffers. The cache holds PNG files
// (`CacheLikeIconFor` writes them), and PNG is the one format read back.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/types.h"

namespace Quarn {

// A whole image shown as a sprite: its texture, the rectangle it covers and its pivot.
struct Sprite {
  std::shared_ptr<engine::Image> texture;
  engine::Vec2 rectPosition{0, 0};
  engine::Vec2 rectSize{0, 0};
  engine::Vec2 pivot{0.5f, 0.5f};
};

class Texture2DUtils {
 public:
  // Decoded to 32-bit RGBA; the format argument of the stored form is not used.
  static bool TryLoad(const std::string& path, engine::Image& result);
  static std::optional<engine::Image> Create(const std::vector<uint8_t>& data);
  static std::vector<uint8_t> EncodeToPNG(const engine::Image& texture);
  static std::vector<uint8_t> EncodeToJPG(const engine::Image& texture, int quality = 75);
  // Writes `icon` as PNG to the icon cache path of `alias`; nothing when there is no path.
  static void CacheLikeIconFor(std::string_view alias, const engine::Image& icon);
  // A sprite over the whole image; a file that exists but does not decode is reported and
  // deleted, so a broken cache entry is fetched again.
  static bool TryLoadSprite(const std::string& path, Sprite& result);
  static bool TryLoadIconFor(std::string_view alias, Sprite& result);
};

}  // namespace Quarn
