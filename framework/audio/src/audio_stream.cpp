/*
 * Plays one sound at a time on one AudioSource, for a group that supplies volume, mute and time
 * scale. Play copies the handler's settings and takes one of two paths: a single clip runs on the
 * source while a watch polls for its end, and a sequence is stepped through by a routine. Both
 * finish in CompleteStream, which calls Stop and then the complete listeners; a stop by hand goes
 * to Stop, after a fade if asked. The routines hold a plain pointer to the stream, so the
 * destructor has to stop them.
 */
#include "quarn/audio/audio_stream.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "quarn/audio/audio_stream_container.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/routine_handler.h"

namespace Quarn {
namespace {

// |pitch| for lengths: a pitch of 0 (frozen) or one that is not a number counts as 1, so
// lengths and fades stay finite.
float lengthPitch(float pitch) {
  const float p = std::fabs(pitch);
  return p > 0 && std::isfinite(p) ? p : 1.0f;
}

void stopRoutine(engine::RoutineHandle& handle) {
  // The field is emptied first, so code reached from Stop already sees no running routine.
  engine::RoutineHandle h = handle;
  handle = {};
  RoutineHandler::Stop(h);
}

}  // namespace

AudioStream::AudioStream(engine::Ref<engine::AudioSource> source, AudioStreamContainer& group)
    : src(std::move(source)), container(group) {
  if (src) src->playOnAwake = false;
}

AudioStream::~AudioStream() {
  stopRoutine(sequence_playing_);
  stopRoutine(sound_stop_monitor_);
  stopRoutine(smooth_volume_change_action_);
}

void AudioStream::LogClip(const std::string& message, bool error) const {
  if (!error && !QuarnSettings::settings().audio_controller_debug) return;
  const std::string who = src ? src->object().name() : std::string("source is missing");
  const std::string line = "Audio: " + who + " [" + GetClipName() + "] " + message;
  if (error)
    engine::Log::error(line);
  else
    engine::Log::info(line);
}

PlayingSound AudioStream::Play(AudioHandler& handler, bool firstOnly) {
  if (!src) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio, "Play is called on null AudioSource");
    return PlayingSound::Empty();
  }
  OnComplete = handler.complete_action;
  OnStop.Clear();
  for (const Callback& a : handler.stop_action) OnStop.Add(a);
  // Set before SetPitch, because ApplyPitch reads this flag to decide about the time scale.
  src->setIgnoreListenerPause(handler.ignore_pause);
  src->setMixerGroup(handler.mixer_group);
  SetPitch(handler.pitch);
  src->setMute(container.IsMuted());
  playing = true;
  paused = false;
  mute_self = false;
  SetVolume(handler.volume);
  const engine::ClipPtr first = handler.audio_clips.empty() ? nullptr : handler.audio_clips.front();
  auto self = shared_from_this();  // a watch that ends at once may unbind this stream
  if (firstOnly) {
    src->setLoop(handler.loop);
    // The clip is set before the start time, which wraps at the clip's length: 7 s into a 3 s clip
    // begins at 1 s.
    src->setClip(first);
    // A clip of length 0 has no position to wrap into.
    if (first && handler.start_time > 0 && first->length() > 0)
      src->setTime(std::fmod(double(handler.start_time), first->length()));
    src->play();
    LogClip("Play");
    if (!handler.loop && handler.managed_call_stop) StartEndWatch();
  } else {
    // Looping must be off here, or WaitForEndAudio would not return after the first clip.
    src->setLoop(false);
    src->setClip(nullptr);
    auto seq = std::make_shared<Sequence>();
    seq->clips = handler.audio_clips;
    seq->intervals = handler.intervals;
    seq->length = handler.CalculateFullLength();
    seq->repeats = handler.repeats;
    // Shared with the routine: SetLoops edits the count through it, and Stop can drop it while the
    // routine's own reference keeps the data alive.
    sequence_ = seq;
    if (QuarnDebugExtensions::IsEnabled(QuarnDebug::Audio)) {
      std::string names;
      for (const auto& c : seq->clips)
        names += (names.empty() ? "" : ", ") + (c ? c->name() : "null");
      QuarnDebugExtensions::Log(QuarnDebug::Audio, "Playing sequence " + names);
    }
    sequence_playing_ = RoutineHandler::Start(RunSequence(seq));
  }
  return PlayingSound(self);
}

void AudioStream::ApplyVolume() {
  if (src) src->setVolume(container.VolumeMultiplierForStreams() * volume_self);
}

void AudioStream::ApplyMute() {
  if (src) src->setMute(mute_self || container.IsMuted());
}

void AudioStream::ApplyPitch() {
  if (!src) return;
  const engine::Engine* eng = engine::Engine::current();
  const float scale = eng ? eng->time().timeScale : 1.0f;
  // Pitch 1.5 at time scale 0.5 becomes 0.75 in a group that follows the scale, but a source that
  // ignores the pause keeps 1.5.
  src->setPitch(container.HandleTimeScale() && !src->ignoreListenerPause() ? pitch_self * scale
                                                                           : pitch_self);
}

void AudioStream::SetVolume(float volume) {
  volume_self = volume;
  ApplyVolume();
}

void AudioStream::SetMute(bool mute) {
  mute_self = mute;
  ApplyMute();
}

void AudioStream::SetPitch(float pitch) {
  pitch_self = pitch;
  ApplyPitch();
}

void AudioStream::SetOutputMixerGroup(engine::MixerGroupPtr group) {
  if (src) src->setMixerGroup(std::move(group));
}

void AudioStream::SetLoops(int repetitions) {
  if (sequence_) {
    if (src) src->setLoop(false);
    // Counts the current pass too: setting 2 in the middle of a pass gives one more after it.
    sequence_->repeats = repetitions;
    return;
  }
  if (!src) return;
  if (repetitions < 0) {
    src->setLoop(true);
    stopRoutine(sound_stop_monitor_);
    return;
  }
  src->setLoop(false);
  if (repetitions > 1)
    LogClip(
        "Set repetitions not supported for started single play. Try set number of repetitions "
        "before Start playback.",
        true);
  // Also for more than one repetition: the sound plays once more and must still complete.
  StartEndWatch();
}

float AudioStream::GetTimeLeft() const {
  if (!playing) return 0.1f;
  if (sequence_) return sequence_->length;
  if (!src || !src->clip()) return 0.0f;
  return float(src->clip()->length()) / lengthPitch(pitch_self) - float(src->time());
}

float AudioStream::GetLength() const {
  if (sequence_) return sequence_->length;
  if (!src || !src->clip()) return 0.0f;
  return float(src->clip()->length()) / lengthPitch(pitch_self);
}

bool AudioStream::IsPlayingClip(const std::string& clip_name, bool searchInWholeSequence) const {
  if (!playing) return false;
  if (searchInWholeSequence && sequence_) {
    for (const auto& c : sequence_->clips)
      if (c && detail::equalsIgnoreCase(c->name(), clip_name)) return true;
    return false;
  }
  return src && src->clip() && detail::equalsIgnoreCase(src->clip()->name(), clip_name);
}

bool AudioStream::IsAttachedTo(const engine::SceneObject& object) const {
  return src && &src->object() == &object;
}

std::string AudioStream::GetClipName() const {
  return src && src->clip() ? src->clip()->name() : std::string();
}

bool AudioStream::SourceRunning() const {
  // A position other than 0 keeps a source paused in mid-clip from looking finished.
  return src && (src->isPlaying() || src->timeSamples() != 0);
}

engine::Routine AudioStream::WaitForEndAudio() {
  for (;;) {
    if (!src) co_return;  // a destroyed source ends the wait
    // The time scale may change during playback, so the pitch is applied again each frame.
    if (container.HandleTimeScale() && !src->ignoreListenerPause()) ApplyPitch();
    // A sound paused at position 0 (in the frame it began) has not ended.
    if (!paused && !SourceRunning()) co_return;
    co_await engine::nextFrame();
  }
}

engine::Routine AudioStream::WaitUnpaused(float pause, bool realTime) {
  // Like seconds()/realSeconds() (at least one frame), but the clock stands still while the
  // stream is paused.
  const engine::Engine* eng = engine::Engine::current();
  auto clock = [eng, realTime] {
    return eng ? (realTime ? eng->time().unscaledTime : eng->time().time) : 0.0;
  };
  const double start = clock();
  double held = 0, last = start;
  for (;;) {
    co_await engine::nextFrame();
    const double now = clock();
    // Time spent paused is collected in held. A 2 s wait begun at 10 and paused from 11 to 14 ends
    // at 15.
    if (paused) held += now - last;
    last = now;
    if (!paused && now - start - held >= double(pause)) co_return;
  }
}

void AudioStream::StartEndWatch() {
  if (sound_stop_monitor_.running()) return;
  auto watch = [](AudioStream* self) -> engine::Routine {
    co_await self->WaitForEndAudio();
    // Cleared first, or Stop, reached through CompleteStream, would stop the routine that is
    // calling it.
    self->sound_stop_monitor_ = {};
    self->CompleteStream();
  };
  sound_stop_monitor_ = RoutineHandler::Start(watch(this));
}

// Each turn of the loop does one step and starts over, so the pause flag is checked before an
// interval or clip begins. Interval i comes before clip i. delayNow tells whether it is still to
// be waited out, so it is cleared before the wait and set again with each clip.
engine::Routine AudioStream::RunSequence(std::shared_ptr<Sequence> seq) {
  for (;;) {
    if (paused) {  // paused between two steps: nothing starts until it is resumed
      co_await engine::nextFrame();
      continue;
    }
    if (seq->delayNow && seq->intervals && seq->index < seq->intervals->size()) {
      const float pause = (*seq->intervals)[seq->index];
      seq->delayNow = false;
      co_await WaitUnpaused(pause, src && src->ignoreListenerPause());
      continue;
    }
    if (seq->index < seq->clips.size()) {
      const engine::ClipPtr clip = seq->clips[seq->index];
      seq->delayNow = true;
      ++seq->index;
      if (clip && src) {
        src->setClip(clip);
        src->play();
        co_await WaitForEndAudio();
      } else {
        co_await engine::nextFrame();  // a missing clip is skipped
      }
      continue;
    }
    // With repeats = 3, the first pass leaves 2, the second leaves 1, and the third completes. A
    // negative count moves away from 0 and so does not finish by itself.
    if (seq->repeats == 0 || seq->repeats == 1) {
      sequence_playing_ = {};
      CompleteStream();
      co_return;
    }
    --seq->repeats;
    seq->index = 0;
    seq->delayNow = true;
    co_await engine::nextFrame();
  }
}

void AudioStream::CompleteStream() {
  if (!playing) return;
  // Taken out first because Stop clears OnComplete. Stop runs before these listeners, so they find
  // the stream idle and can start the next sound. The loop uses locals alone, since Stop may have
  // dropped the group's reference to this stream.
  std::vector<Callback> taken = std::move(OnComplete);
  OnComplete.clear();
  LogClip("Completed");
  Stop();
  for (const Callback& action : taken) {
    try {
      if (action) action();
    } catch (const std::exception& e) {
      CatchedException::Log("Audio On Complete", e);
    }
  }
}

engine::Routine AudioStream::Fade(float target, float duration, Callback callback) {
  // From 1 to 0 over 2 s the rate is 0.5 per second, so a 0.1 s frame moves the volume by 0.05.
  const float rate = std::fabs(volume_self - target) / duration;
  for (;;) {
    if (volume_self == target) {
      // Emptied before the callback, which for a fading stop calls Stop and would otherwise stop
      // this routine from inside.
      smooth_volume_change_action_ = {};
      if (callback) callback();
      co_return;
    }
    const engine::Engine* eng = engine::Engine::current();
    const bool real = src && src->ignoreListenerPause();
    const float dt = eng ? (real ? eng->time().unscaledDeltaTime : eng->time().deltaTime) : 0.0f;
    const float step = dt * rate;
    const float rest = target - volume_self;
    // The last step lands exactly on the target, which the equality test above relies on.
    SetVolume(std::fabs(rest) <= step ? target : volume_self + (rest > 0 ? step : -step));
    co_await engine::nextFrame();
  }
}

void AudioStream::SetSmoothVolume(float duration, float target, Callback callback) {
  // A fade that is replaced does not run its callback.
  stopRoutine(smooth_volume_change_action_);
  if (duration > 0) {
    smooth_volume_change_action_ =
        RoutineHandler::Start(Fade(std::clamp(target, 0.0f, 1.0f), duration, std::move(callback)));
  } else {
    SetVolume(target);
    if (callback) callback();
  }
}

void AudioStream::Stop(float fade_duration) {
  if (!src) {
    Stop();
    return;
  }
  if (!playing) return;
  // Keeps the fade within the sound: at pitch 1, 5 s asked with 2 s left fades over 2 s. A looping
  // source has no such limit.
  if (!src->loop()) fade_duration = std::min(fade_duration, GetTimeLeft());
  SetSmoothVolume(fade_duration, 0, Callback([this] { Stop(); }));
}

void AudioStream::Stop() {
  if (!playing) return;
  auto self = shared_from_this();  // unbinding may drop the group's reference
  stopRoutine(smooth_volume_change_action_);
  stopRoutine(sequence_playing_);
  sequence_.reset();
  // A stream on the group's own object stays bound for GetEmpty to reuse; one on a caller's source
  // leaves the group.
  if (!src || &src->object() != container.SourcesObject()) container.UnbindStream(*this);
  stopRoutine(sound_stop_monitor_);
  playing = false;
  paused = false;
  // Changes with each stop, so a value remembered from an earlier sound no longer matches when the
  // stream is reused.
  ++generation_;
  if (src) {
    LogClip("Stopped");
    src->stop();
    src->setClip(nullptr);
  } else {
    QuarnDebugExtensions::Log(QuarnDebug::Audio, "Stop is called on null AudioSource");
  }
  // Complete listeners are dropped unheard here; when the sound ended by itself, CompleteStream
  // has already taken them out.
  OnComplete.clear();
  // Comes last, when the stream is already idle, because a listener may start another sound.
  OnStop.InvokeAndClear();
}

void AudioStream::Pause(bool pause) {
  if (!src) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio, "Pause is called on null AudioSource");
    return;
  }
  if (!playing) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio, "Pause is called on non-playing AudioStream");
    return;
  }
  if (pause == paused) return;
  // The flag serves the routines as the source's own pause does not: RunSequence and both waits
  // read it to hold their place.
  paused = pause;
  if (pause)
    src->pause();
  else
    src->unpause();
}

}  // namespace Quarn
