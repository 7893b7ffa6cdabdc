/*
 * Wraps a back end's drawFrame in per-frame bookkeeping: the statistics are reset before it and
 * added to running totals after it, then the queued debug lines and UI lists are emptied.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/debug_lines.h"
#include "engine/ui/draw_list.h"
#include "internal.h"

namespace engine {

namespace detail {
std::vector<ui::DrawList>* uiDrawLists() {
  return &ui::DrawQueue::lists();
}
}  // namespace detail

void Renderer::render() {
  stats_ = {};
  drawFrame(stats_);
  ++totals_.frames;
  totals_.drawCalls += uint64_t(stats_.drawCalls);
  totals_.triangles += uint64_t(stats_.triangles);
  totals_.uploads += uint64_t(stats_.uploads);
  // Both are per-frame: whatever was queued has been drawn (or, headless, dropped).
  DebugLines::clear();
  if (auto* lists = detail::uiDrawLists()) lists->clear();
}

// ---- null renderer ----------------------------------------------------------------------

void NullRenderer::drawFrame(RenderStats&) {}

std::string Renderer::saveScreenshot(const std::string& path) {
  Image pixels;
  // Nothing is written unless readPixels succeeds; errors come back as text, and an empty string
  // means the file was written.
  if (!readPixels(pixels)) return path + ": no screenshot in a headless run (nothing is drawn)";
  return detail::writePng(path, pixels.width, pixels.height, pixels.rgba);
}

}  // namespace engine
