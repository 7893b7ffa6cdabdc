/*
 * Keeps one process-wide controller state, built on first use, and turns sound names or clips into
 * requests that a group's stream later plays. Master volume and pause go straight to the engine's
 * listener, while mute, group volume and stopping fan out over the groups made from the settings
 * table. Names pass through the installed lookup, or the default folder table, before a request is
 * built. Scene loader events close and reopen a gate that CheckValidPlay answers from. The lookup
 * and the loading query can be set before the start, because Start leaves both alone.
 */
#include "quarn/audio/audio_controller_base.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/resources.h"
#include "quarn/core/ads_interop.h"
#include "quarn/core/audio_core_bridge.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/host.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/scenes/scene_loader_base.h"

namespace Quarn {
namespace {

// Lives in one static object whose address never changes, which the event handlers rely on: they
// are bound to this address, and Reset assigns a fresh value in place instead of replacing the
// object.
struct ControllerState {
  void transitionStart();
  void loadProgress(float progress);

  bool started = false;
  bool valid_play = true;
  // The position in this list is the group id. Held by pointer because streams keep a reference to
  // their container, so a container must not move when the list grows.
  std::vector<std::unique_ptr<AudioStreamContainer>> groups;
  // Empty means the scene loader is asked.
  std::function<bool()> isLoadingLevel;
  AudioControllerBase::SoundLookup lookup;
  std::optional<std::map<std::string, engine::ClipPtr>> nonLanguage;  // lower-case names
};

ControllerState& state() {
  static ControllerState s;
  return s;
}

std::string lower(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
  // non-ASCII names would give where char is signed.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

// A pause entry's seconds, read in the C number format whatever the device's locale.
std::optional<float> parsePause(std::string_view text) {
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The whole text must be one finite number: "0.5" gives 0.5, while "", "0,5" and "inf" give
  // nothing and the caller then adds no pause.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The handlers on the scene loader's events, with identities so that they can be taken off.
SafeEvent<>::Delegate transitionHandler();
SceneLoaderBase::ProgressListener progressHandler();

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

}  // namespace

void AudioControllerBase::EnsureStarted() {
  if (!state().started) Start();
}

void AudioControllerBase::Start() {
  ControllerState& s = state();
  // Set before the rest so that a call to EnsureStarted from within the start, such as GetGroups
  // in the handler below, returns at once and does not start again.
  s.started = true;
  s.valid_play = true;
  float volume = Host::prefs().getFloat(main_volume_settings_pref, 1.0f);
  // Finiteness is tested first because clamp would let NaN through. A stored 1.7 becomes 1, -0.2
  // becomes 0, and NaN or infinity becomes 1.
  volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  engine::AudioListener::setVolume(volume);
  engine::AudioListener::setPause(false);
  AdsInterop::muteSounds(volume < 0.01f);
  const auto& table = QuarnSettings::settings().audio_groups;
  for (size_t i = 0; i < table.size(); ++i)
    s.groups.push_back(std::make_unique<AudioStreamContainer>(
        table[i], AudioGroupSettings::GetDefaultNameGroup(int(i))));
  SceneLoaderBase::OnScreenObscured().Add(transitionHandler());
  SceneLoaderBase::AddLoadProgressListener(progressHandler());
  // The groups are fetched at each call and not captured, so the handler holds no pointers that
  // Reset would leave dangling.
  AudioCoreBridge::SetHandler([](bool handle) {
    for (AudioStreamContainer* g : GetGroups()) g->HandleTimeScale(handle);
  });
}

void AudioControllerBase::Reset() {
  SceneLoaderBase::OnScreenObscured().Remove(transitionHandler());
  SceneLoaderBase::RemoveLoadProgressListener(progressHandler());
  state().groups.clear();  // before the rest: their streams may still call back
  state() = ControllerState{};
  AudioCoreBridge::Reset();
}

// The screen is covered: effects and voices stop, and nothing new starts for now.
void ControllerState::transitionStart() {
  AudioControllerBase::ReleaseLeaveMusic();
  valid_play = false;
}
void ControllerState::loadProgress(float progress) {
  // Each report sets the gate anew: 0.5 still refuses, 0.51 allows. This works even when
  // ReleaseOnChangeScene(false) has taken off the transition handler.
  valid_play = progress > 0.5f;
}

// ---- requests ----------------------------------------------------------------------------

AudioHandler AudioControllerBase::Play(const std::vector<std::string>& names) {
  EnsureStarted();
  if (names.empty()) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio,
                                "ArgumentNull - Audio clip names can not be empty!");
    return AudioHandler();
  }
  // A single name is not checked for the pause prefix: "||1" on its own is looked up as a sound.
  if (names.size() == 1) {
    engine::ClipPtr clip = GetSound(names[0]);
    return clip ? AudioHandler({clip}) : AudioHandler();
  }
  std::vector<engine::ClipPtr> clips;
  std::vector<float> intervals;
  // Seconds gathered since the last found clip. {"Hello", "||0.5", "World"} gives the intervals
  // {0, 0.5}. Pauses in a row add up, and a name that is not found leaves the sum standing, so in
  // {"A", "||0.5", "Missing", "||0.2", "B"} the wait before B is 0.7.
  float pending = 0;
  for (const std::string& name : names) {
    // A starts-with test; the 2 below is the length of PAUSE and has to change with it.
    if (name.rfind(PAUSE, 0) == 0) {
      if (auto seconds = parsePause(std::string_view(name).substr(2))) pending += *seconds;
      continue;
    }
    if (engine::ClipPtr clip = GetSound(name)) {
      intervals.push_back(pending);
      clips.push_back(std::move(clip));
      pending = 0;
    }
  }
  if (clips.empty()) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio,
                                "No sound was found for a queue! Sound Names: " + joined(names));
    return AudioHandler();
  }
  // A pause after the last clip becomes one extra interval: {"A", "||1"} gives one clip and the
  // intervals {0, 1}.
  if (pending > 0) intervals.push_back(pending);
  AudioHandler request(std::move(clips));
  request.Intervals(std::move(intervals));
  return request;
}

AudioHandler AudioControllerBase::Play(const std::vector<engine::ClipPtr>& clips) {
  EnsureStarted();
  if (clips.empty()) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio, "ArgumentNull - AudioClips can not be empty!");
    return AudioHandler();
  }
  // Only the first clip is checked; later null entries stay in the request.
  if (!clips.front()) {
    QuarnDebugExtensions::Error(QuarnDebug::Audio,
                                "You're trying to play a NULL AudioClip! Check it.");
    return AudioHandler();
  }
  return AudioHandler(clips);
}

namespace {
// The result is used as an index without a check, so callers turn away an empty list first.
size_t randomIndex(size_t count) {
  return size_t(engine::gameRandom().range(0, int(count)));
}
}  // namespace

AudioHandler AudioControllerBase::PlayRandom(const std::vector<std::string>& names) {
  if (names.empty()) return Play(names);  // the same error as an empty list
  // The pick goes through the single-name path, so a pause entry in the list would be looked up as
  // a sound name.
  return Play(std::vector<std::string>{names[randomIndex(names.size())]});
}

AudioHandler AudioControllerBase::PlayRandom(const std::vector<engine::ClipPtr>& clips) {
  if (clips.empty()) return Play(clips);
  return Play(std::vector<engine::ClipPtr>{clips[randomIndex(clips.size())]});
}

namespace {
// One sound in `group`, joining the one that plays already.
PlayingSound startSingle(AudioHandler request, int group, float volume, bool loop) {
  // Start comes last because Group and AllowDuplicate refuse changes once the sound has started.
  return request.Group(group).Volume(volume).AllowDuplicate(false).Loop(loop).Start();
}
}  // namespace

PlayingSound AudioControllerBase::PlayMusic(const std::string& name, float volume, bool loop) {
  return startSingle(Play(std::vector<std::string>{name}), AudioGroupSettings::MUSIC, volume, loop);
}

PlayingSound AudioControllerBase::PlayMusic(const engine::ClipPtr& clip, float volume, bool loop) {
  return startSingle(Play(std::vector<engine::ClipPtr>{clip}), AudioGroupSettings::MUSIC, volume,
                     loop);
}

PlayingSound AudioControllerBase::PlayVoice(const std::string& snd_name, float volume_override,
                                            bool loop) {
  return startSingle(Play(std::vector<std::string>{snd_name}), AudioGroupSettings::VOICE,
                     volume_override, loop);
}

// ---- master volume and pause ---------------------------------------------------------------

void AudioControllerBase::SetVolume(float volume, bool save_prefs) {
  EnsureStarted();
  // The value is passed on as given; a stored one is brought into 0..1 when Start reads it back.
  engine::AudioListener::setVolume(volume);
  if (save_prefs) {
    Host::prefs().setFloat(main_volume_settings_pref, volume);
    // Ads follow saved changes only, so a temporary SetVolume(0, false) leaves their sound as it
    // was.
    AdsInterop::muteSounds(volume < 0.01f);
  }
}

float AudioControllerBase::GetVolume() {
  EnsureStarted();
  return engine::AudioListener::volume();
}

void AudioControllerBase::Mute(bool main_mute, bool save_prefs) {
  // Unmuting sets full volume and does not bring back the earlier one: 0.4, then mute, then unmute
  // ends at 1.
  SetVolume(main_mute ? 0.0f : 1.0f, save_prefs);
}

bool AudioControllerBase::IsMuted() {
  // Compares with exactly 0, so a volume of 0.005 counts as not muted here although ads are muted
  // below 0.01.
  return GetVolume() == 0;
}

void AudioControllerBase::Pause(bool param) {
  EnsureStarted();
  engine::AudioListener::setPause(param);
}

bool AudioControllerBase::IsPaused() {
  EnsureStarted();
  return engine::AudioListener::paused();
}

void AudioControllerBase::SetSoundsVolume(float volume, bool save_prefs) {
  for (AudioStreamContainer* g : GetGroups(false)) g->SetVolume(volume, save_prefs);
}

void AudioControllerBase::SetMusicVolume(float volume, bool save_prefs) {
  for (AudioStreamContainer* g : GetGroups(true)) g->SetVolume(volume, save_prefs);
}

void AudioControllerBase::MuteAllStreams(bool mute, bool save_prefs) {
  for (AudioStreamContainer* g : GetGroups()) g->Mute(mute, save_prefs);
}

bool AudioControllerBase::IsEnabledSounds() {
  // Sounds count as enabled when the master volume is not 0 and at least one group is unmuted;
  // with no groups the answer is false.
  if (GetVolume() == 0) return false;
  for (AudioStreamContainer* g : GetGroups())
    if (!g->IsMuted()) return true;
  return false;
}

int AudioControllerBase::StopSound(const std::string& snd_name, float fade_duration) {
  int total = 0;
  // Adds up the groups' answers, which their OnStopSound listeners may have changed.
  for (AudioStreamContainer* g : GetGroups()) total += g->StopSound(snd_name, fade_duration);
  return total;
}

void AudioControllerBase::Release(bool leave_music) {
  if (leave_music) {
    ReleaseLeaveMusic();
    return;
  }
  for (AudioStreamContainer* g : GetGroups()) g->Release();
}

void AudioControllerBase::ReleaseLeaveMusic() {
  for (AudioStreamContainer* g : GetGroups(false)) g->Release();
}

// ---- groups and sounds ---------------------------------------------------------------------

AudioStreamContainer& AudioControllerBase::GetGroup(int index) {
  EnsureStarted();
  auto& groups = state().groups;
  if (index < 0 || size_t(index) >= groups.size())
    throw ArgumentException("audio group " + std::to_string(index) + " is not in the table of " +
                                std::to_string(groups.size()) + " groups",
                            "index");
  return *groups[size_t(index)];
}

// The list is a fresh copy, but the pointers in it belong to the controller and are valid until
// Reset.
std::vector<AudioStreamContainer*> AudioControllerBase::GetGroups() {
  EnsureStarted();
  std::vector<AudioStreamContainer*> out;
  for (auto& g : state().groups) out.push_back(g.get());
  return out;
}

std::vector<AudioStreamContainer*> AudioControllerBase::GetGroups(bool music_like) {
  std::vector<AudioStreamContainer*> out;
  for (AudioStreamContainer* g : GetGroups())
    if (g->IsMusicLike() == music_like) out.push_back(g);
  return out;
}

bool AudioControllerBase::IsSoundPlaying(const std::string& snd_name, bool searchInWholeSequence) {
  for (AudioStreamContainer* g : GetGroups())
    if (g->IsSoundPlaying(snd_name, searchInWholeSequence)) return true;
  return false;
}

void AudioControllerBase::SetSoundLookup(SoundLookup lookup) {
  state().lookup = std::move(lookup);
}

engine::ClipPtr AudioControllerBase::DefaultLookup(const std::string& name) {
  ControllerState& s = state();
  // The folder is read once, at the first lookup, and even an empty result is kept, so files added
  // later are not seen until Reset. Of two names that differ only in case, the first one loaded
  // wins.
  if (!s.nonLanguage) {
    s.nonLanguage.emplace();
    for (auto& [stem, clip] :
         engine::loadClipFolder(engine::Resources::resourceFolder() / "Sounds" / "NonLanguage"))
      s.nonLanguage->emplace(lower(stem), clip);
  }
  auto it = s.nonLanguage->find(lower(name));
  if (it != s.nonLanguage->end()) return it->second;
  engine::Log::error("Sound [" + name + "] not found!");
  return nullptr;
}

engine::ClipPtr AudioControllerBase::GetSound(const std::string& snd_name) {
  const SoundLookup& lookup = state().lookup;
  // An installed lookup gets the name unchanged; ignoring case is a feature of the default one
  // only.
  return lookup ? lookup(snd_name) : DefaultLookup(snd_name);
}

// ---- scene changes ----------------------------------------------------------------------

namespace {
SafeEvent<>::Delegate transitionHandler() {
  return SafeEvent<>::Delegate::bind(&state(), &ControllerState::transitionStart);
}
SceneLoaderBase::ProgressListener progressHandler() {
  return SceneLoaderBase::ProgressListener::bind(&state(), &ControllerState::loadProgress);
}
}  // namespace

void AudioControllerBase::ReleaseOnChangeScene(bool enabled) {
  EnsureStarted();
  // Removed first in both cases, so repeated calls with true leave one registration and the sounds
  // are not released twice. The controller is started before this because Start adds the handler
  // itself and would otherwise undo a false.
  SceneLoaderBase::OnScreenObscured().Remove(transitionHandler());
  if (enabled) SceneLoaderBase::OnScreenObscured().Add(transitionHandler());
}

void AudioControllerBase::SetLoadingLevelQuery(std::function<bool()> query) {
  state().isLoadingLevel = std::move(query);
}

bool AudioControllerBase::CheckValidPlay() {
  EnsureStarted();
  ControllerState& s = state();
  const bool loading = s.isLoadingLevel ? s.isLoadingLevel() : SceneLoaderBase::IsLoadingLevel();
  // Reopens the gate when no level is loading. Without it, a covered screen with no load after it,
  // or a load whose last report was 0.5 or less, would keep new sounds refused.
  if (!s.valid_play && !loading) s.valid_play = true;
  return s.valid_play;
}

}  // namespace Quarn
