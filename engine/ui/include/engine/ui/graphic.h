#pragma once
// Graphics: components that draw into the canvas and can be hit by the pointer.

#include <span>

#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

// Texture coordinates of a sub-rectangle: (u0, v0) at the top-left, (u1, v1) at the
// bottom-right, v = 0 at the top row of the image.
struct UvRect {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // The coordinate at a point given as fractions of the rectangle (0,0 bottom-left).
  Vec2 at(Vec2 f) const { return {u0 + (u1 - u0) * f.x, v1 + (v0 - v1) * f.y}; }
};

// Collects a graphic's triangles: positions in the graphic's own space are mapped to the
// list's units, colours take the group alpha, and consecutive triangles with the same
// texture and clip share one command.
class GeometrySink {
 public:
  explicit GeometrySink(DrawList& list, const glm::mat3& toOutput = glm::mat3(1.0f),
                        ClipRect clip = {}, float alpha = 1.0f)
      : list_(list), toOutput_(toOutput), clip_(clip), alpha_(alpha) {}

  void addQuad(const std::shared_ptr<const ::engine::Image>& texture, Vec2 min, Vec2 max,
               const UvRect& uv, Color color);
  // Triangles over the given points (each index triple one triangle).
  void addTriangles(const std::shared_ptr<const ::engine::Image>& texture,
                    std::span<const Vec2> positions, std::span<const Vec2> uvs, Color color,
                    std::span<const uint32_t> indices);

  DrawList& list() { return list_; }

 private:
  DrawCommand& commandFor(const std::shared_ptr<const ::engine::Image>& texture);
  DrawList& list_;
  glm::mat3 toOutput_;
  ClipRect clip_;
  float alpha_;
};

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  // Multiplies `color`; selectables set it for their colour states.
  Color tint = Color::white();

  RectTransform* rectTransform() const;
  Color finalColor() const {
    return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
  }
  // Appends this graphic's triangles, in its own space.
  virtual void populate(GeometrySink& sink) = 0;
  // Whether a point in the graphic's own space counts as a hit (inside the rectangle).
  virtual bool hitTest(Vec2 local) const;

  void onCreate() override;
  const char* typeName() const override { return "Graphic"; }
};

}  // namespace engine::ui
