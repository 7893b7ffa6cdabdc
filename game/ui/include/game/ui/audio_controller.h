/*
 * Maps the game's three named groups onto the framework's numbered ones. Each shortcut taking a
 * StreamGroup goes through GetGroup, which casts it to int, and then acts on the container it
 * returns; PlaySound instead hands the number to the base class's play builder. Common holds
 * queries that read the same groups and keep no state.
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

// The values are the group numbers passed to the base class, so renumbering them redirects the
// shortcuts to other groups.
enum class StreamGroup { FX = 0, VOICE = 1, MUSIC = 2 };

// The using lines keep the base overloads callable, since a static of the same name declared here
// would otherwise hide them.
class AudioController : public Quarn::AudioControllerBase {
 public:
  using AudioControllerBase::GetGroup;
  using AudioControllerBase::IsSoundPlaying;
  using AudioControllerBase::Release;
  using AudioControllerBase::StopSound;

  static Quarn::AudioStreamContainer& GetGroup(StreamGroup group) {
    return AudioControllerBase::GetGroup(int(group));
  }
  static void SetStreamsVolume(StreamGroup group, float volume) {
    GetGroup(group).SetVolume(volume, false);
  }
  static void MuteStreams(StreamGroup group, bool param, bool save_settings) {
    GetGroup(group).Mute(param, save_settings);
  }
  static int StopSound(const std::string& snd_name, StreamGroup group) {
    return GetGroup(group).StopSound(snd_name, 0);
  }
  static void Release(StreamGroup group) { GetGroup(group).Release(); }
  static float GetGroupVolume(StreamGroup group) { return GetGroup(group).Volume(); }
  static bool IsSoundPlaying(const std::string& snd_name, StreamGroup group) {
    return GetGroup(group).IsSoundPlaying(snd_name, false);
  }
  // The flag is inverted into a mute: EnableMusic(false) calls Mute(true, true), the second true
  // saving the setting.
  static void EnableMusic(bool param) { GetGroup(StreamGroup::MUSIC).Mute(!param, true); }
  static Quarn::PlayingSound PlaySound(const std::string& snd_name, StreamGroup group,
                                       float volume_override = 1, bool loop = false) {
    return Play(std::vector<std::string>{snd_name})
        .Group(int(group))
        .Volume(volume_override)
        .Loop(loop)
        .Start();
  }
};

// Questions about a group of the game.
struct Common {
  static bool IsMusicLikeGroup(StreamGroup group) {
    return AudioController::GetGroup(group).IsMusicLike();
  }
  // The music group's mute for music-like groups, else the effects group's.
  static bool IsGroupSettingsMuted(StreamGroup group) {
    // A voice group that is not music-like answers with the effects mute, so muting VOICE alone
    // does not change the result.
    return AudioController::GetGroup(IsMusicLikeGroup(group) ? StreamGroup::MUSIC : StreamGroup::FX)
        .IsMuted();
  }
  static float GetGroupVolume(StreamGroup group) { return AudioController::GetGroupVolume(group); }
  static bool IsSoloGroup(StreamGroup group) { return AudioController::GetGroup(group).Solo(); }
};

}  // namespace petshop
