#pragma once
// A component that plays one clip at a time.
//
//   auto* src = object->addComponent<engine::AudioSource>();
//   src->setClip(clip);
//   src->play();              // from the start (or from setTime's position)
//   src->pause();             // keeps the position; unpause() goes on from there
//   src->stop();              // back to position 0
//
// Rules:
// - isPlaying() is true from play() until stop() or the clip's natural end (which leaves
//   position 0); pause() makes it false and keeps the position. A looping source never ends.
// - mute silences without touching volume; volume is clamped to 0..1.
// - pitch 0 freezes the position while the source still counts as playing; a negative pitch
//   plays forwards at its absolute value. A pitch or volume that is not a finite number
//   reads as 0.
// - While the listener is paused (AudioListener::setPause) a source does not advance unless
//   ignoreListenerPause is set; that holds for sources started during the pause too.
// - Sounds are not positional: every source plays at the listener.
// - A disabled or destroyed source stops. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace engine {

// An output group a source can be routed to. Opaque: the mix treats every group alike; the
// handle lets callers route and compare.
class AudioMixerGroup {
 public:
  explicit AudioMixerGroup(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};
using MixerGroupPtr = std::shared_ptr<const AudioMixerGroup>;

class AudioSystem;

class AudioSource : public Component {
 public:
  AudioSource() = default;
  // A copy (instantiate) takes the settings and the clip, not the playback.
  AudioSource(const AudioSource& other);
  ~AudioSource() override;

  void setClip(ClipPtr clip);  // stops the source
  const ClipPtr& clip() const { return clip_; }

  void play();
  void stop();
  void pause();    // only a playing source pauses
  void unpause();  // a paused source goes on
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }

  // Position in seconds and in frames of the clip. Setting it on a stopped source moves
  // where the next play() begins; it is wrapped into the clip's length.
  double time() const;
  void setTime(double seconds);
  int64_t timeSamples() const;
  void setTimeSamples(int64_t frames);

  float volume() const { return volume_; }
  void setVolume(float volume);
  bool mute() const { return mute_; }
  void setMute(bool mute);
  float pitch() const { return pitch_; }
  void setPitch(float pitch);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool ignoreListenerPause() const { return ignoreListenerPause_; }
  void setIgnoreListenerPause(bool ignore);
  const MixerGroupPtr& mixerGroup() const { return mixerGroup_; }
  void setMixerGroup(MixerGroupPtr group) { mixerGroup_ = std::move(group); }

  bool playOnAwake = false;  // play when enabled, if a clip is set

  const char* typeName() const override { return "AudioSource"; }

 protected:
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  enum class State : uint8_t { Stopped, Playing, Paused };
  AudioSystem* system() const;
  // Brings the voice in line with the state: whether it runs, its gain, pitch and loop.
  void refresh();
  bool shouldRun() const;
  void release();
  void ended();  // the clip played to its end

  ClipPtr clip_;
  MixerGroupPtr mixerGroup_;
  State state_ = State::Stopped;
  int64_t startFrame_ = 0;  // where the next play() begins
  float volume_ = 1;
  float pitch_ = 1;
  bool mute_ = false;
  bool loop_ = false;
  bool ignoreListenerPause_ = false;
  bool running_ = false;  // the voice advances
  uint32_t voice_ = 0;    // 0: none yet
  AudioSystem* system_ = nullptr;
};

}  // namespace engine
