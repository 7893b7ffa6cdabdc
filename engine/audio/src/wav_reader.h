#pragma once
// RIFF WAV: PCM 8, 16, 24 or 32 bits and 32-bit float, one or two channels, read into
// 16-bit samples.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::audio_detail {

struct DecodedSound {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
};

bool looksLikeWav(std::span<const uint8_t> bytes);
// False with `error` set when the data is not a WAV file this reader understands.
bool readWav(std::span<const uint8_t> bytes, DecodedSound& out, std::string& error);

}  // namespace engine::audio_detail
