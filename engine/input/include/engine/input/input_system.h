#pragma once
// Starts the input frames when no window does (headless runs, tests, the built-in player).
// With a window, the window's own system calls Input::beginFrame() before feeding its
// events; without one, this system does it at the end of every frame, so that whatever was
// fed between two frames (by a test or a driver) is seen by exactly the next frame, and the
// pressed/released flags last one frame.
//
//   InputSystem input;              // autoBeginFrame on
//   engine.addSystem(&input);

#include "engine/core/engine.h"

namespace engine {

class InputSystem : public System {
 public:
  explicit InputSystem(bool autoBeginFrame = true) : autoBeginFrame_(autoBeginFrame) {}

  // Last of the end-of-frame work, so it is the first thing before the next frame's events.
  int order() const override { return 10000; }
  void endOfFrame() override;

  // Off when a window feeds the input and starts the frames itself.
  void setAutoBeginFrame(bool on) { autoBeginFrame_ = on; }
  bool autoBeginFrame() const { return autoBeginFrame_; }

 private:
  bool autoBeginFrame_;
};

}  // namespace engine
