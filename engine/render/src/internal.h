#pragma once
// Pieces shared by the renderers inside this module.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/image.h"
#include "engine/render/renderer.h"
#include "engine/ui/draw_list.h"

namespace engine::detail {

// The canvas draw queue.
std::vector<ui::DrawList>* uiDrawLists();

// The OpenGL renderer for the window whose context is current.
std::unique_ptr<Renderer> makeGlRenderer();

// Writes RGBA rows (top row first) as a PNG; empty on success, else the reason.
std::string writePng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& rgba);

}  // namespace engine::detail
