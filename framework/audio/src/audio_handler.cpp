/*
 * Gathers the settings for one clip or a sequence through chained setters and turns them into a
 * PlayingSound. Before a sound plays, setters just store values; while one plays, some are also
 * passed on to it and others are refused with an error. The starting methods meet in
 * InternalStart, which finds the group, joins a duplicate that already plays or takes a stream,
 * and gives this handler to AudioStream::Play. Listeners added earlier are handed over there.
 */
#include "quarn/audio/audio_handler.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/platform/application.h"
#include "quarn/audio/audio_controller_base.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/routine_handler.h"

namespace Quarn {

AudioHandler::AudioHandler(std::vector<engine::ClipPtr> clips, const char* file, int line,
                           const char* function)
    : audio_clips(std::move(clips)) {
  if (engine::Application::isEditor() && !audio_clips.empty())
    start_call_stack = std::string(file) + ":" + std::to_string(line) + " " + function;
}

// ---- configuration -------------------------------------------------------------------------

bool AudioHandler::IsStarted() const {
  return playingSound.IsPlaying();
}

// Guards settings that take effect at the start. A refusal logs an error and leaves the old value,
// and the call chain goes on.
bool AudioHandler::CheckAllowSetBefore(const char* variable_name) const {
  if (!IsStarted()) return true;
  QuarnDebugExtensions::Error(QuarnDebug::Audio,
                              std::string("Can't be changed ") + variable_name + " after start");
  return false;
}

AudioHandler& AudioHandler::Group(int index) {
  if (CheckAllowSetBefore("Group")) stream_group_id = index;
  return *this;
}

AudioHandler& AudioHandler::Volume(float v) {
  // A negative volume means full volume, not silence; values above 1 are kept as given.
  if (v < 0) v = 1;
  volume = v;
  if (IsStarted()) playingSound.Volume(v);
  return *this;
}

AudioHandler& AudioHandler::Loop(bool on) {
  loop = on;
  repeats = on ? -1 : 0;
  if (IsStarted()) playingSound.Loop(on);
  return *this;
}

AudioHandler& AudioHandler::Loops(int repetitions) {
  // A negative count repeats without end, while 0 and 1 both give one pass and 3 gives three.
  loop = repetitions < 0;
  repeats = repetitions;
  if (IsStarted()) playingSound.Loops(repetitions);
  return *this;
}

AudioHandler& AudioHandler::Pitch(float p) {
  pitch = p;
  if (IsStarted()) playingSound.Pitch(p);
  return *this;
}

AudioHandler& AudioHandler::OnComplete(Callback action) {
  if (IsStarted())
    playingSound.OnComplete(std::move(action));
  else if (action)
    complete_action.push_back(std::move(action));
  return *this;
}

AudioHandler& AudioHandler::OnStop(Callback action) {
  if (IsStarted())
    playingSound.OnStop(std::move(action));
  else if (action)
    stop_action.push_back(std::move(action));
  return *this;
}

AudioHandler& AudioHandler::MixerGroup(engine::MixerGroupPtr group) {
  mixer_group = group;
  if (IsStarted()) playingSound.MixerGroup(std::move(group));
  return *this;
}

AudioHandler& AudioHandler::IgnorePause(bool on) {
  if (CheckAllowSetBefore("Ignore Pause")) ignore_pause = on;
  return *this;
}

AudioHandler& AudioHandler::Intervals(std::vector<float> list) {
  if (CheckAllowSetBefore("Intervals")) intervals = std::move(list);
  return *this;
}

AudioHandler& AudioHandler::AddIntervals(const std::vector<float>& list) {
  if (list.empty() || !CheckAllowSetBefore("Intervals")) return *this;
  // Adds entry by entry over the common length: {1, 2} plus {0.5, 0.5, 3} gives {1.5, 2.5}, and
  // the surplus 3 is dropped. With nothing stored yet, the whole list is taken over.
  if (intervals && !intervals->empty()) {
    const size_t n = std::min(intervals->size(), list.size());
    for (size_t i = 0; i < n; ++i) (*intervals)[i] += list[i];
  } else {
    intervals = list;
  }
  return *this;
}

AudioHandler& AudioHandler::AllowDuplicate(bool on) {
  if (CheckAllowSetBefore("AllowDuplicate")) duplicates_allowed = on;
  return *this;
}

AudioHandler& AudioHandler::StartTime(float seconds) {
  if (CheckAllowSetBefore("StartTime")) start_time = seconds;
  return *this;
}

AudioHandler& AudioHandler::DisableManagedStopCall() {
  // For a single clip this leaves out the end watch, so its natural end does not complete the
  // stream. Sequences do not look at the flag.
  managed_call_stop = false;
  return *this;
}

AudioHandler& AudioHandler::DisableWarning() {
  start_call_stack.reset();
  return *this;
}

// Length of one pass, without repeats. Clips of 2 s and 3 s at pitch 2 with intervals {0, 1} and a
// frame time of 0 give 0.1 + 1 + 1 + 1.5 = 3.6 s; intervals are not divided by the pitch.
float AudioHandler::CalculateFullLength() const {
  float length = 0.1f;
  if (audio_clips.empty()) return length;
  const engine::Engine* eng = engine::Engine::current();
  const float frame = eng ? eng->time().deltaTime : 0.0f;
  float p = std::fabs(pitch);
  if (!(p > 0) || !std::isfinite(p)) p = 1;  // a frozen or broken pitch never gives infinity
  float pending = 0;
  for (size_t i = 0; i < audio_clips.size(); ++i) {
    // The interval of a missing clip is carried to the next one, since RunSequence waits it out
    // before skipping the clip.
    if (intervals && i < intervals->size()) pending += (*intervals)[i];
    if (!audio_clips[i]) continue;
    length += frame + pending + float(audio_clips[i]->length()) / p;
    pending = 0;
  }
  return length + pending;
}

// ---- starting ------------------------------------------------------------------------------

PlayingSound AudioHandler::InternalStart(engine::Ref<engine::AudioSource> source) {
  start_call_stack.reset();
  if (audio_clips.empty()) {
    // Having nothing to play counts as completed and stopped, but the listeners go through
    // NextFrameCall so that they do not run inside Start.
    for (const Callback& a : complete_action) NextFrameCall::Add(a);
    for (const Callback& a : stop_action) NextFrameCall::Add(a);
    playingSound = PlayingSound::Empty();
    return playingSound;
  }
  if (!AudioControllerBase::CheckValidPlay()) {
    // Refused while a scene loads: the stop listeners still hear of it, across the scene
    // change that is on its way.
    if (!stop_action.empty()) {
      const std::vector<Callback> listeners = stop_action;
      DelayedCallHandler::Invoke(this, Callback([listeners] {
                                   for (const Callback& a : listeners) a();
                                 }),
                                 1.0f, /*realtime=*/false, /*undestroyable=*/true);
    }
    playingSound = PlayingSound::Empty();
    return playingSound;
  }
  AudioStreamContainer& group = AudioControllerBase::GetGroup(stream_group_id);
  const engine::ClipPtr& first = audio_clips.front();
  if (!duplicates_allowed && first) {
    // Finds the first clip's name inside whole sequences too. A hit is not restarted; it takes on
    // the new listeners, volume, pitch, mixer group and looping.
    if (std::optional<PlayingSound> existing = group.GetPlaying(first->name())) {
      for (const Callback& a : complete_action) existing->OnComplete(a);
      for (const Callback& a : stop_action) existing->OnStop(a);
      existing->Volume(volume);
      existing->Pitch(pitch);
      existing->MixerGroup(mixer_group);
      if (existing->IsSequence())
        existing->Loops(repeats);
      else
        existing->Loop(loop);
      playingSound = *existing;
      return playingSound;
    }
  }
  // Comes before the stream is chosen, so that a solo group can free a stream for GetEmpty to
  // reuse and does not stop the new sound itself.
  group.OnPrepareNewSound();
  std::shared_ptr<AudioStream> stream = source ? group.StreamOn(source) : group.GetEmpty();
  // The single path can loop endlessly on the source, but counted repeats and intervals need the
  // sequence routine. One clip with repeats = 3 is therefore a sequence; with repeats = -1 it is
  // not.
  const bool firstOnly =
      audio_clips.size() <= 1 && repeats <= 1 && (!intervals || intervals->empty());
  playingSound = stream->Play(*this, firstOnly);
  complete_action.clear();  // they belong to the stream now
  return playingSound;
}

PlayingSound AudioHandler::Start() {
  return InternalStart({});
}

PlayingSound AudioHandler::Start(engine::Ref<engine::AudioSource> source) {
  return InternalStart(std::move(source));
}

PlayingSound AudioHandler::Playing() {
  if (!IsStarted()) return Start();
  return playingSound;
}

float AudioHandler::StartAndGetSeconds() {
  if (IsStarted()) return playingSound.TimeLeft();
  PlayingSound started = Start();
  return started.IsLive() ? started.Length() : 0.1f;
}

std::optional<PlayingSound> AudioHandler::StartPhrase(engine::Action<void(bool)> animation) {
  if (!IsStarted()) LikeVoice();
  // A muted group neither starts the line nor touches the animation.
  if (AudioControllerBase::GetGroup(stream_group_id).IsMuted()) return std::nullopt;
  if (animation) {
    animation(true);
    // Every end of the line, completed or stopped or refused, reaches the stop listeners.
    OnStop(Callback([animation] { animation(false); }));
  }
  return Playing();
}

}  // namespace Quarn
