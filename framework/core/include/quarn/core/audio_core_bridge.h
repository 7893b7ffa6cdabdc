#pragma once
// A door from the core to the audio groups, which the core is built without: the audio
// module registers the handler when its controller starts. A call made before that (or
// while no audio module is there) is kept, and the last one kept is applied as soon as a
// handler is registered. Main thread only.

#include <functional>

namespace Quarn {

class AudioCoreBridge {
 public:
  // Sets the time-scale rule of every audio group. Never reports a failure.
  static void ChangeHandleTimeScaleForAudio(bool handle);
  // Installed by the audio module (which gets the kept request at once); empty removes it.
  static void SetHandler(std::function<void(bool)> handler);
  // Forgets the handler and any kept request (tests, a new engine).
  static void Reset();
};

}  // namespace Quarn
