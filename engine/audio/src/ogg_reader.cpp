#include "ogg_reader.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine::audio_detail {
namespace {

// The decoder reads the file through these, from memory; it seeks to find the stream's
// parts and its length.
struct Memory {
  const uint8_t* data;
  size_t size;
  size_t at;
};

size_t readMemory(void* out, size_t size, size_t count, void* source) {
  auto& m = *static_cast<Memory*>(source);
  if (size == 0) return 0;
  const size_t n = std::min(count, (m.size - m.at) / size);
  std::memcpy(out, m.data + m.at, n * size);
  m.at += n * size;
  return n;
}

int seekMemory(void* source, ogg_int64_t offset, int whence) {
  auto& m = *static_cast<Memory*>(source);
  ogg_int64_t base = 0;
  if (whence == SEEK_CUR)
    base = ogg_int64_t(m.at);
  else if (whence == SEEK_END)
    base = ogg_int64_t(m.size);
  else if (whence != SEEK_SET)
    return -1;
  if (offset < -base || offset > ogg_int64_t(m.size) - base) return -1;
  m.at = size_t(base + offset);
  return 0;
}

long tellMemory(void* source) {
  return long(static_cast<Memory*>(source)->at);
}

std::string reason(long code) {
  switch (code) {
    case OV_ENOTVORBIS:
      return "not Vorbis audio";
    case OV_EVERSION:
      return "a Vorbis version this decoder does not read";
    case OV_EBADHEADER:
    case OV_ENOTAUDIO:
      return "a broken Vorbis header";
    case OV_EBADLINK:
      return "a broken part of the stream";
    default:
      return "broken Ogg data";
  }
}

struct Closer {
  OggVorbis_File* file;
  ~Closer() { ov_clear(file); }
};

}  // namespace

bool looksLikeOgg(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

bool readOgg(std::span<const uint8_t> bytes, const ClipLimits& limits, DecodedSound& out,
             std::string& error) {
  Memory memory{bytes.data(), bytes.size(), 0};
  OggVorbis_File file;
  const ov_callbacks io{readMemory, seekMemory, nullptr, tellMemory};
  if (const int r = ov_open_callbacks(&memory, &file, nullptr, 0, io); r < 0) {
    error = "broken Ogg Vorbis data: " + reason(r);
    return false;  // a failed open has already freed what it took
  }
  const Closer closer{&file};

  // A chained file may change its shape from part to part; a clip has one shape.
  const vorbis_info* info = ov_info(&file, 0);
  if (!info) {
    error = "broken Ogg Vorbis data: no stream header";
    return false;
  }
  const int channels = info->channels;
  const long rate = info->rate;
  for (long link = 1; link < ov_streams(&file); ++link) {
    const vorbis_info* part = ov_info(&file, int(link));
    if (!part || part->channels != channels || part->rate != rate) {
      error = "its parts differ in channels or sample rate";
      return false;
    }
  }
  if (channels < 1 || channels > 2) {
    error = std::to_string(channels) + " channels (1 or 2 are read)";
    return false;
  }
  if (rate < limits.minSampleRate || rate > limits.maxSampleRate) {
    error = "sample rate " + std::to_string(rate) + " out of range";
    return false;
  }
  const double maxFrames = limits.maxSeconds * double(rate);
  auto tooLong = [&] {
    error = tooLongError(limits);
    return false;
  };
  const ogg_int64_t claimed = ov_pcm_total(&file, -1);  // from the last page's position
  if (claimed > 0 && double(claimed) > maxFrames) return tooLong();

  // The claim only sizes the first allocation; the samples decoded decide.
  out.samples.clear();
  out.samples.reserve(size_t(std::clamp<ogg_int64_t>(claimed, 0, 1 << 20)) * size_t(channels));
  char buffer[1 << 14];
  int64_t frames = 0;
  for (;;) {
    int section = 0;
    const long n = ov_read(&file, buffer, int(sizeof buffer), 0, 2, 1, &section);
    if (n == 0) break;
    if (n == OV_HOLE) continue;  // a gap in the pages: what follows still plays
    if (n < 0) {
      error = "broken Ogg Vorbis data: " + reason(n);
      return false;
    }
    const size_t values = size_t(n) / sizeof(int16_t);
    frames += int64_t(values) / channels;
    if (double(frames) > maxFrames) return tooLong();
    const size_t at = out.samples.size();
    out.samples.resize(at + values);
    std::memcpy(out.samples.data() + at, buffer, values * sizeof(int16_t));
  }
  out.rate = int(rate);
  out.channels = channels;
  return true;
}

}  // namespace engine::audio_detail
