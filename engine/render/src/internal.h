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

// The offscreen surface an emulated screen is drawn into (Window::open sets its size; the
// OpenGL renderer makes and binds it; Window::present shows it). Size 0: none.
struct Surface {
  int width = 0, height = 0;
  unsigned framebuffer = 0, color = 0, depth = 0;
};
Surface& surface();
// Binds the surface for drawing (made or resized first), or the window's own buffer.
void bindSurface();
void releaseSurface();

// Writes RGBA rows (top row first) as a PNG; empty on success, else the reason.
std::string writePng(const std::string& path, int width, int height,
                     const std::vector<uint8_t>& rgba);

}  // namespace engine::detail
