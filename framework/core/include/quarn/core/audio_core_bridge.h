#pragma once
// A door from the core to the audio groups, which the core is built without: the audio
// module registers the handler when its controller starts. Without it the call does nothing.

#include <functional>

namespace Quarn {

class AudioCoreBridge {
 public:
  // Sets the time-scale rule of every audio group. Never reports a failure.
  static void ChangeHandleTimeScaleForAudio(bool handle);
  // Installed by the audio module; empty removes it.
  static void SetHandler(std::function<void(bool)> handler);
};

}  // namespace Quarn
