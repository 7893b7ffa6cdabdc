#pragma once
// RIFF WAV: PCM 8, 16, 24 or 32 bits and 32-bit float, one or two channels, read into
// 16-bit samples.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace engine::audio_detail {

struct DecodedSound {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

// The error of a sound longer than `limits` allow.
std::string tooLongError(const ClipLimits& limits);

bool looksLikeWav(std::span<const uint8_t> bytes);
// False with `error` set when the data is not a WAV file this reader understands or asks for
// more than `limits` allow.
bool readWav(std::span<const uint8_t> bytes, const ClipLimits& limits, DecodedSound& out,
             std::string& error);

}  // namespace engine::audio_detail
