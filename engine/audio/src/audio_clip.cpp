/*
 * Turns sound files into shared, immutable clips of 16-bit samples, and makes tones and silence in
 * code. A folder load passes each file through load(), which reads the bytes under the size limit
 * and gives them to decodeClip(), where the first bytes choose the Ogg or WAV reader. Failures
 * come back as text and are logged in load(), which puts silence in place of data that does not
 * decode. The limits are one process-wide object, consulted afresh for each decode.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>

#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "ogg_reader.h"
#include "wav_reader.h"

namespace engine {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      rate_(sampleRate),
      channels_(channels),
      frames_(int64_t(samples.size()) / std::max(channels, 1)),
      samples_(std::move(samples)) {
  // In a build without asserts a channel count of 0 gets this far; the max() above keeps the frame
  // count from dividing by zero.
  assert(sampleRate > 0 && "AudioClip: the sample rate must be positive");
  assert((channels == 1 || channels == 2) && "AudioClip: one or two channels");
}

ClipPtr AudioClip::tone(std::string name, double seconds, double hertz, float amplitude,
                        int sampleRate) {
  const auto frames = size_t(std::max(0.0, std::round(seconds * sampleRate)));
  std::vector<int16_t> samples(frames);
  // Full scale is 32767, not 32768, because +32768 does not fit in int16_t.
  const double a = std::clamp(double(amplitude), 0.0, 1.0) * 32767.0;
  for (size_t i = 0; i < frames; ++i)
    samples[i] =
        int16_t(std::lround(a * std::sin(2 * std::numbers::pi * hertz * double(i) / sampleRate)));
  return std::make_shared<AudioClip>(std::move(name), sampleRate, 1, std::move(samples));
}

ClipLimits& clipLimits() {
  static ClipLimits limits;
  return limits;
}

namespace audio_detail {
std::string tooLongError(const ClipLimits& limits) {
  char seconds[32];
  // %g drops trailing zeros: the default limit reads "600", where std::to_string would give
  // "600.000000".
  std::snprintf(seconds, sizeof seconds, "%g", limits.maxSeconds);
  return std::string("longer than the ") + seconds + " s a sound may last";
}
}  // namespace audio_detail

ClipPtr decodeClip(std::string name, std::span<const uint8_t> bytes, std::string* error) {
  audio_detail::DecodedSound sound;
  std::string why;
  bool ok = false;
  const ClipLimits& limits = clipLimits();
  if (bytes.size() > limits.maxFileBytes)
    why = "file larger than the " + std::to_string(limits.maxFileBytes) + " bytes allowed";
  else if (audio_detail::looksLikeOgg(bytes))
    ok = audio_detail::readOgg(bytes, limits, sound, why);
  else if (audio_detail::looksLikeWav(bytes))
    ok = audio_detail::readWav(bytes, limits, sound, why);
  else
    why = "neither Ogg Vorbis nor WAV data";
  // A reader can succeed on a file that holds no audio; this makes it an error, so a decoded clip
  // has at least one sample.
  if (ok && sound.samples.empty()) {
    ok = false;
    why = "no samples";
  }
  if (!ok) {
    if (error) *error = why;
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), sound.rate, sound.channels,
                                     std::move(sound.samples));
}

ClipPtr silentClip(std::string name) {
  // 0.1 s at the default 48000 Hz gives 4800 zero samples.
  return AudioClip::tone(std::move(name), 0.1, 0, 0);
}

namespace {

struct Loaded {
  ClipPtr clip;          // null when the file cannot be read
  bool decoded = false;  // false: `clip` is silence standing in for a broken file
};

Loaded load(const std::filesystem::path& file) {
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(file, clipLimits().maxFileBytes);
  if (!bytes) {
    Log::error("Audio: cannot read sound file " + file.string());
    return {};
  }
  std::string error;
  if (ClipPtr clip = decodeClip(file.stem().string(), *bytes, &error)) return {clip, true};
  Log::error("Audio: sound file " + file.string() + " plays as silence: " + error);
  return {silentClip(file.stem().string()), false};
}

}  // namespace

ClipPtr loadClip(const std::filesystem::path& file) {
  return load(file).clip;
}

std::map<std::string, ClipPtr> loadClipFolder(const std::filesystem::path& folder) {
  std::map<std::string, ClipPtr> clips;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return clips;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string ext = entry.path().extension().string();
    // The cast to unsigned char matters: tolower is undefined for negative char values. Only this
    // copy is lowered, so "Coin.OGG" matches and its path keeps its case.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ogg" || ext == ".wav") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // the same winner on every machine for a doubled stem
  std::map<std::string, bool> decoded;    // by stem: false while only silence stands in
  for (const auto& file : files) {
    const std::string stem = file.stem().string();
    const auto it = decoded.find(stem);
    if (it != decoded.end() && it->second) {
      Log::warning("Audio: " + file.string() + " skipped: a sound named '" + stem +
                   "' was already loaded from this folder");
      continue;
    }
    Loaded loaded = load(file);
    // With a broken Coin.ogg and a good Coin.wav, the ogg sorts first and stores silence with
    // decoded = false, then the wav replaces it. If both are broken, the first silence stays. An
    // unreadable file adds no entry.
    if (!loaded.clip || (it != decoded.end() && !loaded.decoded)) continue;
    clips[stem] = std::move(loaded.clip);
    decoded[stem] = loaded.decoded;
  }
  return clips;
}

}  // namespace engine
