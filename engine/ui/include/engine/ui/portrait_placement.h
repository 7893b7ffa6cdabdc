#pragma once
// Moves a UI rectangle to another anchored position while the screen is taller than wide, and
// back when it is wider again: a top bar made for landscape gets a second row on an upright
// phone instead of its panels running into each other.

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine::ui {

class PortraitPlacement : public Component {
 public:
  Vec2 portraitAnchoredPosition{0, 0};  // canvas units, as RectTransform's

  // Places the rectangle for a screen of that size (the authored position when it is not
  // taller than wide).
  void Apply(Vec2 screen);

  void onCreate() override;
  void update() override;
  const char* typeName() const override { return "PortraitPlacement"; }

 private:
  Vec2 landscape_{0, 0};  // the authored position
  int placed_ = -1;       // -1 not yet, 0 landscape, 1 portrait
};

}  // namespace engine::ui
