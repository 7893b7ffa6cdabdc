#pragma once
// Keeps a HUD panel from hiding the play field's labels: while a world label (a pen's name, the
// desk's sign, a price) lies behind the panel on screen, the panel's plate (the Image on its
// own object) turns see-through, and it comes back once the label has moved on. The panel's
// text and icons stay as they are, so the numbers read on either, unless the panel has a
// CanvasGroup and a `contentAlpha` below 1: then its content fades to that share too, for a
// panel whose figures matter less than the price or name behind it. Only the picture needs
// it: without a display nothing is changed.
//
//   {"type": "Image", "fields": {"color": "#2B2D42CC"}}, {"type": "ClearOfLabels"}

#include "engine/core.h"

namespace petshop {

class ClearOfLabels : public engine::Component {
 public:
  float seeThroughAlpha = 0.3f;  // the plate's share of its alpha over a label, 0..1
  float fadeTime = 0.15f;        // seconds for a full fade, >= 0
  float contentAlpha = 1;        // the CanvasGroup's alpha over a label, 0..1 (1: unchanged)

  // True when a label's point (world) lands inside this panel on the main camera's screen.
  bool Covers(const engine::Vec3& world) const;

  void lateUpdate() override;
  const char* typeName() const override { return "ClearOfLabels"; }

 private:
  float plateAlpha_ = -1;  // the plate's authored alpha, read at the first frame
  float shown_ = 1;        // the share of it shown now
};

}  // namespace petshop
