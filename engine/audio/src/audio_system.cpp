/*
 * Owns the current output and connects it to the audio sources and listeners registered here. The
 * output is opened on first need, as a loopback unless open() was asked for another, and a silent
 * backend takes its place when OpenAL cannot provide one. Each render() converts the engine's
 * unscaled time into whole frames of the mix, then notifies the sources whose voices have
 * finished. Voices belong to the backend, so close() releases them before destroying it.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "backend.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace engine {

const char* toString(AudioOutput output) {
  switch (output) {
    case AudioOutput::Device:
      return "device";
    case AudioOutput::Loopback:
      return "loopback";
    case AudioOutput::None:
      return "none";
  }
  return "?";
}

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
  engine_.addSystem(this);
}

AudioSystem::~AudioSystem() {
  engine_.removeSystem(this);
  close();
  // A source may outlive the system, so its pointer back is cut once its voice is released.
  for (AudioSource* s : sources_) s->system_ = nullptr;
}

void AudioSystem::close() {
  // Every voice belongs to the output being closed.
  for (AudioSource* s : sources_) s->release();
  backend_.reset();
  // Frames and seconds restart together, because the next output may run at another rate.
  renderedFrames_ = 0;
  renderedSeconds_ = 0;
  lastPeak_ = 0;
  highestPeak_ = 0;
}

AudioOutput AudioSystem::open(AudioOutput wanted) {
  close();
  std::string error;
  if (wanted != AudioOutput::None) backend_ = audio_detail::openOpenAl(wanted, error);
  if (!backend_) {
    // A machine without a sound card is an expected state; anything else is worth a warning.
    if (wanted == AudioOutput::Device && error == audio_detail::kNoSoundDevice)
      Log::info(std::string("Audio: ") + error + "; the game goes on without sound");
    else if (wanted != AudioOutput::None)
      Log::warning(std::string("Audio: ") + error + "; the game goes on without sound");
    backend_ = audio_detail::makeSilentBackend();
  }
  // A new backend does not know the volume chosen before it was opened.
  backend_->setListenerGain(listenerVolume_);
  return backend_->kind();
}

audio_detail::Backend& AudioSystem::backend() {
  if (!backend_) open(AudioOutput::Loopback);
  return *backend_;
}

AudioOutput AudioSystem::output() {
  return backend().kind();
}

int AudioSystem::sampleRate() {
  return backend().sampleRate();
}

void AudioSystem::setListenerVolume(float volume) {
  // Clamping would let NaN through, so non-finite volumes, infinity included, become silence.
  listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (backend_) backend_->setListenerGain(listenerVolume_);
}

void AudioSystem::setListenerPaused(bool paused) {
  if (paused == listenerPaused_) return;
  listenerPaused_ = paused;
  for (AudioSource* s : sources_) s->refresh();
}

void AudioSystem::render() {
  if (!backend_) return;  // nothing ever played
  const double seconds = engine_.time().unscaledDeltaTime;
  // Whole frames of the mix that bring it level with the game's clock: no drift over a run.
  renderedSeconds_ += seconds;
  // At 48000 Hz, steps of 1/144 s give targets 333, 667 and 1000, so 333, 334 and 333 frames are
  // mixed.
  const int64_t target = int64_t(std::llround(renderedSeconds_ * backend_->sampleRate()));
  const int64_t frames = std::max<int64_t>(0, target - renderedFrames_);
  renderedFrames_ += frames;
  lastPeak_ = backend_->render(frames, seconds);
  highestPeak_ = std::max(highestPeak_, lastPeak_);
  // Sounds that reached their end. A source's end handler only touches that source.
  for (AudioSource* s : sources_)
    if (s->running_ && s->voice_ && backend_->ended(s->voice_)) s->ended();
}

void AudioSystem::add(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end())
    sources_.push_back(&source);
}

void AudioSystem::remove(AudioSource& source) {
  std::erase(sources_, &source);
}

void AudioSystem::listenerEnabled(AudioListener& listener, bool enabled) {
  // Erasing first keeps a listener that is enabled twice from being listed twice.
  std::erase(listeners_, &listener);
  if (!enabled) return;
  listeners_.push_back(&listener);
  if (listeners_.size() > 1 && !warnedListeners_) {
    warnedListeners_ = true;
    Log::warning("Audio: " + std::to_string(listeners_.size()) +
                 " audio listeners are enabled; a scene should have one (on '" +
                 listener.object().name() + "' and others)");
  }
}

}  // namespace engine
