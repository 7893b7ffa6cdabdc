#pragma once
// An image graphic: a sprite (or plain colour) drawn simple, nine-sliced or filled.
//
// Filled images show a part of the sprite given by fillAmount (0..1): horizontal from the
// left or right, vertical from the bottom or top, or radial over 360 degrees starting at the
// bottom, right, top or left and turning clockwise or counter-clockwise. Radial angles are
// measured on the rectangle normalised to a square, so a quarter fill always covers one
// quadrant.

#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // fillOrigin values per method.
  enum OriginHorizontal { Left = 0, Right = 1 };
  enum OriginVertical { Bottom = 0, Top = 1 };
  enum OriginRadial { RadialBottom = 0, RadialRight = 1, RadialTop = 2, RadialLeft = 3 };

  std::shared_ptr<const Sprite> sprite;  // null: plain colour
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool fillCenter = true;  // sliced: draw the middle part
  bool preserveAspect = false;

  float fillAmount = 1;  // 0..1; values outside are clamped when drawn
  void setFillAmount(float v) { fillAmount = v < 0 ? 0.0f : v > 1 ? 1.0f : v; }

  void populate(GeometrySink& sink) override;
  const char* typeName() const override { return "Image"; }

 private:
  void populateSimple(GeometrySink& sink, const Rect& r);
  void populateSliced(GeometrySink& sink, const Rect& r);
  void populateFilled(GeometrySink& sink, const Rect& r);
};

}  // namespace engine::ui
