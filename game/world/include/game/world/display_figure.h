#pragma once
// The look of a collection display's figure: a small pet made of several parts, shown in
// grey (the ghost) until the display lights its figure up. The display itself changes only
// the figure's first renderer (the body); this keeps the figure's other parts and the ghost
// in step with it, so the pet appears whole at the first delivery. Only the picture needs
// it: without a display nothing is changed.

#include "engine/core.h"

namespace petshop {

class DisplayFigure : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> figure;  // the display's model; its first renderer leads
  engine::Ref<engine::SceneObject> ghost;   // shown while the figure is dark

  void lateUpdate() override;
  const char* typeName() const override { return "DisplayFigure"; }

 private:
  int shown_ = -1;  // the state applied last: 1 lit, 0 dark, -1 none yet
};

}  // namespace petshop
