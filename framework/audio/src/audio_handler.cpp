#include "quarn/audio/audio_handler.h"

#include <cmath>

#include "engine/core/engine.h"

namespace Quarn {

float AudioHandler::CalculateFullLength() const {
  float length = 0.1f;
  if (audio_clips.empty()) return length;
  const engine::Engine* eng = engine::Engine::current();
  const float frame = eng ? eng->time().deltaTime : 0.0f;
  float p = std::fabs(pitch);
  if (!(p > 0) || !std::isfinite(p)) p = 1;  // a frozen or broken pitch never gives infinity
  float pending = 0;
  for (size_t i = 0; i < audio_clips.size(); ++i) {
    if (intervals && i < intervals->size()) pending += (*intervals)[i];
    if (!audio_clips[i]) continue;
    length += frame + pending + float(audio_clips[i]->length()) / p;
    pending = 0;
  }
  return length + pending;
}

}  // namespace Quarn
