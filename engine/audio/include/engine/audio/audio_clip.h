#pragma once
// A decoded sound: 16-bit interleaved samples, mono or stereo, at the file's own rate.
//
//   auto clips = engine::loadClipFolder(engine::Resources::resourceFolder() / "Sounds/FX");
//   source->setClip(clips["Coin"]);  // "Coin.ogg" or "Coin.wav", found by file stem
//
// Clips are immutable and shared (`shared_ptr<const AudioClip>`); an audio source keeps its
// clip alive. A file that cannot be decoded is logged with its name and plays as silence.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AudioClip {
 public:
  // `samples` holds frames × channels values; channels is 1 or 2, rate > 0.
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  const std::string& name() const { return name_; }
  int sampleRate() const { return rate_; }                   // frames per second
  int channels() const { return channels_; }                 // 1 or 2
  int64_t frames() const { return frames_; }                 // samples per channel
  double length() const { return double(frames_) / rate_; }  // seconds
  const std::vector<int16_t>& samples() const { return samples_; }

  // Made in code: a sine tone or silence (amplitude 0), mono.
  static std::shared_ptr<const AudioClip> tone(std::string name, double seconds, double hertz,
                                               float amplitude, int sampleRate = 48000);

 private:
  std::string name_;
  int rate_;
  int channels_;
  int64_t frames_;
  std::vector<int16_t> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// What a sound file may ask for. Sound files come from outside the program, so each of these
// is checked against the file's header before anything is decoded or allocated.
struct ClipLimits {
  double maxSeconds = 600;     // longest decoded sound, > 0
  int minSampleRate = 1000;    // frames per second
  int maxSampleRate = 384000;  // frames per second
  size_t maxFileBytes = size_t(64) << 20;
};
// The limits every decode uses; change them before sounds are loaded.
ClipLimits& clipLimits();

// Decodes an OGG Vorbis or RIFF WAV file held in memory; the format is told by its first
// bytes. Null with `error` set when the data is not a sound this module reads or breaks the
// limits.
ClipPtr decodeClip(std::string name, std::span<const uint8_t> bytes, std::string* error = nullptr);
// A tenth of a second of silence: what a sound file that cannot be decoded plays as.
ClipPtr silentClip(std::string name);
// Reads and decodes one file; the clip is named by the file stem. A file that cannot be read
// logs one error and answers null; one that does not decode logs one error naming the file
// and the reason and answers a silent clip, so whoever asks for the sound still gets one.
ClipPtr loadClip(const std::filesystem::path& file);
// Every .ogg and .wav file directly in `folder`, by file stem. A file that fails is logged
// with its path and stands in as a silent clip, unless another file of that stem decodes; a
// missing folder gives an empty map.
std::map<std::string, ClipPtr> loadClipFolder(const std::filesystem::path& folder);

}  // namespace engine
