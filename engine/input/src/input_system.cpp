/*
 * Clears the one-frame input at the end of each engine frame, unless that is switched off.
 */
#include "engine/input/input_system.h"

#include "engine/input/input.h"

namespace engine {

void InputSystem::endOfFrame() {
  if (autoBeginFrame_) Input::beginFrame();
}

}  // namespace engine
