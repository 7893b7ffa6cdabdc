/*
 * Implements a handle that refers to a playing stream without keeping it alive. Calls first
 * resolve the handle through Live(), which checks that the stream still exists, still plays and is
 * still in the generation recorded at construction. Access() adds a log message when that check
 * fails, so queries and setters on a finished sound fall back to a default or do nothing.
 */
#include "quarn/audio/playing_sound.h"

#include "quarn/audio/audio_controller_base.h"
#include "quarn/audio/audio_stream.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"

namespace Quarn {

PlayingSound::PlayingSound(const std::shared_ptr<AudioStream>& stream) {
  // A null or already stopped stream leaves the handle unbound, so Live() returns null from the
  // start.
  if (!stream || !stream->playing) return;
  stream_ = stream;
  generation_ = stream->Generation();
  allowWarnings_ = true;
}

const PlayingSound& PlayingSound::Empty() {
  static const PlayingSound empty;
  return empty;
}

std::shared_ptr<AudioStream> PlayingSound::Live() const {
  std::shared_ptr<AudioStream> s = stream_.lock();
  // The generation check catches a stream object that has moved on: a handle made at generation 4
  // is dead once Generation() gives 5, even if playing is true again.
  if (s && s->playing && s->Generation() == generation_) return s;
  return nullptr;
}

std::shared_ptr<AudioStream> PlayingSound::Access() const {
  std::shared_ptr<AudioStream> s = Live();
  // Dispose() clears allowWarnings_, so later calls on a disposed handle fail without logging.
  if (!s && allowWarnings_)
    QuarnDebugExtensions::Log(QuarnDebug::Audio,
                              "Can not access the stream because it is already completed!");
  return s;
}

bool PlayingSound::IsLive() const {
  return Live() != nullptr;
}
bool PlayingSound::IsPlaying() const {
  return IsLive();
}
bool PlayingSound::IsSequence() const {
  auto s = Live();
  return s && s->IsSequence();
}
bool PlayingSound::IsPaused() const {
  auto s = Access();
  return s && s->paused;
}
float PlayingSound::Volume() const {
  auto s = Access();
  return s ? s->volume_self : 1.0f;
}
void PlayingSound::Volume(float v) {
  // A negative volume means full volume: -0.5 is passed on as 1.0, while 0 stays 0.
  if (auto s = Access()) s->SetVolume(v < 0 ? 1.0f : v);
}
float PlayingSound::Pitch() const {
  auto s = Access();
  return s ? s->pitch_self : 1.0f;
}
void PlayingSound::Pitch(float p) {
  if (auto s = Access()) s->SetPitch(p);
}
bool PlayingSound::Mute() const {
  auto s = Access();
  return s && s->mute_self;
}
void PlayingSound::Mute(bool m) {
  if (auto s = Access()) s->SetMute(m);
}
bool PlayingSound::Loop() const {
  auto s = Access();
  if (!s) return false;
  // A current sequence keeps its own repeat count, so it takes precedence over the source's loop
  // flag; -1 stands for endless.
  if (const auto* seq = s->CurrentSequence()) return seq->repeats == -1;
  return s->src && s->src->loop();
}
void PlayingSound::Loop(bool loop) {
  if (auto s = Access()) s->SetLoops(loop ? -1 : 0);
}
int PlayingSound::Loops() const {
  auto s = Access();
  if (!s) return 0;
  if (const auto* seq = s->CurrentSequence()) return seq->repeats;
  // A plain source has only a loop flag, so the result here is either -1 or 0.
  return s->src && s->src->loop() ? -1 : 0;
}
void PlayingSound::Loops(int n) {
  if (auto s = Access()) s->SetLoops(n);
}
bool PlayingSound::IgnoreListenerPause() const {
  auto s = Access();
  return s && s->src && s->src->ignoreListenerPause();
}
engine::ClipPtr PlayingSound::Clip() const {
  auto s = Live();
  return s && s->src ? s->src->clip() : nullptr;
}
engine::MixerGroupPtr PlayingSound::MixerGroup() const {
  auto s = Access();
  return s && s->src ? s->src->mixerGroup() : nullptr;
}
void PlayingSound::MixerGroup(engine::MixerGroupPtr group) {
  if (auto s = Access()) s->SetOutputMixerGroup(std::move(group));
}
float PlayingSound::Length() const {
  auto s = Live();
  return s ? s->GetLength() : 0.1f;
}
float PlayingSound::TimeLeft() const {
  auto s = Access();
  return s ? s->GetTimeLeft() : 0.1f;
}
float PlayingSound::Time() const {
  auto s = Access();
  return s && s->src ? float(s->src->time()) : 0.0f;
}
void PlayingSound::Time(float t) {
  if (auto s = Access(); s && s->src) s->src->setTime(t);
}
void PlayingSound::OnComplete(Callback action) const {
  if (auto s = Access())
    s->OnComplete.push_back(std::move(action));
  else if (action)
    NextFrameCall::Add(std::move(action));
}
void PlayingSound::OnStop(Callback action) const {
  if (auto s = Access())
    s->OnStop.Add(std::move(action));
  else if (action)
    NextFrameCall::Add(std::move(action));
}
void PlayingSound::FadeVolume(float target, float duration, Callback callback) {
  if (auto s = Access()) s->SetSmoothVolume(duration, target, std::move(callback));
}
void PlayingSound::Pause(bool paused) {
  if (auto s = Access()) s->Pause(paused);
}
bool PlayingSound::TryGetSource(engine::Ref<engine::AudioSource>& source) const {
  source = {};
  auto s = Access();
  // Hands out the source only if it sits on the container's own sources object; otherwise the
  // caller gets false and an empty reference.
  if (!s || !s->src || &s->src->object() != s->container.SourcesObject()) return false;
  source = s->src;
  return true;
}
void PlayingSound::Stop() const {
  if (auto s = Live()) s->Stop();
}
void PlayingSound::Stop(float fade_duration) const {
  if (auto s = Live()) s->Stop(fade_duration);
}
void PlayingSound::Dispose() {
  stream_.reset();
  allowWarnings_ = false;
}

engine::WaitAwaiter PlayingSound::Wait() const {
  // The lambda holds a copy of the handle, so the wait outlives this object, and disposing the
  // original does not end it.
  if (IsLive()) return engine::whileTrue([self = *this] { return self.IsLive(); });
  // With no live sound, the wait lasts until CheckValidPlay() returns true.
  return engine::whileTrue([] { return !AudioControllerBase::CheckValidPlay(); });
}

bool operator==(const PlayingSound& a, const PlayingSound& b) {
  auto sa = a.Live(), sb = b.Live();
  // Two dead handles compare equal whatever they once played, so comparing with Empty() tests for
  // a finished sound; a dead and a live one differ.
  if (!sa || !sb) return !sa && !sb;
  return sa == sb && a.generation_ == b.generation_;
}

}  // namespace Quarn
