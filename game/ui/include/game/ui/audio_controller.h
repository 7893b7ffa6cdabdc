/*
 * Turns a sound name, a clip or a list of either into a request on the framework's audio base,
 * sets its group, volume and looping, then starts it, all in one expression. The plain calls
 * return the started sound, while those given an audio source also set a pitch and a listener and
 * return the seconds left. Volume, mute, stop and release calls skip the request and go straight
 * to the group's container. Every path turns the game's group into the framework's integer index,
 * and the helper structs at the end do the same for callers that hold a request or ask about a
 * group.
 */
#pragma once
// The game's door to the framework's audio: its three groups by name, and shortcuts that take
// them.
//
//   AudioController::PlaySound("Coin", StreamGroup::FX);
//   AudioController::EnableMusic(false);  // stored

#include <string>
#include <vector>

#include "quarn/audio/audio_controller_base.h"

namespace petshop {

// The numbers are the framework's group indexes, passed on by plain casts, so renumbering a value
// would send its sounds and settings to another group.
enum class StreamGroup { FX = 0, VOICE = 1, MUSIC = 2 };

// The using lines keep the base's overloads reachable, since a function declared here under the
// same name would otherwise hide them.
class AudioController : public Quarn::AudioControllerBase {
 public:
  using AudioControllerBase::GetGroup;
  using AudioControllerBase::IsSoundPlaying;
  using AudioControllerBase::Release;
  using AudioControllerBase::StopSound;

  // A scoped enum does not convert to int by itself, so the cast is what selects the base's
  // overload instead of calling this one again.
  static Quarn::AudioStreamContainer& GetGroup(StreamGroup group) {
    return AudioControllerBase::GetGroup(int(group));
  }
  // The group's volume, not stored (both argument orders).
  static void SetStreamsVolume(StreamGroup group, float volume) {
    GetGroup(group).SetVolume(volume, false);
  }
  // A float never converts implicitly to StreamGroup, so the swapped call resolves to the overload
  // above and cannot recurse.
  static void SetStreamsVolume(float volume, StreamGroup group) { SetStreamsVolume(group, volume); }
  static void MuteStreams(StreamGroup group, bool param, bool save_settings) {
    GetGroup(group).Mute(param, save_settings);
  }
  static int StopSound(const std::string& snd_name, StreamGroup group) {
    return GetGroup(group).StopSound(snd_name, 0);
  }
  static void Release(StreamGroup group) { GetGroup(group).Release(); }
  static float GetGroupVolume(StreamGroup group) { return GetGroup(group).Volume(); }
  // Gives the whole group's volume, not that of a single playing sound.
  static float GetStreamVolume(StreamGroup group) { return GetGroupVolume(group); }
  static bool IsSoundPlaying(const std::string& snd_name, StreamGroup group) {
    return GetGroup(group).IsSoundPlaying(snd_name, false);
  }
  // The flag is inverted on its way to the mute: EnableMusic(false) calls Mute(true, true).
  static void EnableMusic(bool param) { GetGroup(StreamGroup::MUSIC).Mute(!param, true); }

  // ---- one call from a sound to a started sound ----
  // The `interval` form puts that pause before every entry of `snd_name` (a pause entry or a
  // name that is not found counts too; only as many pauses as clips are kept).
  static Quarn::PlayingSound PlaySound(const std::string& snd_name, StreamGroup group,
                                       float volume_override = 1, bool loop = false) {
    return Chain(Play(std::vector<std::string>{snd_name}), group, volume_override, loop).Start();
  }
  static Quarn::PlayingSound PlaySound(const engine::ClipPtr& clip, StreamGroup group,
                                       float volume_override = 1, bool loop = false) {
    return Chain(Play(std::vector<engine::ClipPtr>{clip}), group, volume_override, loop).Start();
  }
  // The pauses are handed over as given; their number is not compared with the number of clips
  // here.
  static Quarn::PlayingSound PlaySound(const std::vector<engine::ClipPtr>& clips, StreamGroup group,
                                       std::vector<float> intervals, float volume_override = 1,
                                       bool loop = false) {
    return Chain(Play(clips), group, volume_override, loop).Intervals(std::move(intervals)).Start();
  }
  // One pause length serves the whole list, and zero or less starts the request with no intervals
  // added.
  static Quarn::PlayingSound PlaySound(const std::vector<std::string>& snd_name, StreamGroup group,
                                       float interval, float volume_override = 1,
                                       bool loop = false) {
    return WithInterval(Chain(Play(snd_name), group, volume_override, loop), snd_name, interval)
        .Start();
  }

  // The same on the caller's own source, with a pitch and a completion listener; they answer
  // the seconds left of the started sound (0.1 when nothing started).
  using Callback = Quarn::AudioHandler::Callback;
  static float PlaySound(const engine::Ref<engine::AudioSource>& custom_src,
                         const std::string& snd_name, StreamGroup group, float volume_override = 1,
                         bool loop = false, float pitch = 1, Callback on_complete = {}) {
    return OnSource(Chain(Play(std::vector<std::string>{snd_name}), group, volume_override, loop),
                    custom_src, pitch, std::move(on_complete));
  }
  static float PlaySound(const engine::Ref<engine::AudioSource>& custom_src,
                         const engine::ClipPtr& clip, StreamGroup group, float volume_override = 1,
                         bool loop = false, float pitch = 1, Callback on_complete = {}) {
    return OnSource(Chain(Play(std::vector<engine::ClipPtr>{clip}), group, volume_override, loop),
                    custom_src, pitch, std::move(on_complete));
  }
  static float PlaySound(const engine::Ref<engine::AudioSource>& custom_src,
                         const std::vector<engine::ClipPtr>& clips, StreamGroup group,
                         std::vector<float> intervals, float volume_override = 1, bool loop = false,
                         float pitch = 1, Callback on_complete = {}) {
    return OnSource(
        Chain(Play(clips), group, volume_override, loop).Intervals(std::move(intervals)),
        custom_src, pitch, std::move(on_complete));
  }
  static float PlaySound(const engine::Ref<engine::AudioSource>& custom_src,
                         const std::vector<std::string>& snd_name, StreamGroup group,
                         float interval, float volume_override = 1, bool loop = false,
                         float pitch = 1, Callback on_complete = {}) {
    return OnSource(
        WithInterval(Chain(Play(snd_name), group, volume_override, loop), snd_name, interval),
        custom_src, pitch, std::move(on_complete));
  }

 private:
  // Returns a reference to the request it was given. A temporary bound here dies at the end of the
  // caller's full expression, so Start must be called in that same expression and the reference
  // must not be stored.
  static Quarn::AudioHandler& Chain(Quarn::AudioHandler&& request, StreamGroup group, float volume,
                                    bool loop) {
    return request.Group(int(group)).Volume(volume).Loop(loop);
  }
  static Quarn::AudioHandler& WithInterval(Quarn::AudioHandler& request,
                                           const std::vector<std::string>& names, float interval) {
    // Three names with an interval of 0.5 add {0.5, 0.5, 0.5}, one pause per name, the first
    // included.
    if (interval > 0) request.AddIntervals(std::vector<float>(names.size(), interval));
    return request;
  }
  // Pitch and listener are set before Start, so both are in place when the sound begins.
  static float OnSource(Quarn::AudioHandler& request, const engine::Ref<engine::AudioSource>& src,
                        float pitch, Callback on_complete) {
    return request.Pitch(pitch).OnComplete(std::move(on_complete)).Start(src).TimeLeft();
  }
};

// The game's groups on a sound request.
struct AudioHandlerExtensions {
  // Takes a modifiable reference, so a temporary request cannot be passed directly; the returned
  // reference lets further settings be chained.
  static Quarn::AudioHandler& Group(Quarn::AudioHandler& handler, StreamGroup group) {
    return handler.Group(int(group));
  }
  static Quarn::AudioHandler& SetGroup(Quarn::AudioHandler& handler, StreamGroup group) {
    return Group(handler, group);
  }
  static Quarn::AudioStreamContainer& Container(StreamGroup group) {
    return AudioController::GetGroup(group);
  }
};

// Questions about a group of the game.
struct Common {
  static bool IsMusicLikeGroup(StreamGroup group) {
    return AudioController::GetGroup(group).IsMusicLike();
  }
  // The music group's mute for music-like groups, else the effects group's.
  static bool IsGroupSettingsMuted(StreamGroup group) {
    // The asked group's own mute is not read unless it is the one chosen: if VOICE is not
    // music-like, the answer is whether FX is muted, even when VOICE itself was muted separately.
    return AudioController::GetGroup(IsMusicLikeGroup(group) ? StreamGroup::MUSIC : StreamGroup::FX)
        .IsMuted();
  }
  static float GetGroupVolume(StreamGroup group) { return AudioController::GetGroupVolume(group); }
  static bool IsSoloGroup(StreamGroup group) { return AudioController::GetGroup(group).Solo(); }
};

}  // namespace petshop
