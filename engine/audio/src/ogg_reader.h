#pragma once
// Ogg Vorbis, one or two channels, read into 16-bit samples by the reference decoder.

#include <cstdint>
#include <span>
#include <string>

#include "engine/audio/audio_clip.h"
#include "wav_reader.h"

namespace engine::audio_detail {

bool looksLikeOgg(std::span<const uint8_t> bytes);
// False with `error` set when the data is broken, is not Vorbis, or asks for more than
// `limits` allow; the length is checked against the stream's header before decoding and
// again while decoding, since the header may lie.
bool readOgg(std::span<const uint8_t> bytes, const ClipLimits& limits, DecodedSound& out,
             std::string& error);

}  // namespace engine::audio_detail
