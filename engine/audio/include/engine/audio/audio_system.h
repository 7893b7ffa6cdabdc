#pragma once
// The sound output of one engine, hooked into the frame as a System.
//
//   auto& audio = engine::AudioSystem::of(eng);
//   audio.open(engine::AudioOutput::Device);    // a window run: the sound card
//   audio.open(engine::AudioOutput::Loopback);  // tests, --headless: mixed in step with frames
//
// Outputs:
// - Device: the system's default sound device, mixed by its own thread in real time.
// - Loopback: mixed on the main thread at the end of each frame for exactly that frame's
//   unscaled length, so playback follows the stepped clock; lastPeak() measures the block.
// - None: nothing is mixed, but positions still advance with the frames and sounds still end.
// An engine that plays sound before open() was called gets Loopback. When the chosen output
// cannot be opened (no library, no device) the reason is logged once and None is used: the
// game goes on in silence.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"

namespace engine {

enum class AudioOutput : uint8_t { Device, Loopback, None };
const char* toString(AudioOutput output);

class AudioSource;
class AudioListener;

namespace audio_detail {
class Backend;
}

class AudioSystem final : public System {
 public:
  explicit AudioSystem(Engine& engine);
  ~AudioSystem() override;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  static AudioSystem& of(Engine& engine) { return engine.service<AudioSystem>(); }
  static AudioSystem& get() { return of(Engine::get()); }

  // Opens the output (closing the one before: every source stops). Answers the output in
  // use, which is None when the wanted one failed.
  AudioOutput open(AudioOutput wanted);
  AudioOutput output();
  int sampleRate();  // of the mix; 0 with no output

  float listenerVolume() const { return listenerVolume_; }
  void setListenerVolume(float volume);
  bool listenerPaused() const { return listenerPaused_; }
  void setListenerPaused(bool paused);

  // Loudest sample of the last mixed frame, 0..1 (loopback only; 0 otherwise).
  float lastPeak() const { return lastPeak_; }
  // Loudest sample since the output was opened (loopback only; 0 otherwise).
  float highestPeak() const { return highestPeak_; }
  // Frames of the mix rendered so far (loopback only).
  int64_t renderedFrames() const { return renderedFrames_; }

  // ---- System ----
  int order() const override { return 100; }
  void render() override;

  // ---- used by the components ----
  audio_detail::Backend& backend();
  void add(AudioSource& source);
  void remove(AudioSource& source);
  void listenerEnabled(AudioListener& listener, bool enabled);

 private:
  void close();

  Engine& engine_;
  std::unique_ptr<audio_detail::Backend> backend_;
  std::vector<AudioSource*> sources_;  // joined on first play, left on destroy
  std::vector<AudioListener*> listeners_;
  float listenerVolume_ = 1;
  bool listenerPaused_ = false;
  float lastPeak_ = 0;
  float highestPeak_ = 0;
  int64_t renderedFrames_ = 0;
  double renderedSeconds_ = 0;
  bool warnedListeners_ = false;
};

}  // namespace engine
