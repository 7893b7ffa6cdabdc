/*
 * Holds sound clips in two maps, one filled at construction and one refilled on a language change,
 * both keyed by lower-cased clip name. Clips come through a replaceable folder reader, which has
 * to be set before a LocalizationResources is built, or its constructor loads nothing. A language
 * switch clears and refills the language map, and SetReadyLanguage then starts the texts, saves
 * the choice if asked and tells the listeners.
 */
#include "quarn/localization/localization_storage.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "quarn/core/quarn_debug.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/localization_manager.h"

namespace Quarn {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

bool Lookup(const LocalizationStorage::SoundMap& map, const std::string& name,
            SoundClipPtr& result) {
  // AddSound stored the keys in lower case, so the wanted name is lowered too; "Click" and "click"
  // find the same clip.
  const auto it = map.find(Lower(name));
  result = it == map.end() ? nullptr : it->second;
  return it != map.end();
}

SoundClips::FolderReader& folderReader() {
  static SoundClips::FolderReader reader;
  return reader;
}

}  // namespace

// ---- sound clips --------------------------------------------------------------------------------

void SoundClips::SetFolderReader(FolderReader reader) {
  folderReader() = std::move(reader);
}

std::vector<SoundClipPtr> SoundClips::LoadFolder(const std::string& folder) {
  return folderReader() ? folderReader()(folder) : std::vector<SoundClipPtr>{};
}

// ---- the storage --------------------------------------------------------------------------------

SafeEvent<Language>& LocalizationStorage::OnLanguageLoaded() {
  static SafeEvent<Language> event;
  return event;
}

Language LocalizationStorage::GetLoadedLang() const {
  return loaded_lang != Language::None ? loaded_lang : Languages::DetectLanguage(false);
}

bool LocalizationStorage::TryGetSoundLang(const std::string& name, SoundClipPtr& result) const {
  return Lookup(language_sounds, name, result);
}

bool LocalizationStorage::TryGetSoundNonLang(const std::string& name, SoundClipPtr& result) const {
  // With no clips in this map at all, a lookup counts as answered: it returns true with a null
  // clip, so callers must test result as well.
  if (nonlanguage_sounds.empty()) {
    result = nullptr;
    return true;
  }
  return Lookup(nonlanguage_sounds, name, result);
}

void LocalizationStorage::AddSound(const SoundClipPtr& clip, SoundMap& list) {
  if (!clip) return;
  // emplace keeps the first clip of a name; a later one, even if it differs just in case, is
  // reported and not stored.
  if (!list.emplace(Lower(clip->name), clip).second)
    QuarnDebugExtensions::Exception(QuarnDebug::Localization,
                                    "Can't add sound [" + clip->name + "]",
                                    std::invalid_argument("a sound of that name is there"));
}

void LocalizationStorage::SetReadyLanguage(Language lang, bool save) {
  // Set before the event, so a listener that asks GetLoadedLang gets the new language. None ends
  // the call on the next line, with nothing saved or announced.
  loaded_lang = lang;
  if (lang == Language::None) return;
  LocalizationManager::InitLanguageText(lang);
  if (save) Languages::SaveSetting(lang);
  if (OnLanguageLoaded()) OnLanguageLoaded().Invoke(lang);
}

// ---- from the resource folder -------------------------------------------------------------------

LocalizationResources::LocalizationResources() {
  for (const SoundClipPtr& clip : SoundClips::LoadFolder(nonlanguage_path))
    AddSound(clip, nonlanguage_sounds);
}

void LocalizationResources::InitLanguage() {
  InitLanguage(Languages::DetectLanguage(true));
}

void LocalizationResources::InitLanguage(Language required_lang) {
  if (required_lang == loaded_lang) return;
  if (Languages::IsAvailable(required_lang)) return InitLanguageSounds(required_lang);
  QuarnDebugExtensions::Error(QuarnDebug::Localization,
                              "Language are not available for project " + EnumName(required_lang));
  // The current language is announced again without being saved; if none was loaded yet, the call
  // ends at None.
  SetReadyLanguage(loaded_lang, false);
}

void LocalizationResources::InitLanguageSounds(Language required_lang) {
  language_sounds.clear();
  const std::vector<SoundClipPtr> clips =
      SoundClips::LoadFolder(std::string(multilanguage_path) + EnumName(required_lang) + "/");
  QuarnDebugExtensions::Log(QuarnDebug::Localization,
                            "Initialization resources for " + EnumName(required_lang));
  // The map is filled before SetReadyLanguage raises the event, so listeners already find the new
  // clips.
  for (const SoundClipPtr& clip : clips) AddSound(clip, language_sounds);
  SetReadyLanguage(required_lang, true);
}

}  // namespace Quarn
