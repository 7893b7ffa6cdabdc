// No sound output: voices keep their positions in step with the frames, so sounds still end
// when they would have.

#include <cmath>
#include <unordered_map>

#include "backend.h"

namespace engine::audio_detail {
namespace {

// Keeps for each voice the state an audio library would track, and moves it in render(). Calls
// with an unknown voice number do nothing, or answer 0 or false.
class SilentBackend final : public Backend {
 public:
  AudioOutput kind() const override { return AudioOutput::None; }
  // With no mix there is no rate; AudioSystem::render() then asks for 0 frames, and only the
  // seconds count.
  int sampleRate() const override { return 0; }

  uint32_t createVoice() override {
    // Incremented before use, so numbering starts at 1 and 0 stays free to mean no voice.
    voices_[++last_] = {};
    return last_;
  }
  void destroyVoice(uint32_t voice) override { voices_.erase(voice); }
  void setClip(uint32_t voice, const ClipPtr& clip) override {
    // Loop and pitch belong to the voice and survive a change of clip; position and play state
    // start over.
    if (Voice* v = find(voice)) *v = Voice{clip, 0, false, false, false, v->loop, v->pitch};
  }
  void start(uint32_t voice, int64_t frame, bool running) override {
    if (Voice* v = find(voice)) {
      v->position = double(frame);
      v->started = true;
      v->running = running;
      v->ended = false;
    }
  }
  void stop(uint32_t voice) override {
    if (Voice* v = find(voice)) v->position = 0, v->started = v->running = v->ended = false;
  }
  void setRunning(uint32_t voice, bool running) override {
    // A voice that ended is no longer started, so it takes start() to play it again.
    if (Voice* v = find(voice); v && v->started) v->running = running;
  }
  int64_t position(uint32_t voice) override {
    Voice* v = find(voice);
    return v ? int64_t(v->position) : 0;
  }
  void seek(uint32_t voice, int64_t frame) override {
    if (Voice* v = find(voice)) v->position = double(frame);
  }
  bool ended(uint32_t voice) override {
    Voice* v = find(voice);
    return v && v->ended;
  }
  void setGain(uint32_t, float) override {}
  void setPitch(uint32_t voice, float pitch) override {
    if (Voice* v = find(voice)) v->pitch = pitch;
  }
  void setLoop(uint32_t voice, bool loop) override {
    if (Voice* v = find(voice)) v->loop = loop;
  }
  void setListenerGain(float) override {}

  float render(int64_t, double seconds) override {
    for (auto& [id, v] : voices_) {
      if (!v.running || !v.clip) continue;
      const double frames = double(v.clip->frames());
      // Half a second of a 44100 Hz clip at pitch 2 advances 44100 frames.
      v.position += seconds * v.clip->sampleRate() * v.pitch;
      if (v.position < frames) continue;
      if (v.loop && frames > 0) {
        // The overshoot is kept so that loops stay in time: position 1250 in a clip of 1000 frames
        // becomes 250. An empty clip has no length to divide by, so it ends even when looping.
        v.position = std::fmod(v.position, frames);
      } else {
        v.position = 0;
        v.running = v.started = false;
        v.ended = true;
      }
    }
    return 0;
  }

 private:
  struct Voice {
    ClipPtr clip;
    double position = 0;  // frames of the clip
    bool started = false;
    bool running = false;
    bool ended = false;
    bool loop = false;
    float pitch = 1;
  };
  Voice* find(uint32_t voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
  }
  std::unordered_map<uint32_t, Voice> voices_;
  uint32_t last_ = 0;
};

}  // namespace

std::unique_ptr<Backend> makeSilentBackend() {
  return std::make_unique<SilentBackend>();
}

}  // namespace engine::audio_detail
