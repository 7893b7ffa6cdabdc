#pragma once
// An audio group: a pool of streams with a shared volume, mute, solo rule and time-scale
// rule. Volume and mute are kept in preference storage under "quarngroupvolume" and
// "quarngroupmuted" followed by the group name. Streams are made on demand and never
// destroyed; idle pooled streams are reused. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "quarn/audio/audio_stream.h"
#include "quarn/core/atomic_event.h"
#include "quarn/core/safe_event.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class AudioStreamContainer {
 public:
  static constexpr const char* settings_volume_pref = "quarngroupvolume";
  static constexpr const char* settings_muted_pref = "quarngroupmuted";
  // The name is absent for "every sound of the group"; listeners may change the counter.
  using CounterCallback = engine::Action<void(const std::string* snd_name, int& counter)>;

  AudioStreamContainer(const AudioGroupSettings& settings, std::string name);
  ~AudioStreamContainer();
  AudioStreamContainer(const AudioStreamContainer&) = delete;
  AudioStreamContainer& operator=(const AudioStreamContainer&) = delete;

  // Stops (with the fade) every stream that plays the named clip anywhere in its sequence;
  // answers the count after OnStopSound's listeners saw it.
  int StopSound(const std::string& snd_name, float fade_duration);
  void StopSounds(float fade_duration);
  void Release() { StopSounds(0); }
  bool IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence);
  bool IsSoundPlayingAny();
  std::optional<PlayingSound> GetPlaying(const std::string& snd_name);
  std::vector<PlayingSound> GetAllPlaying();

  void Mute(bool param, bool save_prefs);
  bool IsMuted() const { return mute; }
  bool IsMusicLike() const { return group_settings.isMusicLike; }
  float Volume() const { return volume; }
  void SetVolume(float v, bool save_prefs);
  // Fades the group volume to `v` (clamped to 0..1) in steps of 0.2 s real time;
  // `duration` <= 0 is the immediate set.
  void SetVolume(float v, float duration, bool save_prefs);
  float VolumeMultiplierForStreams() const { return volume * group_settings.volume_multiplier; }
  bool Solo() const { return solo_playing; }
  void Solo(bool on) { solo_playing = on; }
  bool HandleTimeScale() const { return handle_time_scale; }
  void HandleTimeScale(bool on);

  // Before a new sound starts: the solo rule.
  void OnPrepareNewSound();
  // An idle pooled stream, or a new one on the group's object.
  std::shared_ptr<AudioStream> GetEmpty();
  // A stream on a caller's own source, bound to the group until it stops.
  std::shared_ptr<AudioStream> StreamOn(engine::Ref<engine::AudioSource> source);
  void BindStream(const std::shared_ptr<AudioStream>& stream);
  void UnbindStream(const AudioStream& stream);
  const std::string& Name() const { return stream_type_name; }
  engine::SceneObject* SourcesObject() const { return src_parent.get(); }
  const std::vector<std::shared_ptr<AudioStream>>& Elements() const { return elements; }

  // Listeners may be added and removed from any thread (the list is swapped atomically);
  // they are called on the main thread. One that throws is logged and the rest still run.
  AtomicEvent<const std::string*, int&> OnSoundPlayingRequest;
  AtomicEvent<const std::string*, int&> OnStopSound;
  AtomicEvent<float> OnGroupVolumeChanged;
  SafeEvent<bool> OnGroupMuted;

 private:
  // Snapshot of the streams: a stream may leave the list while a walk stops it.
  std::vector<std::shared_ptr<AudioStream>> Snapshot() const { return elements; }
  int RaiseCounter(const AtomicEvent<const std::string*, int&>& event, const std::string* name,
                   int counter);
  void ApplyVolumeToStreams();
  void RaiseVolumeChanged();
  engine::Routine FadeVolume(float target, float duration);

  std::string stream_type_name;
  AudioGroupSettings group_settings;
  engine::Ref<engine::SceneObject> src_parent;
  std::vector<std::shared_ptr<AudioStream>> elements;
  float volume = 1;
  bool handle_time_scale = false;
  bool mute = false;
  bool solo_playing = false;
  engine::RoutineHandle fadeVolumeAction;
};

}  // namespace Quarn
