#pragma once
// What the OpenGL renderer draws in a frame, gathered before anything is drawn: per camera the
// mesh batches (equal draws joined, each a single instanced draw) and the streamed unlit draws
// (particles, world canvases, debug lines), then the screen canvases. The vertices, indices
// and instances of the whole frame sit in three arrays, written to the GPU once each.
//
// Meshes and images reach the GPU through `Resources` while gathering, so every upload comes
// before the first draw of the frame.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/image.h"
#include "engine/core/types.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/ui/draw_list.h"

namespace engine {
class Camera;
}

namespace engine::detail {

struct GpuGeometry;  // a mesh's buffers on the GPU, equal meshes sharing one

// Position, uv, colour: the layout of canvases, particles and lines.
struct UnlitVertex {
  Vec3 pos;
  Vec2 uv;
  Color color;
};

// What a lit draw reads per instance: model, view and projection in one matrix, the normal
// matrix of the model and the material's colour.
struct Instance {
  Mat4 mvp;
  glm::mat3 normal;
  Color tint;
};

// The pipeline state as one number, for sorting draws that share it next to each other.
int stateKey(const PipelineState& s);

// Everything a lit draw sets but the instances: draws with equal keys can be drawn as one.
struct BatchKey {
  int queue;
  const GpuGeometry* geometry;
  uint32_t firstIndex, indexCount;
  unsigned texture;
  int state;
  float scaleX, scaleY, offsetX, offsetY, cutoff;
  bool operator==(const BatchKey&) const = default;
  auto operator<=>(const BatchKey&) const = default;
};

// Draws of one key: a single instanced draw.
struct Batch {
  BatchKey key;
  const Material* material;  // the first's: uv transform and cutoff
  PipelineState state;
  float distance;  // squared, of the nearest instance
  uint32_t firstInstance, instances;
};

// A draw of the streamed unlit geometry.
struct UnlitDraw {
  bool lines;  // else triangles
  unsigned texture;
  uint32_t firstIndex, indexCount;
  ui::ClipRect clip;  // inactive: the whole viewport
};

// What one camera draws.
struct CameraPass {
  const Camera* camera;
  int x, y, width, height;  // pixels
  Mat4 viewProj;
  Vec3 lightDir, lightColor, ambient;
  size_t batchBegin, batchEnd;  // in batches()
  size_t unlitBegin, unlitEnd;  // in unlitDraws()
};

class FrameBuilder {
 public:
  // Where meshes and images go on the GPU (uploaded when asked, if they changed).
  class Resources {
   public:
    virtual GpuGeometry* geometry(const std::shared_ptr<Mesh>& mesh) = 0;
    virtual unsigned texture(const std::shared_ptr<const Image>& image) = 0;  // null: white
    virtual unsigned white() const = 0;

   protected:
    ~Resources() = default;
  };

  // Empties the frame, keeping the capacity.
  void clear();
  // The meshes the camera sees, its particles, `worldLists` and the debug lines. A camera
  // without pixels adds nothing.
  void addCamera(const Camera& cam, const std::vector<const ui::DrawList*>& worldLists,
                 Resources& gpu, RenderStats& stats);
  // Screen canvases, in the order given, clipped by their commands' rectangles.
  void addScreenLists(const std::vector<const ui::DrawList*>& lists, Resources& gpu,
                      RenderStats& stats);

  const std::vector<CameraPass>& passes() const { return passes_; }
  const std::vector<Batch>& batches() const { return batches_; }
  const std::vector<UnlitDraw>& unlitDraws() const { return unlitDraws_; }
  size_t screenBegin() const { return screenBegin_; }  // the screen lists' draws, to the end
  const std::vector<UnlitVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<Instance>& instances() const { return instances_; }

 private:
  struct DrawItem {
    BatchKey key;
    const Material* material;
    PipelineState state;
    float distance;  // squared, camera to the object's bounds centre
    const Mat4* model;
  };

  void addBatches(const std::vector<DrawItem>& items, const Mat4& viewProj);
  void addUnlit(size_t sequence, const UnlitDraw& d);
  void addParticles(const Camera& cam, size_t sequence, unsigned white, RenderStats& stats);
  void addList(const ui::DrawList& l, const Mat4* model, size_t sequence, Resources& gpu,
               RenderStats& stats);
  void addDebugLines(size_t sequence, unsigned white, RenderStats& stats);

  std::vector<CameraPass> passes_;
  std::vector<Batch> batches_;
  std::vector<UnlitDraw> unlitDraws_;
  size_t screenBegin_ = 0;
  std::vector<UnlitVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<Instance> instances_;
  std::vector<DrawItem> opaque_, sorted_;
  std::vector<const ui::DrawList*> sortedWorld_;
};

}  // namespace engine::detail
