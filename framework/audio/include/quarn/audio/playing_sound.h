#pragma once
// The caller's handle on a started sound. It is live while its stream plays the sound it was
// made for: the stream's generation changes at every stop, so a handle kept after the stream
// was reused for another sound reads as empty and cannot touch the new one.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/action.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace Quarn {

class AudioStream;

class PlayingSound {
 public:
  using Callback = engine::Action<void()>;

  PlayingSound() = default;  // empty
  // Live when `stream` plays now; empty (and never warning) otherwise.
  explicit PlayingSound(const std::shared_ptr<AudioStream>& stream);
  static const PlayingSound& Empty();

  bool IsLive() const;
  bool IsPlaying() const;
  bool IsSequence() const;
  bool IsPaused() const;
  float Volume() const;
  void Volume(float v);  // negative reads as 1
  float Pitch() const;
  void Pitch(float p);
  bool Mute() const;
  void Mute(bool m);
  bool Loop() const;
  void Loop(bool loop);
  int Loops() const;
  void Loops(int n);
  bool IgnoreListenerPause() const;
  // The clip on the source now (the current one of a sequence); nothing on an empty handle.
  engine::ClipPtr Clip() const;
  engine::MixerGroupPtr MixerGroup() const;
  void MixerGroup(engine::MixerGroupPtr group);
  float Length() const;
  float TimeLeft() const;
  float Time() const;
  void Time(float t);
  // On an empty handle the action runs on the next frame.
  void OnComplete(Callback action) const;
  void OnStop(Callback action) const;
  // Fades the sound's own volume to `target` (0..1) over `duration` seconds (real time when
  // it plays through the listener pause), then calls `callback`; `duration` <= 0 sets it at
  // once. A later fade or a stop cancels it, and a cancelled fade never calls back.
  void FadeVolume(float target, float duration, Callback callback = {});
  void Pause(bool paused);
  // The pooled source the sound plays on; false (and `source` empty) for a sound on a
  // caller's own source and for an empty handle.
  bool TryGetSource(engine::Ref<engine::AudioSource>& source) const;
  void Stop() const;
  void Stop(float fade_duration) const;
  // Forgets the stream.
  void Dispose();
  // For routines: `co_await sound.Wait();` lasts while the sound plays; on an empty handle
  // it lasts while new sounds are refused (a scene loads), so that waiting on a refused
  // request ends when the load does.
  engine::WaitAwaiter Wait() const;

  // Equal when both are empty, or both are live on the same sound.
  friend bool operator==(const PlayingSound& a, const PlayingSound& b);
  std::shared_ptr<AudioStream> StreamForTests() const { return stream_.lock(); }

 private:
  // The stream when the handle is live; otherwise null, logging once per call when the
  // handle was live before.
  std::shared_ptr<AudioStream> Access() const;
  std::shared_ptr<AudioStream> Live() const;

  std::weak_ptr<AudioStream> stream_;
  uint64_t generation_ = 0;
  bool allowWarnings_ = false;
};

}  // namespace Quarn
