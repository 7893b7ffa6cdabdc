#pragma once
// Renderers are engine systems that draw the scene in the render phase: every camera in depth
// order (meshes, particles, world-space canvases, debug lines), then the screen-space canvases
// in sorting order over the whole surface. Each frame they consume the canvas draw queue and
// the debug lines.
//
// The surface is engine::Screen: the window keeps its size equal to the drawable pixels, and
// cameras convert screen points with it.
//
// The null renderer serves headless runs: no window and no GPU; components behave the same,
// nothing is drawn.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/image.h"

namespace engine {

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int triangles = 0;
  int uiLists = 0;
  int debugLines = 0;
  int particles = 0;
  int uploads = 0;  // meshes and textures sent to the GPU this frame
};

// Sums over every frame drawn so far, for per-frame averages in run reports.
struct RenderTotals {
  uint64_t frames = 0;
  uint64_t drawCalls = 0;
  uint64_t triangles = 0;
  uint64_t uploads = 0;
  // `sum` spread over the frames (0 before the first).
  double perFrame(uint64_t sum) const { return frames ? double(sum) / double(frames) : 0.0; }
};

class Renderer : public System {
 public:
  // After the canvases, which fill the draw queue in their own render step.
  static constexpr int kOrder = 1000;
  int order() const override { return kOrder; }
  void render() override;

  const RenderStats& stats() const { return stats_; }  // the last frame's
  const RenderTotals& totals() const { return totals_; }
  // The pixels drawn this frame (rows top first, opaque); false when nothing is drawn.
  virtual bool readPixels(Image& out) = 0;
  // Writes readPixels as a PNG. Empty on success, else the reason (naming the file).
  std::string saveScreenshot(const std::string& path);

 protected:
  virtual void drawFrame(RenderStats& stats) = 0;

 private:
  RenderStats stats_;
  RenderTotals totals_;
};

class NullRenderer final : public Renderer {
 public:
  bool readPixels(Image&) override { return false; }

 protected:
  void drawFrame(RenderStats& stats) override;
};

}  // namespace engine
