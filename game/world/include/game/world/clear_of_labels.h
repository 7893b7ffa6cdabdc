#pragma once
// Keeps a HUD panel from hiding the play field's labels: while a world label (a pen's name, the
// desk's sign, a price) lies behind the panel on screen, the panel turns see-through, and it
// comes back once the label has moved on. It fades its own CanvasGroup. Only the picture
// needs it: without a display nothing is changed.
//
//   {"type": "CanvasGroup"}, {"type": "ClearOfLabels", "fields": {"seeThroughAlpha": 0.5}}

#include "engine/core.h"

namespace petshop {

class ClearOfLabels : public engine::Component {
 public:
  float seeThroughAlpha = 0.55f;  // the panel's alpha over a label, 0..1
  float fadeTime = 0.15f;         // seconds for a full fade, >= 0

  // True when a label's point (world) lands inside this panel on the main camera's screen.
  bool Covers(const engine::Vec3& world) const;

  void lateUpdate() override;
  const char* typeName() const override { return "ClearOfLabels"; }
};

}  // namespace petshop
