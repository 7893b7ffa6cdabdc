/*
 * Decodes a WAV file held in memory into interleaved 16-bit samples. readWav() walks the chunks to
 * locate the format and the sample data, checks the format against what it supports and the
 * caller's limits, then converts each value through sampleAt(). The output is written only after
 * every check has passed, so a refused file leaves it untouched.
 */
#include "wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::audio_detail {
namespace {

// Assembling from bytes works at unaligned addresses and on machines of either byte order.
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

int16_t sampleAt(const uint8_t* p, uint16_t format, int bits) {
  if (format == kFormatFloat) {
    float f;
    std::memcpy(&f, p, 4);
    if (!std::isfinite(f)) f = 0;
    // Both ends scale alike: 1.0 gives 32767 and -1.0 gives -32767.
    return int16_t(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f));
  }
  switch (bits) {
    case 8:
      // 8-bit samples are unsigned around 128, so 0 becomes -32768 and 255 becomes 32512.
      return int16_t((int(p[0]) - 128) << 8);
    case 16:
      return int16_t(le16(p));
    case 24:
      // The two high bytes are kept: 56 34 12 in hex becomes 0x1234.
      return int16_t(p[1] | p[2] << 8);
    default:
      return int16_t(p[2] | p[3] << 8);  // 32
  }
}

}  // namespace

bool looksLikeWav(std::span<const uint8_t> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
         std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
}

bool readWav(std::span<const uint8_t> bytes, const ClipLimits& limits, DecodedSound& out,
             std::string& error) {
  if (!looksLikeWav(bytes)) {
    error = "not a RIFF WAVE file";
    return false;
  }
  const uint8_t* fmt = nullptr;
  const uint8_t* data = nullptr;
  size_t fmtSize = 0, dataSize = 0;
  // Chunks may come in either order, and a repeated one replaces the earlier.
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint8_t* chunk = bytes.data() + at;
    const size_t size = le32(chunk + 4);
    const size_t room = bytes.size() - at - 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      fmt = chunk + 8;
      fmtSize = std::min(size, room);
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      // A writer that could not seek back leaves the size open: take what is there.
      data = chunk + 8;
      dataSize = std::min(size, room);
    }
    // Nothing can follow a chunk that claims more than the file holds.
    if (size > room) break;
    // A chunk of 5 bytes advances by 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);  // chunks are padded to an even size
  }
  if (!fmt || fmtSize < 16) {
    error = "no 'fmt ' chunk";
    return false;
  }
  if (!data) {
    error = "no 'data' chunk";
    return false;
  }
  uint16_t format = le16(fmt);
  const int channels = le16(fmt + 2);
  const uint32_t rate = le32(fmt + 4);
  const int bits = le16(fmt + 14);
  // The extensible form keeps the real format code at offset 24, hence at least 26 bytes.
  if (format == kFormatExtensible && fmtSize >= 26) format = le16(fmt + 24);
  if (format != kFormatPcm && format != kFormatFloat) {
    error = "sample format " + std::to_string(format) + " is not PCM or float";
    return false;
  }
  if (channels < 1 || channels > 2) {
    error = std::to_string(channels) + " channels (1 or 2 are read)";
    return false;
  }
  if (rate < uint32_t(limits.minSampleRate) || rate > uint32_t(limits.maxSampleRate)) {
    error = "sample rate " + std::to_string(rate) + " out of range";
    return false;
  }
  const bool bitsOk =
      format == kFormatFloat ? bits == 32 : (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  if (!bitsOk) {
    error = std::to_string(bits) + " bits per sample";
    return false;
  }
  const size_t frameBytes = size_t(bits / 8) * size_t(channels);
  // The checks above make frameBytes at least 1. An incomplete last frame is dropped: 4003 bytes
  // of 16-bit stereo give 1000 frames.
  const size_t frames = dataSize / frameBytes;
  if (double(frames) > limits.maxSeconds * double(rate)) {
    error = tooLongError(limits);
    return false;
  }
  out.rate = int(rate);
  out.channels = channels;
  out.samples.resize(frames * size_t(channels));
  for (size_t i = 0; i < out.samples.size(); ++i)
    out.samples[i] = sampleAt(data + i * size_t(bits / 8), format, bits);
  return true;
}

}  // namespace engine::audio_detail
