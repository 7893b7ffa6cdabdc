#pragma once
// Per-language resources: the voiced sounds of the loaded language, the sounds that do not
// depend on the language, and the language that is ready. A storage announces a language
// through OnLanguageLoaded once its sounds are in place and its text load has started.

#include <map>
#include <string>

#include "quarn/core/safe_event.h"
#include "quarn/core/settings_types.h"
#include "quarn/localization/sound_clip.h"

namespace Quarn {

class LocalizationStorage {
 public:
  using SoundMap = std::map<std::string, SoundClipPtr>;  // lower-case name -> clip

  virtual ~LocalizationStorage() = default;

  static SafeEvent<Language>& OnLanguageLoaded();

  virtual void InitLanguage() = 0;
  virtual void InitLanguage(Language required_lang) = 0;
  // The ready language, or the detected one (without the availability check) until then.
  virtual Language GetLoadedLang() const;
  virtual bool IsLanguageReady() const { return loaded_lang != Language::None; }
  virtual bool TryGetSoundLang(const std::string& name, SoundClipPtr& result) const;
  // With no language-independent sounds at all: true with no clip (nothing to report).
  virtual bool TryGetSoundNonLang(const std::string& name, SoundClipPtr& result) const;

  void AddSound(const SoundClipPtr& clip, SoundMap& list);

  SoundMap language_sounds;
  SoundMap nonlanguage_sounds;

 protected:
  // Records `lang` as ready, starts its text load, saves it as the player's choice when asked,
  // and announces it. `None` is recorded and nothing else happens.
  void SetReadyLanguage(Language lang, bool save);

  Language loaded_lang = Language::None;
};

// Everything from the resource folder: sounds from "Sounds/MultiLanguage/<Language>/" and
// "Sounds/NonLanguage/".
class LocalizationResources : public LocalizationStorage {
 public:
  static constexpr const char* multilanguage_path = "Sounds/MultiLanguage/";
  static constexpr const char* nonlanguage_path = "Sounds/NonLanguage/";

  LocalizationResources();
  void InitLanguage() override;
  void InitLanguage(Language required_lang) override;

 private:
  void InitLanguageSounds(Language required_lang);
};

}  // namespace Quarn
