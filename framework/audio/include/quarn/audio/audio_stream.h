#pragma once
// One engine audio source and the bookkeeping of the sound that plays on it: a single clip,
// or a sequence of clips with pauses and repetitions. The stream watches for the end, runs
// the completion listeners at a natural end and the stop listeners at every stop (stop
// listeners first), and is reused by its group once idle.
//
// The effective source volume is group volume × group multiplier × the stream's own volume;
// its mute is its own mute or the group's. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "quarn/audio/audio_handler.h"
#include "quarn/audio/playing_sound.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class AudioStreamContainer;

class AudioStream : public std::enable_shared_from_this<AudioStream> {
 public:
  using Callback = engine::Action<void()>;

  AudioStream(engine::Ref<engine::AudioSource> src, AudioStreamContainer& container);
  ~AudioStream();
  AudioStream(const AudioStream&) = delete;
  AudioStream& operator=(const AudioStream&) = delete;

  // Starts the request: one clip (`firstOnly`) or the whole sequence.
  PlayingSound Play(AudioHandler& handler, bool firstOnly);

  void SetVolume(float volume);
  void SetMute(bool mute);
  void SetPitch(float pitch);
  void SetLoops(int repetitions);
  void SetOutputMixerGroup(engine::MixerGroupPtr group);
  float GetTimeLeft() const;  // seconds; 0.1 when not playing
  float GetLength() const;
  bool IsSequence() const { return sequence_ != nullptr; }
  bool IsPlayingClip(const std::string& clip_name, bool searchInWholeSequence) const;
  bool IsAttachedTo(const engine::SceneObject& object) const;
  std::string GetClipName() const;
  // Fades the own volume to `target` (clamped to 0..1) over `duration` seconds.
  void SetSmoothVolume(float duration, float target, Callback callback = {});
  void Stop(float fade_duration);
  void Stop();
  void Pause(bool pause);
  bool IsUsable() const { return static_cast<bool>(src); }
  // Calls the source's pitch again (the group's time-scale rule changed).
  void ApplyPitch();
  void ApplyVolume();
  void ApplyMute();

  // Changes at every stop: what a handle compares against.
  uint64_t Generation() const { return generation_; }

  engine::Ref<engine::AudioSource> src;
  AudioStreamContainer& container;
  bool playing = false;
  bool paused = false;
  bool mute_self = false;
  float volume_self = 1;
  float pitch_self = 1;
  std::vector<Callback> OnComplete;
  SafeEvent<> OnStop;

  // The sequence in progress (sequence mode).
  struct Sequence {
    std::vector<engine::ClipPtr> clips;
    std::optional<std::vector<float>> intervals;
    float length = 0;
    int repeats = 0;
    size_t index = 0;
    bool delayNow = true;
  };
  const Sequence* CurrentSequence() const { return sequence_.get(); }

 private:
  void StartEndWatch();
  void CompleteStream();
  bool SourceRunning() const;  // playing, or paused away from position 0
  void LogClip(const std::string& message, bool error = false) const;
  engine::Routine WaitForEndAudio();
  // `pause` seconds of scaled (or real) time during which the stream was not paused.
  engine::Routine WaitUnpaused(float pause, bool realTime);
  engine::Routine RunSequence(std::shared_ptr<Sequence> sequence);
  engine::Routine Fade(float target, float duration, Callback callback);

  std::shared_ptr<Sequence> sequence_;
  engine::RoutineHandle sequence_playing_;
  engine::RoutineHandle sound_stop_monitor_;
  engine::RoutineHandle smooth_volume_change_action_;
  uint64_t generation_ = 1;
};

}  // namespace Quarn
