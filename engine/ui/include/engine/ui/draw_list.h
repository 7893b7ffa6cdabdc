#pragma once
// What the canvas hands to the renderer each frame: triangles in canvas units with a texture
// and a clip rectangle per command. The renderer owns no UI logic; it draws these lists in
// order (screen-space lists last, over the 3D scene).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/types.h"

namespace engine::ui {

struct UiVertex {
  Vec2 position;  // screen space: pixels from the bottom-left; world space: canvas units
  Vec2 uv;        // 0..1, v = 0 at the top row of the image
  Color color;    // multiplies the texture (premultiplied alpha is not used)
};

struct ClipRect {
  float x = 0, y = 0, width = -1, height = -1;  // pixels from the bottom-left; width < 0: none
  bool active() const { return width >= 0 && height >= 0; }
};

struct DrawCommand {
  std::shared_ptr<const ::engine::Image> texture;  // null: plain white
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  ClipRect clip;
};

struct DrawList {
  bool worldSpace = false;  // false: screen pixels; true: `model` maps canvas units to world
  Mat4 model{1.0f};
  int sortingOrder = 0;  // lower draws first
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<DrawCommand> commands;

  void clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
};

// Every canvas adds its list here during rendering; the renderer draws and clears them.
class DrawQueue {
 public:
  static std::vector<DrawList>& lists();
};

}  // namespace engine::ui
