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

// A clip is one stream. Files that chain or interleave several are refused before the decoder
// sees them: its search for the parts of such files is where broken ones go wrong.
bool holdsOneStream(std::span<const uint8_t> bytes) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  ogg_page page;
  bool seen = false, one = true;
  int serial = 0;
  for (size_t at = 0; one;) {
    const int r = ogg_sync_pageout(&sync, &page);
    if (r == 1) {
      if (!seen) serial = ogg_page_serialno(&page);
      one = !seen || ogg_page_serialno(&page) == serial;
      seen = true;
      continue;
    }
    if (r < 0) continue;  // bytes between pages, skipped
    if (at == bytes.size()) break;
    const size_t n = std::min(bytes.size() - at, size_t(1) << 16);
    char* buffer = ogg_sync_buffer(&sync, long(n));
    if (!buffer) break;
    std::memcpy(buffer, bytes.data() + at, n);
    ogg_sync_wrote(&sync, long(n));
    at += n;
  }
  ogg_sync_clear(&sync);
  return one;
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
  if (!holdsOneStream(bytes)) {
    error = "more than one stream in the file (a sound is one)";
    return false;
  }
  Memory memory{bytes.data(), bytes.size(), 0};
  OggVorbis_File file;
  const ov_callbacks io{readMemory, seekMemory, nullptr, tellMemory};
  if (const int r = ov_open_callbacks(&memory, &file, nullptr, 0, io); r < 0) {
    error = "broken Ogg Vorbis data: " + reason(r);
    return false;  // a failed open has already freed what it took
  }
  const Closer closer{&file};

  const vorbis_info* info = ov_info(&file, -1);
  if (!info) {
    error = "broken Ogg Vorbis data: no stream header";
    return false;
  }
  const int channels = info->channels;
  const long rate = info->rate;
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
