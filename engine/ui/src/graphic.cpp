/*
 * Collects the triangles of UI graphics into one draw list, moving positions to output space and
 * fading colours by the sink's alpha on the way. Quads go through the same path as free triangles,
 * which extends the last draw command when it can and otherwise opens a new one.
 */
#include "engine/ui/graphic.h"

namespace engine::ui {

namespace {
bool sameClip(const ClipRect& a, const ClipRect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

// Only the last command may be extended, because merging with an earlier one would change the
// drawing order. Its indices must also end where the list ends, so that its range stays
// contiguous. The reference holds until another command is added.
DrawCommand& GeometrySink::commandFor(const std::shared_ptr<const ::engine::Image>& texture) {
  auto& cmds = list_.commands;
  if (!cmds.empty()) {
    DrawCommand& last = cmds.back();
    if (last.texture == texture && sameClip(last.clip, clip_) &&
        last.firstIndex + last.indexCount == list_.indices.size())
      return last;
  }
  DrawCommand cmd;
  cmd.texture = texture;
  cmd.firstIndex = uint32_t(list_.indices.size());
  cmd.clip = clip_;
  cmds.push_back(std::move(cmd));
  return cmds.back();
}

void GeometrySink::addQuad(const std::shared_ptr<const ::engine::Image>& texture, Vec2 min,
                           Vec2 max, const UvRect& uv, Color color) {
  const Vec2 pos[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  const Vec2 uvs[4] = {uv.at({0, 0}), uv.at({1, 0}), uv.at({1, 1}), uv.at({0, 1})};
  const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
  addTriangles(texture, pos, uvs, color, idx);
}

void GeometrySink::addTriangles(const std::shared_ptr<const ::engine::Image>& texture,
                                std::span<const Vec2> positions, std::span<const Vec2> uvs,
                                Color color, std::span<const uint32_t> indices) {
  if (positions.empty() || indices.empty()) return;
  DrawCommand& cmd = commandFor(texture);
  // Callers number their vertices from 0: with 8 already in the list, index 2 becomes 10.
  const uint32_t base = uint32_t(list_.vertices.size());
  color.a *= alpha_;
  for (size_t i = 0; i < positions.size(); ++i) {
    const Vec2 p = Vec2(toOutput_ * glm::vec3(positions[i], 1));
    // Missing uvs become (0, 0).
    list_.vertices.push_back({p, i < uvs.size() ? uvs[i] : Vec2(0, 0), color});
  }
  for (uint32_t i : indices) list_.indices.push_back(base + i);
  cmd.indexCount += uint32_t(indices.size());
}

// Added on demand too: a graphic on an object that was never active has not run onCreate.
RectTransform* Graphic::rectTransform() const {
  return rectOf(object());
}

bool Graphic::hitTest(Vec2 local) const {
  auto* rt = rectTransform();
  return rt && rt->rect().contains(local);
}

void Graphic::onCreate() {
  rectOf(object());
}

}  // namespace engine::ui
