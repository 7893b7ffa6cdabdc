/*
 * Keeps the streams of one named group, together with the volume and mute state they share. A
 * change is stored in the group first and then pushed, because each stream works out its source's
 * values by asking the group. For a new sound, OnPrepareNewSound must run first, then GetEmpty or
 * StreamOn supplies the stream. Loops that stop streams go over a Snapshot, as a stopped stream
 * may leave the list. Event listeners outside the group can add to its counts.
 */
#include "quarn/audio/audio_stream_container.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/routine_handler.h"

namespace Quarn {
namespace {

constexpr float kFadeStep = 0.2f;  // seconds of real time between two steps of a group fade

}  // namespace

AudioStreamContainer::AudioStreamContainer(const AudioGroupSettings& settings, std::string name)
    : stream_type_name(std::move(name)), group_settings(settings) {
  solo_playing = group_settings.isSoloGroup;
  // A stored volume outside 0..1 (or not a number) is read as the nearest valid one.
  const float stored = Host::prefs().getFloat(settings_volume_pref + stream_type_name, 1.0f);
  // A stored 1.7 becomes 1 and -0.3 becomes 0, while NaN or an infinity becomes 1.
  volume = std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : 1.0f;
  mute = Host::prefs().getInt(settings_muted_pref + stream_type_name, 0) == 1;
  // Without an engine the parent stays unset, and GetEmpty makes it when a stream is needed.
  if (engine::Engine* eng = engine::Engine::current()) {
    engine::SceneObject* parent = eng->createObject("[" + stream_type_name + "] AudioSources");
    eng->markPersistent(*parent);
    src_parent = parent->ref();
  }
}

AudioStreamContainer::~AudioStreamContainer() {
  // The fade routine works on this object's fields, so it must not outlive it.
  RoutineHandler::Stop(fadeVolumeAction);
}

int AudioStreamContainer::RaiseCounter(const AtomicEvent<const std::string*, int&>& event,
                                       const std::string* name, int counter) {
  // Listeners get the counter by reference and may change it; a null name stands for all sounds.
  // An exception from a listener is logged, not passed to the caller.
  event.InvokeEach(
      [this](std::exception_ptr failure) {
        CatchedException::Log("Audio group " + stream_type_name, failure);
      },
      name, counter);
  return counter;
}

void AudioStreamContainer::RaiseVolumeChanged() {
  OnGroupVolumeChanged.InvokeEach(
      [this](std::exception_ptr failure) {
        CatchedException::Log("Audio group " + stream_type_name, failure);
      },
      VolumeMultiplierForStreams());
}

int AudioStreamContainer::StopSound(const std::string& snd_name, float fade_duration) {
  if (snd_name.empty()) return 0;
  QuarnDebugExtensions::Log(
      QuarnDebug::Audio, "StopSound " + snd_name + " with fade " + std::to_string(fade_duration));
  int counter = 0;
  // Finds the name anywhere in a sequence, which is then stopped as a whole.
  for (const auto& stream : Snapshot())
    if (stream->IsPlayingClip(snd_name, true)) {
      stream->Stop(fade_duration);
      ++counter;
    }
  return RaiseCounter(OnStopSound, &snd_name, counter);
}

void AudioStreamContainer::StopSounds(float fade_duration) {
  const auto streams = Snapshot();
  for (const auto& stream : streams) stream->Stop(fade_duration);
  RaiseCounter(OnStopSound, nullptr, int(streams.size()));
}

bool AudioStreamContainer::IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence) {
  if (snd_name.empty()) return false;
  for (const auto& stream : Snapshot())
    if (stream->IsPlayingClip(snd_name, searchInWholeSequence)) return true;
  return RaiseCounter(OnSoundPlayingRequest, &snd_name, 0) > 0;
}

bool AudioStreamContainer::IsSoundPlayingAny() {
  for (const auto& stream : Snapshot())
    if (stream->playing) return true;
  return RaiseCounter(OnSoundPlayingRequest, nullptr, 0) > 0;
}

std::optional<PlayingSound> AudioStreamContainer::GetPlaying(const std::string& snd_name) {
  if (snd_name.empty()) return std::nullopt;
  for (const auto& stream : Snapshot())
    if (stream->IsPlayingClip(snd_name, true)) return PlayingSound(stream);
  return std::nullopt;
}

std::vector<PlayingSound> AudioStreamContainer::GetAllPlaying() {
  std::vector<PlayingSound> out;
  for (const auto& stream : Snapshot())
    if (stream->playing) out.emplace_back(stream);
  return out;
}

void AudioStreamContainer::Mute(bool param, bool save_prefs) {
  mute = param;
  if (save_prefs) {
    Host::prefs().setInt(settings_muted_pref + stream_type_name, param ? 1 : 0);
    NextFrameCall::SavePrefs();
  }
  // Streams muted on their own are skipped, as the group's state cannot change their result.
  for (const auto& stream : Snapshot())
    if (!stream->mute_self) stream->ApplyMute();
  OnGroupMuted.Invoke(param);
}

void AudioStreamContainer::ApplyVolumeToStreams() {
  for (const auto& stream : Snapshot()) stream->ApplyVolume();
}

void AudioStreamContainer::SetVolume(float v, bool save_prefs) {
  if (save_prefs) {
    Host::prefs().setFloat(settings_volume_pref + stream_type_name, v);
    NextFrameCall::SavePrefs();
  }
  volume = v;
  ApplyVolumeToStreams();
  RaiseVolumeChanged();
}

engine::Routine AudioStreamContainer::FadeVolume(float target, float duration) {
  target = std::clamp(target, 0.0f, 1.0f);
  // Going from 1 to 0 over 2 s gives 1 / 2 * 0.2 = 0.1 per step, so ten steps. The first is taken
  // without waiting, so a duration of 0.2 s or less reaches the target on that step.
  const float step = std::fabs(volume - target) / duration * kFadeStep;
  for (;;) {
    if (volume == target) {
      fadeVolumeAction = {};
      co_return;
    }
    const float rest = target - volume;
    // A rest that float steps leave a hair above one step lands too, not one tiny step later.
    volume = std::fabs(rest) <= step * 1.0001f ? target : volume + (rest > 0 ? step : -step);
    ApplyVolumeToStreams();
    RaiseVolumeChanged();
    co_await engine::realSeconds(kFadeStep);
  }
}

void AudioStreamContainer::SetVolume(float v, float duration, bool save_prefs) {
  // Also keeps a zero duration away from the division in FadeVolume.
  if (duration <= 0) {
    SetVolume(v, save_prefs);
    return;
  }
  // The final value is stored at once, so the preference does not depend on the fade reaching its
  // end.
  if (save_prefs) {
    Host::prefs().setFloat(settings_volume_pref + stream_type_name, v);
    NextFrameCall::SavePrefs();
  }
  engine::RoutineHandle running = fadeVolumeAction;
  fadeVolumeAction = {};
  RoutineHandler::Stop(running);
  fadeVolumeAction = RoutineHandler::Start(FadeVolume(v, duration));
}

void AudioStreamContainer::HandleTimeScale(bool on) {
  handle_time_scale = on;
  // Puts back the unscaled pitch, so nothing scaled is left when the option goes off. When it goes
  // on, the scale comes in with the next ApplyPitch, which WaitForEndAudio calls each frame while
  // it waits.
  for (const auto& stream : Snapshot())
    if (stream->IsUsable()) stream->src->setPitch(stream->pitch_self);
}

void AudioStreamContainer::OnPrepareNewSound() {
  if (!solo_playing) return;
  const auto streams = Snapshot();
  // Starts at the number of streams and loses one for each that is spared: of three, with one
  // holding a complete listener, the event gets 2.
  int counter = int(streams.size());
  for (const auto& stream : streams) {
    // A sound that somebody waits on through OnComplete plays on, since Stop would discard that
    // listener unheard.
    if (!stream->OnComplete.empty()) {
      --counter;
      QuarnDebugExtensions::Error(QuarnDebug::Audio,
                                  "[" + stream_type_name + "] Sound " + stream->GetClipName() +
                                      " cannot be stopped due to SOLO playback, as it has "
                                      "listeners for OnComplete.");
    } else {
      // A fade of 0 stops within this call, so the stream is idle before GetEmpty looks for one.
      stream->Stop(0);
    }
  }
  RaiseCounter(OnStopSound, nullptr, counter);
}

std::shared_ptr<AudioStream> AudioStreamContainer::GetEmpty() {
  // A stream on a caller's own source is passed over even when idle; comparing the object with
  // src_parent tells the two kinds apart.
  for (const auto& stream : elements)
    if (stream->IsUsable() && !stream->playing && &stream->src->object() == src_parent.get())
      return stream;
  QuarnDebugExtensions::Log(QuarnDebug::Audio, "Creating new stream on group " + stream_type_name);
  if (!src_parent) {
    // The group's object went with its engine (a test that made a new one): make it again.
    engine::SceneObject* parent =
        engine::Engine::get().createObject("[" + stream_type_name + "] AudioSources");
    engine::Engine::get().markPersistent(*parent);
    src_parent = parent->ref();
  }
  auto* source = src_parent->addComponent<engine::AudioSource>();
  auto stream = std::make_shared<AudioStream>(source->ref<engine::AudioSource>(), *this);
  BindStream(stream);
  return stream;
}

std::shared_ptr<AudioStream> AudioStreamContainer::StreamOn(
    engine::Ref<engine::AudioSource> source) {
  // Bound so that group volume and mute reach the caller's source as well; Stop takes it out
  // again.
  auto stream = std::make_shared<AudioStream>(std::move(source), *this);
  BindStream(stream);
  return stream;
}

void AudioStreamContainer::BindStream(const std::shared_ptr<AudioStream>& stream) {
  // A null or already bound stream is ignored, so no stream is listed twice.
  if (stream && std::find(elements.begin(), elements.end(), stream) == elements.end())
    elements.push_back(stream);
}

void AudioStreamContainer::UnbindStream(const AudioStream& stream) {
  // This may release the last reference, so a caller that goes on using the stream must hold one,
  // as Stop does.
  std::erase_if(elements, [&](const auto& s) { return s.get() == &stream; });
}

}  // namespace Quarn
