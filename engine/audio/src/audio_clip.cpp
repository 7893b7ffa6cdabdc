/*
 * Builds immutable clips from files, memory or a sine formula. loadClipFolder picks the files and
 * calls loadClip for each, which reads the bytes and hands them to decodeClip; that chooses a
 * decoder by content and moves the decoded samples into an AudioClip. Decoding problems travel up
 * as text and are logged by loadClip, where the file path is known.
 */
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <optional>

#include "engine/core/log.h"
#include "wav_reader.h"

#define STB_VORBIS_HEADER_ONLY
#include "stb_vorbis.h"  // the decoder itself is linked from the stb library

namespace engine {

// frames_ is declared before samples_, so the size is read before the vector is moved from. The
// max avoids dividing by zero when asserts are compiled out. 88200 stereo values make 44100
// frames.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      rate_(sampleRate),
      channels_(channels),
      frames_(int64_t(samples.size()) / std::max(channels, 1)),
      samples_(std::move(samples)) {
  assert(sampleRate > 0 && "AudioClip: the sample rate must be positive");
  assert((channels == 1 || channels == 2) && "AudioClip: one or two channels");
}

ClipPtr AudioClip::tone(std::string name, double seconds, double hertz, float amplitude,
                        int sampleRate) {
  // Half a second at 48000 gives 24000 samples; a negative duration gives an empty clip.
  const auto frames = size_t(std::max(0.0, std::round(seconds * sampleRate)));
  std::vector<int16_t> samples(frames);
  // Scaling to 32767 after the clamp keeps each rounded sample within int16_t.
  const double a = std::clamp(double(amplitude), 0.0, 1.0) * 32767.0;
  for (size_t i = 0; i < frames; ++i)
    samples[i] =
        int16_t(std::lround(a * std::sin(2 * std::numbers::pi * hertz * double(i) / sampleRate)));
  return std::make_shared<AudioClip>(std::move(name), sampleRate, 1, std::move(samples));
}

namespace {

bool looksLikeOgg(std::span<const uint8_t> bytes) {
  // The size test comes first so that memcmp doesn't read past a shorter buffer.
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
}

bool decodeOgg(std::span<const uint8_t> bytes, audio_detail::DecodedSound& out,
               std::string& error) {
  // The decoder takes its length as an int, so larger data must be refused before the cast.
  if (bytes.size() > size_t(INT32_MAX)) {
    error = "file too large";
    return false;
  }
  int channels = 0, rate = 0;
  short* data = nullptr;
  const int frames =
      stb_vorbis_decode_memory(bytes.data(), int(bytes.size()), &channels, &rate, &data);
  // A negative count signals failure. The decoder allocates the buffer with malloc and the caller
  // owns it, so each path out of here frees it; freeing null does nothing.
  if (frames < 0 || !data) {
    std::free(data);
    error = "broken Ogg Vorbis data";
    return false;
  }
  // Keeps to what the AudioClip constructor asserts: one or two channels and a positive rate.
  if (channels < 1 || channels > 2 || rate <= 0) {
    std::free(data);
    error = std::to_string(channels) + " channels at " + std::to_string(rate) +
            " Hz (mono or stereo are read)";
    return false;
  }
  out.rate = rate;
  out.channels = channels;
  // The count is per channel, so 1000 stereo frames copy 2000 values. Widening before the
  // multiplication avoids int overflow.
  out.samples.assign(data, data + size_t(frames) * size_t(channels));
  std::free(data);
  return true;
}

}  // namespace

// Leading bytes decide the format, so a file with the wrong extension still decodes. `error` is
// written only on failure and may be null.
ClipPtr decodeClip(std::string name, std::span<const uint8_t> bytes, std::string* error) {
  audio_detail::DecodedSound sound;
  std::string why;
  bool ok = false;
  if (looksLikeOgg(bytes))
    ok = decodeOgg(bytes, sound, why);
  else if (audio_detail::looksLikeWav(bytes))
    ok = audio_detail::readWav(bytes, sound, why);
  else
    why = "neither Ogg Vorbis nor WAV data";
  // Data that decodes to nothing counts as a failure, so a clip returned from here has at least
  // one sample.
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

namespace {

// Nothing is returned when the file can't be opened or read; an empty file gives an empty vector,
// which decodeClip then rejects as an unknown format.
std::optional<std::vector<uint8_t>> readBytes(const std::filesystem::path& file) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t buffer[1 << 15];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
    bytes.insert(bytes.end(), buffer, buffer + n);
  // fread returns 0 both at the end and on an error, so the flag tells them apart; it must be read
  // before the file is closed.
  const bool failed = std::ferror(f);
  std::fclose(f);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace

ClipPtr loadClip(const std::filesystem::path& file) {
  const std::optional<std::vector<uint8_t>> bytes = readBytes(file);
  if (!bytes) {
    Log::error("Audio: cannot read sound file " + file.string());
    return nullptr;
  }
  std::string error;
  ClipPtr clip = decodeClip(file.stem().string(), *bytes, &error);
  if (!clip) Log::error("Audio: sound file " + file.string() + " skipped: " + error);
  return clip;
}

std::map<std::string, ClipPtr> loadClipFolder(const std::filesystem::path& folder) {
  std::map<std::string, ClipPtr> clips;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return clips;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string ext = entry.path().extension().string();
    // Lower-casing lets "Coin.OGG" match. The unsigned char parameter matters because tolower is
    // undefined for negative char values.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".ogg" || ext == ".wav") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());  // the same winner on every machine for a doubled stem
  for (const auto& file : files) {
    const std::string stem = file.stem().string();
    // Only clips that loaded are in the map: with Coin.ogg and Coin.wav the .ogg sorts first and
    // wins, but if it fails to decode the .wav is still tried.
    if (clips.count(stem)) {
      Log::warning("Audio: " + file.string() + " skipped: a sound named '" + stem +
                   "' was already loaded from this folder");
      continue;
    }
    if (ClipPtr clip = loadClip(file)) clips.emplace(stem, std::move(clip));
  }
  return clips;
}

}  // namespace engine
