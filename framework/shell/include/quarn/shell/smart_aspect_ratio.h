#pragma once
// Widens or narrows an orthographic camera on its creation so that a scene designed for one
// aspect ratio fits the screen's, then removes itself. The table is walked in order and the
// first entry the screen reaches wins, so it runs from the widest ratio to the narrowest.

#include <cstdint>
#include <vector>

#include "engine/core/component.h"

namespace Quarn {

class SmartAspectRatio : public engine::Component {
 public:
  // An aspect ratio x:y (x >= y) and how far to keep the designed width on it: 0 keeps the
  // camera's size, 2 the designed visible width, 1 half way.
  struct Aspect {
    int32_t x = 0;
    int32_t y = 0;
    float type = 0;
    Aspect() = default;
    Aspect(int32_t x_, int32_t y_, float fraction) : x(x_), y(y_), type(fraction) {}
  };

  int32_t defaultAspectX = 16;  // the aspect ratio the scene was designed for
  int32_t defaultAspectY = 9;
  std::vector<Aspect> aspects = DefaultAspects();

  static std::vector<Aspect> DefaultAspects();
  // size x defaultAspect / ((defaultAspect - aspect) x (1 - fraction / 2) + aspect).
  static float SizeForAspect(float size, float aspect, float fraction, float defaultAspect);
  // The ratio of an entry cut (not rounded) to two decimals: x * 100 / y in integers.
  static float CutRatio(const Aspect& aspect);

  enum class Outcome { Designed, Adjusted, Unchanged };
  // Adjusts the camera on this object for the present screen. A screen of the designed
  // aspect is left alone (Designed); so is one narrower than every entry (Unchanged).
  Outcome Adjust();

  void onCreate() override;
  const char* typeName() const override { return "SmartAspectRatio"; }
};

}  // namespace Quarn
