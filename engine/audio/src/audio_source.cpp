/*
 * Drives one backend voice from a small state machine of stopped, playing and paused. The first
 * successful play joins the AudioSystem and creates the voice, which later plays reuse until
 * release destroys it. Setters store their value and call refresh, which pushes the settings to
 * the voice if there is one. Position lives in startFrame_ while stopped and in the backend
 * otherwise.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "backend.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {
namespace {

// Needed ahead of clamping, since std::clamp would let NaN through.
float finiteOr0(float v) {
  return std::isfinite(v) ? v : 0.0f;
}

}  // namespace

// The voice, system and state keep their defaults, so a copy starts stopped and doesn't share the
// original's voice.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      mixerGroup_(other.mixerGroup_),
      volume_(other.volume_),
      pitch_(other.pitch_),
      mute_(other.mute_),
      loop_(other.loop_),
      ignoreListenerPause_(other.ignoreListenerPause_) {}

AudioSource::~AudioSource() {
  release();
  if (system_) system_->remove(*this);
}

AudioSystem* AudioSource::system() const {
  return system_;
}

// Needs system_ still set to destroy the voice, so it must run before that pointer is cleared.
// Zeroing voice_ makes a second call harmless.
void AudioSource::release() {
  if (voice_ && system_) system_->backend().destroyVoice(voice_);
  voice_ = 0;
  running_ = false;
  state_ = State::Stopped;
  startFrame_ = 0;
}

void AudioSource::setClip(ClipPtr clip) {
  // Stopping first also discards a start position set earlier, so call setTime after setClip.
  stop();
  clip_ = std::move(clip);
  if (voice_) system_->backend().setClip(voice_, clip_);
}

bool AudioSource::shouldRun() const {
  return state_ == State::Playing && pitch_ != 0 && system_ &&
         (!system_->listenerPaused() || ignoreListenerPause_);
}

void AudioSource::refresh() {
  // Without a voice the settings just stay in the fields; play calls this again once it has one.
  if (!voice_) return;
  audio_detail::Backend& b = system_->backend();
  b.setGain(voice_, mute_ ? 0.0f : volume_);
  // Pitch 0 isn't sent to the backend: shouldRun holds the voice still instead, while the state
  // stays Playing.
  if (pitch_ != 0) b.setPitch(voice_, std::fabs(pitch_));
  b.setLoop(voice_, loop_);
  const bool run = shouldRun();
  if (run != running_ && state_ != State::Stopped) b.setRunning(voice_, run);
  running_ = run;
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    Log::warning("Audio: '" + object().name() + "' cannot play: its source is disabled");
    return;
  }
  if (!clip_ || clip_->frames() == 0) {
    // Playing with no clip or an empty one ends whatever was playing.
    stop();
    return;
  }
  if (!system_) {
    Engine* engine = Engine::current();
    if (!engine) return;
    system_ = &AudioSystem::of(*engine);
    system_->add(*this);
  }
  audio_detail::Backend& b = system_->backend();
  if (!voice_) {
    voice_ = b.createVoice();
    if (!voice_) {
      Log::error("Audio: no voice left for '" + object().name() + "'; the sound is dropped");
      // The state is untouched here, so a later play tries again for a voice.
      return;
    }
    b.setClip(voice_, clip_);
  }
  state_ = State::Playing;
  running_ = false;
  refresh();  // gain, pitch, loop and whether it runs
  // running_ now holds shouldRun's answer, so a source started while the listener is paused begins
  // held. The start position is used once; playing again without setTime begins at 0.
  b.start(voice_, startFrame_, running_);
  startFrame_ = 0;
}

void AudioSource::stop() {
  if (voice_ && state_ != State::Stopped) system_->backend().stop(voice_);
  state_ = State::Stopped;
  running_ = false;
  startFrame_ = 0;
}

void AudioSource::ended() {
  system_->backend().stop(voice_);
  state_ = State::Stopped;
  running_ = false;
  startFrame_ = 0;
}

void AudioSource::pause() {
  if (state_ != State::Playing) return;
  state_ = State::Paused;
  refresh();
}

void AudioSource::unpause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  refresh();
}

bool AudioSource::isPlaying() const {
  return state_ == State::Playing;
}

int64_t AudioSource::timeSamples() const {
  // Once stopped, this reports where the next play would begin.
  if (state_ == State::Stopped || !voice_) return startFrame_;
  return system_->backend().position(voice_);
}

double AudioSource::time() const {
  return clip_ ? double(timeSamples()) / clip_->sampleRate() : 0.0;
}

void AudioSource::setTimeSamples(int64_t frames) {
  if (!clip_ || clip_->frames() == 0) return;
  // The remainder keeps the sign of the dividend, hence the correction below: in a 100-frame clip,
  // 250 becomes 50 and -30 becomes 70.
  frames %= clip_->frames();
  if (frames < 0) frames += clip_->frames();
  if (state_ == State::Stopped || !voice_)
    startFrame_ = frames;
  else
    system_->backend().seek(voice_, frames);
}

void AudioSource::setTime(double seconds) {
  if (!clip_ || !std::isfinite(seconds)) return;
  setTimeSamples(int64_t(std::floor(seconds * clip_->sampleRate())));
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(finiteOr0(volume), 0.0f, 1.0f);
  refresh();
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  refresh();
}

void AudioSource::setPitch(float pitch) {
  pitch_ = finiteOr0(pitch);
  refresh();
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  refresh();
}

void AudioSource::setIgnoreListenerPause(bool ignore) {
  ignoreListenerPause_ = ignore;
  refresh();
}

void AudioSource::onEnable() {
  if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
  // The position is lost but the voice is kept for the next play.
  stop();
}

void AudioSource::onDestroy() {
  release();
  if (system_) system_->remove(*this);
  // With the pointer cleared, the destructor's own release and remove have nothing left to do.
  system_ = nullptr;
}

}  // namespace engine
