#pragma once
// What the audio system asks of an output. Voices are numbered from 1; a voice holds one
// clip and a position in its frames. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"

namespace engine::audio_detail {

class Backend {
 public:
  virtual ~Backend() = default;
  virtual AudioOutput kind() const = 0;
  virtual int sampleRate() const = 0;

  virtual uint32_t createVoice() = 0;  // 0 when no voice can be had
  virtual void destroyVoice(uint32_t voice) = 0;
  virtual void setClip(uint32_t voice, const ClipPtr& clip) = 0;  // leaves the voice stopped
  // From `frame`, advancing at once when `running`, otherwise held there.
  virtual void start(uint32_t voice, int64_t frame, bool running) = 0;
  virtual void stop(uint32_t voice) = 0;                      // back to frame 0
  virtual void setRunning(uint32_t voice, bool running) = 0;  // of a started voice
  virtual int64_t position(uint32_t voice) = 0;
  virtual void seek(uint32_t voice, int64_t frame) = 0;  // of a started voice
  virtual bool ended(uint32_t voice) = 0;  // a started voice reached its clip's end by itself
  virtual void setGain(uint32_t voice, float gain) = 0;    // 0..1
  virtual void setPitch(uint32_t voice, float pitch) = 0;  // > 0
  virtual void setLoop(uint32_t voice, bool loop) = 0;
  virtual void setListenerGain(float gain) = 0;
  // Advances the output by one frame of the game: `frames` of the mix covering `seconds`.
  // Answers the loudest sample mixed (0 where nothing is mixed here).
  virtual float render(int64_t frames, double seconds) = 0;
};

// The OpenAL output of the wanted kind (Device or Loopback); null with `error` set when it
// cannot be opened.
std::unique_ptr<Backend> openOpenAl(AudioOutput kind, std::string& error);
// The error of a device output on a machine without a sound card.
inline constexpr const char* kNoSoundDevice = "no sound device could be opened";
// No output: positions advance with the game's frames.
std::unique_ptr<Backend> makeSilentBackend();

}  // namespace engine::audio_detail
