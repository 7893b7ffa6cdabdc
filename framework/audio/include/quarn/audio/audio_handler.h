#pragma once
// A sound request: built by the controller's factories, configured with chained setters,
// then started on a stream of its group.
//
//   AudioControllerBase::Play({"Coin"}).Volume(0.5f).Pitch(1.2f).Start();
//   PlayingSound music = AudioControllerBase::Play({"Music"}).LikeMusic().Loop(true).Start();
//
// After the start the setters forward to the playing sound where that makes sense; Group,
// IgnorePause, Intervals, AllowDuplicate and StartTime refuse with an error instead. A
// request without clips, or one refused while a scene loads, still calls its stop listeners
// (and, without clips, its completion listeners) so that callers waiting for them go on.

#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/action.h"
#include "engine/core/handle.h"
#include "quarn/audio/playing_sound.h"

namespace Quarn {

class AudioHandler {
 public:
  using Callback = engine::Action<void()>;

  AudioHandler() = default;
  // The caller's place comes from the compiler's builtins (not every standard library we build
  // with has <source_location>).
  explicit AudioHandler(std::vector<engine::ClipPtr> clips, const char* file = __builtin_FILE(),
                        int line = __builtin_LINE(), const char* function = __builtin_FUNCTION());

  // ---- configuration (every setter returns the request) ----
  AudioHandler& Group(int index);
  AudioHandler& LikeVoice() { return Group(1); }
  AudioHandler& LikeMusic() { return Group(2); }
  AudioHandler& Volume(float v);  // negative means 1
  AudioHandler& Loop(bool on);
  AudioHandler& Loops(int repetitions);
  AudioHandler& Pitch(float p);
  AudioHandler& OnComplete(Callback action);
  AudioHandler& OnStop(Callback action);
  AudioHandler& MixerGroup(engine::MixerGroupPtr group);
  AudioHandler& IgnorePause(bool on);
  AudioHandler& Intervals(std::vector<float> list);
  // Adds element by element over the shorter length; an empty list changes nothing.
  AudioHandler& AddIntervals(const std::vector<float>& list);
  AudioHandler& AllowDuplicate(bool on);
  AudioHandler& StartTime(float seconds);
  AudioHandler& DisableManagedStopCall();
  // Forgets where the request was made (nothing to warn about if it is never started).
  AudioHandler& DisableWarning();
  // The caller's own source is given to Start(source); this form changes nothing.
  AudioHandler& Source(const engine::Ref<engine::AudioSource>&) { return *this; }
  // The same as the setters without "Set".
  AudioHandler& SetVolume(float v) { return Volume(v); }
  AudioHandler& SetLoop(bool on) { return Loop(on); }
  AudioHandler& SetPitch(float p) { return Pitch(p); }
  AudioHandler& SetIgnorePause(bool on) { return IgnorePause(on); }
  AudioHandler& SetIntervals(std::vector<float> list) { return Intervals(std::move(list)); }
  AudioHandler& SetMixerGroup(engine::MixerGroupPtr group) { return MixerGroup(std::move(group)); }
  bool Loop() const { return loop; }
  float Pitch() const { return pitch; }
  float Volume() const { return volume; }

  // ---- starting ----
  // Starts every time it is called, on a pooled stream or on the caller's own source.
  PlayingSound Start();
  PlayingSound Start(engine::Ref<engine::AudioSource> source);
  PlayingSound Play() { return Start(); }
  // Starts only when not started yet.
  PlayingSound Playing();
  PlayingSound Wait() { return Playing(); }
  // Seconds the started sound takes: starts the request when needed; 0.1 when nothing
  // started.
  float StartAndGetSeconds();
  // A spoken line in the VOICE group with a talking animation: `animation(true)` now and
  // `animation(false)` at every end of the line (completed, stopped or refused). Nothing,
  // and no animation, when the group is muted.
  std::optional<PlayingSound> StartPhrase(engine::Action<void(bool)> animation = {});
  bool IsStarted() const;

  // Seconds the clips and pauses take once: 0.1, then per present clip one frame, the pauses
  // before it and its length at the pitch. The trailing pause and the repetitions are not
  // counted. A pitch of 0 counts the clips at pitch 1 (they would never end).
  float CalculateFullLength() const;

  // ---- the request's settings (read by the stream that plays it) ----
  bool loop = false;
  float volume = 1;
  int stream_group_id = 0;  // FX
  bool duplicates_allowed = true;
  bool ignore_pause = false;      // plays through the listener pause; pauses use real time
  bool managed_call_stop = true;  // a single play completes by itself at its end
  int repeats = 0;                // < 0 endless; 0 or 1 once; n > 1 that many passes
  float pitch = 1;
  float start_time = 0;                         // seconds, single play only
  std::optional<std::vector<float>> intervals;  // pause before clip i; one more: after the last
  engine::MixerGroupPtr mixer_group;
  std::vector<Callback> complete_action;
  std::vector<Callback> stop_action;
  std::vector<engine::ClipPtr> audio_clips;
  PlayingSound playingSound;
  // Where a request with clips was made, kept only in the editor (never in a shipped build)
  // until it starts or DisableWarning() is called.
  std::optional<std::string> start_call_stack;

 private:
  PlayingSound InternalStart(engine::Ref<engine::AudioSource> source);
  bool CheckAllowSetBefore(const char* variable_name) const;
};

}  // namespace Quarn
