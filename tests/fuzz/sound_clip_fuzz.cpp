// Sound files: any bytes decode to a clip inside the limits, or are refused with a reason.

#include "engine/audio/audio_clip.h"
#include "fuzz_target.h"

// Decodes the input from memory and checks a returned clip's channels, rate, length and sample
// count against one another and the decoder's own limits, so a changed limit needs no edit here.
PETSHOP_FUZZ_TARGET(sound_clip) {
  std::string error;
  const engine::ClipPtr clip = engine::decodeClip("fuzz", {data, size}, &error);
  if (!clip) {
    if (error.empty()) fuzz::fail("a sound was refused without a reason");
    return 0;
  }
  const engine::ClipLimits& limits = engine::clipLimits();
  if (clip->channels() < 1 || clip->channels() > 2) fuzz::fail("a clip of 1 or 2 channels only");
  if (clip->sampleRate() < limits.minSampleRate || clip->sampleRate() > limits.maxSampleRate)
    fuzz::fail("a sample rate outside the limits");
  if (clip->frames() <= 0 || clip->length() > limits.maxSeconds)
    fuzz::fail("a clip longer than the limit, or empty");
  // Samples are counted per channel: 100 stereo frames must hold exactly 200.
  if (clip->samples().size() != size_t(clip->frames()) * size_t(clip->channels()))
    fuzz::fail("samples do not fill whole frames");
  return 0;
}
