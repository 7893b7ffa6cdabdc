/*
 * Decides which language to use and passes switches on to LocalizationManager. Detection prefers
 * the saved choice, then the device language, then a related language, then the main one. The
 * lists of offered languages are read from QuarnSettings on every call. Storing a choice is a
 * separate step: SetLanguage here does not call SaveSetting.
 */
#include "quarn/localization/languages.h"

#include <algorithm>

#include "engine/platform/application.h"
#include "engine/platform/native_bridge.h"
#include "engine/platform/preferences.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/localization_manager.h"

namespace Quarn {

void Languages::AddOnLangChange(engine::Action<void(Language)> handler) {
  LocalizationManager::OnLanguageLoaded().Add(std::move(handler));
}

void Languages::RemoveOnLangChange(const engine::Action<void(Language)>& handler) {
  LocalizationManager::OnLanguageLoaded().Remove(handler);
}

const std::vector<Language>& Languages::available_languages() {
  return QuarnSettings::settings().available_languages;
}

bool Languages::IsAvailable(Language lang) {
  const auto& list = available_languages();
  return std::find(list.begin(), list.end(), lang) != list.end();
}

// Gives the position of the first match, or -1 when the language is not listed. None is -1 even if
// the list contains it.
int Languages::IndexOfLocalStorage(Language lang) {
  if (lang == Language::None) return -1;
  const auto& list = QuarnSettings::settings().localized_local_storage;
  const auto it = std::find(list.begin(), list.end(), lang);
  return it == list.end() ? -1 : int(it - list.begin());
}

void Languages::SaveSetting(Language lang) {
  // The enum's number is what gets stored, so renumbering Language would change the meaning of
  // saved choices. DetectLanguage reads 0 as no choice.
  engine::Preferences::shared().setInt(settings_lang_pref, int(lang));
  // Only the write-out waits for the next frame.
  NextFrameCall::Add([] { engine::Preferences::shared().save(); });
}

void Languages::SetLanguage(Language lang) {
  QuarnDebugExtensions::Log(QuarnDebug::Localization, "SetLanguage: " + EnumName(lang));
  LocalizationManager::SetLanguage(lang);
}

// The name must match a member exactly, including case. A name that is unknown or not offered
// changes nothing.
void Languages::SetLanguageByName(const std::string& lname) {
  for (Language lang : available_languages())
    if (EnumName(lang) == lname) return SetLanguage(lang);
}

Language Languages::GetLanguage() {
  return LocalizationManager::GetLanguage();
}

std::string Languages::GetLanguageName() {
  return EnumName(GetLanguage());
}

Language Languages::GetMainLanguage() {
  const auto& list = available_languages();
  // English also answers for an empty list, which keeps front() from being called on one. A list
  // of German and Russian gives German.
  if (list.empty() || IsAvailable(Language::English)) return Language::English;
  return list.front();
}

Language Languages::GetNextLanguage() {
  const Language current = GetLanguage();
  const auto& list = available_languages();
  const auto it = std::find(list.begin(), list.end(), current);
  // This also covers the empty list. Otherwise the order wraps: with English, Russian, German, the
  // language after German is English.
  if (it == list.end()) return current;
  return std::next(it) == list.end() ? list.front() : *std::next(it);
}

Language Languages::GetSystemLanguage() {
  const Language lang = GetOSLanguage();
  QuarnDebugExtensions::Log(QuarnDebug::Localization, "Device language is " + EnumName(lang));
  return lang;
}

Language Languages::DetectLanguage(bool checkAvailable) {
  const int saved = engine::Preferences::shared().getInt(settings_lang_pref, 0);
  // A saved language that is no longer offered is passed over, and detection goes on with the
  // device.
  if (saved != 0 && IsAvailable(Language(saved))) return Language(saved);
  Language lang = GetSystemLanguage();
  // Without checkAvailable the device language is returned as it is, even if it is not offered.
  // With it, a Ukrainian device gets Russian if that is listed, otherwise the main language.
  if (checkAvailable && !IsAvailable(lang)) {
    lang = GetOverrideLanguage(lang);
    if (!IsAvailable(lang)) return GetMainLanguage();
  }
  return lang;
}

// The substitute is not checked against the offered languages; that is left to the caller.
Language Languages::GetOverrideLanguage(Language target) {
  switch (target) {
    case Language::Belarusian:
    case Language::Latvian:
    case Language::Lithuanian:
    case Language::Ukrainian:
      return Language::Russian;
    default:
      return target;
  }
}

bool Languages::IsMuslim() {
  // Goes by the device language, so the language chosen in the game has no influence.
  switch (GetOSLanguage()) {
    case Language::Arabic:
    case Language::Indonesian:
    case Language::Turkish:
    case Language::Kazakh:
      return true;
    default:
      return false;
  }
}

Language Languages::FinlterNotSupported(Language target) {
  if (target == Language::Catalan) return Language::Spanish;
  if (int(target) == 40 || int(target) == 41) return Language::Chinese;
  return target;
}

Language Languages::GetOSLanguage() {
  // Device numbers are cast straight to Language, so both enums must agree on every number not
  // handled separately here or in FinlterNotSupported.
  const int device = int(engine::Application::deviceLanguage());
  if (device == 5) return Language::Spanish;
  if (device == 42 && engine::Application::platform() == engine::RuntimePlatform::Android)
    return AskNativeLocale();
  // 0 (Afrikaans) has no member of its own and reads as None; 42 elsewhere stays 42.
  return FinlterNotSupported(Language(device));
}

// Asks Java for the default locale's language name in US English, such as "Kazakh", and matches it
// to a member name. Every failure along the way, or a name without a member, gives English.
Language Languages::AskNativeLocale() {
  using engine::NativeBridge;
  constexpr const char* kLocale = "java/util/Locale";
  if (!NativeBridge::hasClass(kLocale)) return Language::English;
  const engine::NativeResult locale = NativeBridge::callStatic(kLocale, "getDefault");
  const engine::NativeResult us = NativeBridge::getStatic(kLocale, "US");
  const auto* object = std::get_if<engine::NativeObjectPtr>(&locale.value);
  // Checked before the next call, which dereferences the locale object and passes the US value on.
  if (!locale.ok() || !us.ok() || !object || !*object) return Language::English;
  const engine::NativeResult name = NativeBridge::call(*object, "getDisplayLanguage", {us.value});
  const auto* text = std::get_if<std::string>(&name.value);
  if (!name.ok() || !text) return Language::English;
  return ParseEnum<Language>(*text).value_or(Language::English);
}

}  // namespace Quarn
