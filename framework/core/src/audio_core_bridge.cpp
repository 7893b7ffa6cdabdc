#include "quarn/core/audio_core_bridge.h"

#include <utility>

namespace Quarn {
namespace {

std::function<void(bool)>& handler() {
  static std::function<void(bool)> h;
  return h;
}

}  // namespace

void AudioCoreBridge::ChangeHandleTimeScaleForAudio(bool handle) {
  try {
    if (handler()) handler()(handle);
  } catch (...) {
    // The bridge is best effort: the menu that calls it goes on either way.
  }
}

void AudioCoreBridge::SetHandler(std::function<void(bool)> h) {
  handler() = std::move(h);
}

}  // namespace Quarn
