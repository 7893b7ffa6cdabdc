#pragma once
// Key presses and taps at given moments of a run (--press, --tap), as a player would make
// them: for end-to-end tests and for screenshots of screens that open on input.

#include <string>
#include <vector>

#include "app/cli.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"

namespace petshop {

class ScriptedInput : public engine::System {
 public:
  explicit ScriptedInput(std::vector<ScriptedAction> actions);

  // After the window (which starts the input frame), before the frame's components.
  int order() const override { return 100; }
  void pollEvents() override;

 private:
  struct Pending {
    ScriptedAction action;
    bool down = false;  // pressed: released on the next frame, or once a hold has ended
    bool done = false;
    engine::Vec2 at{0, 0};
    engine::Key key = engine::Key::Unknown;
  };
  std::vector<Pending> pending_;
};

}  // namespace petshop
