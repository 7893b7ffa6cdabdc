#include "quarn/core/audio_core_bridge.h"

#include <optional>
#include <utility>

namespace Quarn {
namespace {

struct BridgeState {
  std::function<void(bool)> handler;
  std::optional<bool> pending;  // asked for while no handler was there
};

BridgeState& state() {
  static BridgeState s;
  return s;
}

void Deliver(bool handle) {
  try {
    state().handler(handle);
  } catch (...) {
    // The bridge is best effort: the menu that calls it goes on either way.
  }
}

}  // namespace

void AudioCoreBridge::ChangeHandleTimeScaleForAudio(bool handle) {
  if (!state().handler) {
    state().pending = handle;
    return;
  }
  Deliver(handle);
}

void AudioCoreBridge::SetHandler(std::function<void(bool)> h) {
  BridgeState& s = state();
  s.handler = std::move(h);
  if (!s.handler || !s.pending) return;
  const bool handle = *s.pending;
  s.pending.reset();
  Deliver(handle);
}

void AudioCoreBridge::Reset() {
  state() = BridgeState{};
}

}  // namespace Quarn
