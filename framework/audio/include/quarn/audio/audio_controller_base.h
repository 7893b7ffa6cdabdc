#pragma once
// The framework's one entry to sound: the master volume and pause (the engine listener's
// own), the table of audio groups from the settings, and the factories of sound requests.
//
//   AudioControllerBase::Play({"Coin"}).Start();
//   AudioControllerBase::Play({"Hello", "||0.5", "World"}).LikeVoice().Start();  // a pause
//   AudioControllerBase::PlayMusic("Music", 1, true);
//
// Every entry point starts the controller on first use (master volume from preferences,
// the groups, the scene loader's events). When a scene transition covers the screen, every
// group that is not music-like stops and new sounds are refused until the next scene is more
// than half loaded. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/ui/rect_transform.h"
#include "quarn/audio/audio_handler.h"
#include "quarn/audio/audio_stream_container.h"

namespace Quarn {

class AudioControllerBase {
 public:
  static constexpr const char* main_volume_settings_pref = "QuarnMainVolume";
  static constexpr const char* PAUSE = "||";
  using SoundLookup = std::function<engine::ClipPtr(const std::string&)>;

  static AudioHandler Play(const std::vector<std::string>& names);
  static AudioHandler Play(const std::vector<engine::ClipPtr>& clips);
  static AudioHandler PlayRandom(const std::vector<std::string>& names);
  static AudioHandler PlayRandom(const std::vector<engine::ClipPtr>& clips);
  static PlayingSound PlayMusic(const std::string& name, float volume = 1, bool loop = true);
  static PlayingSound PlayMusic(const engine::ClipPtr& clip, float volume = 1, bool loop = true);
  static PlayingSound PlayVoice(const std::string& snd_name, float volume_override = 1,
                                bool loop = false);

  static void SetVolume(float volume, bool save_prefs);
  static float GetVolume();
  static void Mute(bool main_mute, bool save_prefs);
  static bool IsMuted();
  static void Pause(bool param);
  static bool IsPaused();
  static void SetSoundsVolume(float volume, bool save_prefs);
  static void SetMusicVolume(float volume, bool save_prefs);
  static void MuteAllStreams(bool mute, bool save_prefs);
  static void EnableSounds(bool enable, bool save_prefs) { MuteAllStreams(!enable, save_prefs); }
  static bool IsEnabledSounds();
  static int StopSound(const std::string& snd_name, float fade_duration = 0);
  static void Release(bool leave_music);
  static void ReleaseLeaveMusic();

  static AudioStreamContainer& GetGroup(int index);  // a valid group id
  static std::vector<AudioStreamContainer*> GetGroups();
  static std::vector<AudioStreamContainer*> GetGroups(bool music_like);
  static engine::ClipPtr GetSound(const std::string& snd_name);
  static bool IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence = false);

  // ---- scene changes ----
  // With false, covering the screen no longer stops sounds or refuses new ones (load
  // progress still refuses them).
  static void ReleaseOnChangeScene(bool enabled);
  // Whether a new sound may start now.
  static bool CheckValidPlay();
  // Replaces the scene loader's "is a level loading" answer (tests); empty restores it.
  static void SetLoadingLevelQuery(std::function<bool()> query);

  // Where sound names are looked up. Until a lookup is installed (localization), the clips
  // of the resource folder "Sounds/NonLanguage/" answer. A missing name logs
  // "Sound [name] not found!" and gives nothing.
  static void SetSoundLookup(SoundLookup lookup);
  // The lookup used until another is installed: the clips of "Sounds/NonLanguage/".
  static engine::ClipPtr DefaultLookup(const std::string& name);

  // The hidden menu's "Enable Music" toggle in `parent` (a row of small controls): on while
  // the MUSIC group is not muted; switching it mutes the group for this run only.
  static void AddMuteMusicToHiddenMenu(engine::ui::RectTransform& parent);

  // Starts the controller when it has not started (every entry point calls it).
  static void EnsureStarted();
  // Forgets every group and setting (tests, a new engine).
  static void Reset();

 private:
  static void Start();
};

}  // namespace Quarn
