#pragma once
// The project's languages: which one the player sees, and how it is chosen on first start.
//
//   Languages::SetLanguage(Language::German);   // remembered in "CurrentLanguage"
//   Language now = Languages::GetLanguage();
//
// Detection: the player's saved choice when the project still offers it; else the device
// language (Catalan counts as Spanish, both Chinese variants as Chinese, Belarusian, Latvian,
// Lithuanian and Ukrainian as Russian when the project lacks them); else the main language
// (English when offered or when no list is set, otherwise the list's first entry).

#include <string>
#include <vector>

#include "engine/core/action.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

class Languages {
 public:
  static constexpr const char* settings_lang_pref = "CurrentLanguage";

  // Forwards to LocalizationManager's OnLanguageLoaded.
  static void AddOnLangChange(engine::Action<void(Language)> handler);
  static void RemoveOnLangChange(const engine::Action<void(Language)>& handler);

  static const std::vector<Language>& available_languages();
  static bool IsAvailable(Language lang);
  static int IndexOfLocalStorage(Language lang);
  static bool IsLocalStorage(Language lang) { return IndexOfLocalStorage(lang) >= 0; }

  static void SetLanguage(Language lang);
  // Exact (case-sensitive) member name among the available languages; no match: nothing.
  static void SetLanguageByName(const std::string& lname);
  static Language GetLanguage();
  static std::string GetLanguageName();
  static Language GetMainLanguage();
  // The next available language after the current one, wrapping; the current one when it is
  // not in the list.
  static Language GetNextLanguage();
  static Language GetSystemLanguage();
  static Language DetectLanguage(bool checkAvailable);
  static Language GetOverrideLanguage(Language target);
  static bool IsMuslim();

 private:
  friend class LocalizationStorage;
  static void SaveSetting(Language lang);
  static Language GetOSLanguage();
  static Language FinlterNotSupported(Language target);
  // The device's locale service on Android: the language's English name, parsed.
  static Language AskNativeLocale();
};

}  // namespace Quarn
