/*
 * Gathers one frame's drawing on the CPU: meshes become instanced batches, while particles,
 * canvases and debug lines become unlit draws over streamed vertices. After clear(), each
 * addCamera() appends a pass that stores begin and end positions in the shared batch and unlit
 * lists; addScreenLists() then adds the canvases that belong to no camera. Batches and draws refer
 * to the shared instance, vertex and index arrays by offset, so those arrays may only grow until
 * the next clear().
 */
#include "gl_frame.h"

#include <algorithm>

#include "engine/core/debug_lines.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particles.h"

namespace engine::detail {

namespace {

// Two inactive clips match whatever their rectangles hold; an active one never matches an inactive
// one. Active clips must be exactly equal, since a merged draw has a single clip.
bool sameClip(const ui::ClipRect& a, const ui::ClipRect& b) {
  if (!a.active() || !b.active()) return a.active() == b.active();
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

}  // namespace

// Packs the state into one integer so that states compare and sort cheaply. The blend factors get
// four bits each, so their enum values must stay below 16. With blend on, src 1, dst 2 and the
// other flags off, the key is 1 + 2 + 64 = 67. The queue is left out because BatchKey carries it
// separately.
int stateKey(const PipelineState& s) {
  return (s.blend ? 1 : 0) | int(s.src) << 1 | int(s.dst) << 5 | (s.depthWrite ? 1 : 0) << 9 |
         (s.alphaTest ? 1 : 0) << 10 | (s.premultiplyAlpha ? 1 : 0) << 11;
}

void FrameBuilder::clear() {
  passes_.clear();
  batches_.clear();
  unlitDraws_.clear();
  screenBegin_ = 0;
  vertices_.clear();
  indices_.clear();
  instances_.clear();
}

void FrameBuilder::addScreenLists(const std::vector<const ui::DrawList*>& lists, Resources& gpu,
                                  RenderStats& stats) {
  // Marks where the screen draws begin. Passing it on as the sequence start keeps the first canvas
  // draw from being merged into the last camera's draws.
  screenBegin_ = unlitDraws_.size();
  for (const ui::DrawList* l : lists) addList(*l, nullptr, screenBegin_, gpu, stats);
}

void FrameBuilder::addCamera(const Camera& cam, const std::vector<const ui::DrawList*>& worldLists,
                             Resources& gpu, RenderStats& stats) {
  const ViewRect r = cam.pixelRect();
  CameraPass pass{};
  pass.camera = &cam;
  pass.x = int(r.x);
  pass.y = int(r.y);
  pass.width = int(r.width);
  pass.height = int(r.height);
  pass.viewProj = cam.viewProjection();
  // Without a directional light these values stand: a black light, so its direction adds nothing,
  // and a grey ambient.
  pass.lightDir = Vec3(0, -1, 0);
  pass.lightColor = Vec3(0);
  pass.ambient = Vec3(0.4f);
  // An empty view leaves before anything is appended, so there can be fewer passes than cameras.
  if (pass.width <= 0 || pass.height <= 0) return;
  if (const DirectionalLight* l = DirectionalLight::main()) {
    pass.lightDir = l->direction();
    pass.lightColor = Vec3(l->color.r, l->color.g, l->color.b) * l->intensity;
    pass.ambient = Vec3(l->ambient.r, l->ambient.g, l->ambient.b);
  }
  const Vec3 camPos = cam.transform().position();
  const std::array<Plane, 6> planes = cam.frustumPlanes();

  opaque_.clear();
  sorted_.clear();
  for (const MeshRenderer* mr : MeshRenderer::all()) {
    if (!mr->mesh || mr->mesh->indexCount() == 0 || mr->materials.empty() ||
        !mr->mesh->indicesInRange())
      continue;
    const SceneObject& o = mr->object();
    // The layer is a bit position in the mask, so it has to lie in 0..31.
    if (!(cam.cullingMask & (1u << uint32_t(o.layer())))) continue;
    const Mat4& model = o.transform().localToWorld();
    const MeshBounds b = mr->mesh->bounds();
    // Culls by a sphere around the bounds. The longest scaled axis sets its radius, so uneven
    // scale doesn't make it too small. A 1 x 1 x 1 box at scale 2 gets about 0.87 * 2 = 1.73 and
    // is dropped once its centre lies further than that behind one plane.
    const Vec3 centre = Vec3(model * Vec4(b.center(), 1));
    const float scale = std::max(
        {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
    const float radius = glm::length(b.size() * 0.5f) * scale;
    bool inside = true;
    for (const Plane& p : planes)
      if (p.distanceTo(centre) < -radius) inside = false;
    if (!inside) continue;
    // Squared distance is enough for ordering and saves a root. All sub-meshes of a mesh share it.
    const float dist = glm::dot(centre - camPos, centre - camPos);
    const GpuGeometry* geo = nullptr;
    const auto& subs = mr->mesh->subMeshes();
    for (size_t i = 0; i < subs.size(); ++i) {
      const Material* m = mr->materialFor(i);
      if (!m || subs[i].indexCount == 0) continue;
      // Fetched at the first sub-mesh that really draws, then reused for the rest.
      if (!geo) geo = gpu.geometry(mr->mesh);
      const PipelineState state = m->pipeline();
      // Whatever differs here splits a batch. The colour is absent because it travels per
      // instance, so materials differing only in colour can share a draw. A batch keeps just its
      // first item's material, so any other property that varies must join this key.
      const BatchKey key{state.queue,
                         geo,
                         subs[i].firstIndex,
                         subs[i].indexCount,
                         gpu.texture(m->texture),
                         stateKey(state),
                         m->textureScale.x,
                         m->textureScale.y,
                         m->textureOffset.x,
                         m->textureOffset.y,
                         m->cutoff};
      (state.sorted ? sorted_ : opaque_).push_back({key, m, state, dist, &model});
    }
  }

  // Opaque: equal draws next to each other (nearest first among them), each run one batch;
  // then the batches by queue, state and texture, the nearest first.
  std::stable_sort(opaque_.begin(), opaque_.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.distance < b.distance;
  });
  pass.batchBegin = batches_.size();
  addBatches(opaque_, pass.viewProj);
  // Reorders this camera's batches only, and must run before the sorted items are appended, or
  // their back-to-front order would be lost. Instances stay put, as each batch finds its own by
  // offset.
  std::stable_sort(batches_.begin() + std::ptrdiff_t(pass.batchBegin), batches_.end(),
                   [](const Batch& a, const Batch& b) {
                     if (a.key.queue != b.key.queue) return a.key.queue < b.key.queue;
                     if (a.key.state != b.key.state) return a.key.state < b.key.state;
                     if (a.key.texture != b.key.texture) return a.key.texture < b.key.texture;
                     return a.distance < b.distance;
                   });
  // Sorted: back to front; only neighbours in that order share a batch.
  std::stable_sort(sorted_.begin(), sorted_.end(), [](const DrawItem& a, const DrawItem& b) {
    // Equal keys may end up apart here: with A at 9, B at 4 and another A at 1, the result is
    // three batches, because joining both A's would draw one of them on the wrong side of B.
    return a.state.queue != b.state.queue ? a.state.queue < b.state.queue : a.distance > b.distance;
  });
  addBatches(sorted_, pass.viewProj);
  pass.batchEnd = batches_.size();

  // Particles, canvases in the world and debug lines: unlit, streamed.
  pass.unlitBegin = unlitDraws_.size();
  addParticles(cam, pass.unlitBegin, gpu.white(), stats);
  // World labels and canvases blend over each other: farthest first within one order.
  sortedWorld_.assign(worldLists.begin(), worldLists.end());
  std::stable_sort(sortedWorld_.begin(), sortedWorld_.end(),
                   [camPos](const ui::DrawList* a, const ui::DrawList* b) {
                     if (a->sortingOrder != b->sortingOrder)
                       return a->sortingOrder < b->sortingOrder;
                     const Vec3 da = Vec3(a->model[3]) - camPos, db = Vec3(b->model[3]) - camPos;
                     return glm::dot(da, da) > glm::dot(db, db);
                   });
  for (const ui::DrawList* l : sortedWorld_) addList(*l, &l->model, pass.unlitBegin, gpu, stats);
  addDebugLines(pass.unlitBegin, gpu.white(), stats);
  pass.unlitEnd = unlitDraws_.size();
  passes_.push_back(pass);
}

// Turns runs of equal draws into batches, their instances in the run's order.
void FrameBuilder::addBatches(const std::vector<DrawItem>& items, const Mat4& viewProj) {
  // The inner loop advances i past the whole run, so the outer one has no increment.
  for (size_t i = 0; i < items.size();) {
    const DrawItem& first = items[i];
    Batch b{first.key, first.material, first.state, first.distance, uint32_t(instances_.size()), 0};
    for (; i < items.size() && items[i].key == first.key; ++i) {
      const Mat4& model = *items[i].model;
      // The view-projection is baked in, so instances serve one camera. The inverse transpose
      // keeps normals perpendicular to surfaces under uneven scale.
      instances_.push_back({viewProj * model, glm::transpose(glm::inverse(glm::mat3(model))),
                            items[i].material->color});
      // In back-to-front runs the first item is the farthest, so the minimum has to be tracked.
      b.distance = std::min(b.distance, items[i].distance);
      ++b.instances;
    }
    batches_.push_back(b);
  }
}

// Adds a draw of the streamed geometry, joining it to the previous one (from `sequence` on)
// when it continues it with the same texture and clip.
void FrameBuilder::addUnlit(size_t sequence, const UnlitDraw& d) {
  if (unlitDraws_.size() > sequence) {
    UnlitDraw& last = unlitDraws_.back();
    // Merging needs adjoining index ranges: a draw of 6 indices from 0 followed by 6 from 6
    // becomes 12 from 0.
    if (last.lines == d.lines && last.texture == d.texture && sameClip(last.clip, d.clip) &&
        last.firstIndex + last.indexCount == d.firstIndex) {
      last.indexCount += d.indexCount;
      return;
    }
  }
  unlitDraws_.push_back(d);
}

// Builds quads facing the camera from its right and up axes, so they are rebuilt for each camera
// and stats.particles counts a particle once per camera that includes its layer. All bursts end up
// in one draw, without depth sorting.
void FrameBuilder::addParticles(const Camera& cam, size_t sequence, unsigned white,
                                RenderStats& stats) {
  const Vec3 right = cam.transform().right(), up = cam.transform().up();
  const uint32_t firstIndex = uint32_t(indices_.size());
  for (const ParticleBurst* pb : ParticleBurst::all()) {
    if (!(cam.cullingMask & (1u << uint32_t(pb->object().layer())))) continue;
    const float h = pb->size * 0.5f;
    for (const Particle& p : pb->particles()) {
      const Color c = pb->colorAt(p);
      const uint32_t base = uint32_t(vertices_.size());
      vertices_.push_back({p.position + (-right - up) * h, {0, 1}, c});
      vertices_.push_back({p.position + (right - up) * h, {1, 1}, c});
      vertices_.push_back({p.position + (right + up) * h, {1, 0}, c});
      vertices_.push_back({p.position + (-right + up) * h, {0, 0}, c});
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      ++stats.particles;
    }
  }
  const uint32_t count = uint32_t(indices_.size()) - firstIndex;
  if (count) addUnlit(sequence, {false, white, firstIndex, count, {}});
}

// A canvas list: screen pixels (`model` null, clipped) or canvas units placed in the world by
// `model` (moved there here, so that every list of the camera shares one transform).
void FrameBuilder::addList(const ui::DrawList& l, const Mat4* model, size_t sequence,
                           Resources& gpu, RenderStats& stats) {
  if (l.indices.empty() || l.commands.empty()) return;
  const uint32_t base = uint32_t(vertices_.size()), firstIndex = uint32_t(indices_.size());
  for (const ui::UiVertex& v : l.vertices) {
    const Vec3 p = model ? Vec3(*model * Vec4(v.position, 0, 1)) : Vec3(v.position, 0);
    vertices_.push_back({p, v.uv, v.color});
  }
  // List indices count from the list's own first vertex: with base 100, index 2 becomes 102.
  for (uint32_t i : l.indices) indices_.push_back(base + i);
  for (const ui::DrawCommand& c : l.commands) {
    // Skips commands reaching past the list's indices; adding in size_t keeps a 32-bit sum from
    // wrapping on 64-bit builds.
    if (c.indexCount == 0 || size_t(c.firstIndex) + c.indexCount > l.indices.size()) continue;
    // World lists lose their clip, which is in screen pixels.
    addUnlit(sequence, {false, gpu.texture(c.texture), firstIndex + c.firstIndex, c.indexCount,
                        model ? ui::ClipRect{} : c.clip});
  }
  ++stats.uiLists;
}

void FrameBuilder::addDebugLines(size_t sequence, unsigned white, RenderStats& stats) {
  if (!DebugLines::enabled() || DebugLines::lines().empty()) return;
  const uint32_t firstIndex = uint32_t(indices_.size());
  for (const DebugLine& l : DebugLines::lines()) {
    indices_.push_back(uint32_t(vertices_.size()));
    vertices_.push_back({l.from, {0, 0}, l.color});
    indices_.push_back(uint32_t(vertices_.size()));
    vertices_.push_back({l.to, {0, 0}, l.color});
  }
  addUnlit(sequence, {true, white, firstIndex, uint32_t(indices_.size()) - firstIndex, {}});
  // Assigned rather than added, so several cameras showing the same lines don't multiply the
  // count.
  stats.debugLines = int(DebugLines::lines().size());
}

}  // namespace engine::detail
