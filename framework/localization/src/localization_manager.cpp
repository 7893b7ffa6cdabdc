/*
 * Holds the program's one sound storage and one text table and answers lookups in both. Init
 * installs the scene hooks at start-up and, unless bundle storage is switched on, creates the
 * resource-backed storage. InitLanguageText starts a loader whose answer comes back to
 * ResultLoadTextHandler with a request number; outdated answers are dropped, and a failed language
 * falls back to the main one. The end of the code imitates Android's Locale class for runs where
 * the native bridge has none.
 */
#include "quarn/localization/localization_manager.h"

#include <cstdlib>

#include "engine/platform/application.h"
#include "engine/platform/device_language.h"
#include "engine/platform/native_bridge.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/startup.h"
#include "quarn/localization/languages.h"
#include "quarn/localization/loadable_lang_text.h"
#include "quarn/scenes/scene_hooks.h"

namespace Quarn {

namespace {

struct ManagerState {
  std::shared_ptr<LocalizationStorage> storage;
  std::shared_ptr<LocalizationText> localization_text;
  // The text load under way: only the answer of the latest request is taken.
  uint64_t request = 0;
  // The language wanted last. It can differ from the table's language while a load runs or after
  // one has failed.
  Language requested = Language::None;
  std::shared_ptr<LoadableLangText> loading;
  SafeEvent<Language> onTextLoaded;
};

// Built on first use, so a call made during static initialisation finds it ready.
ManagerState& state() {
  static ManagerState s;
  return s;
}

bool TextsEnabled() {
  return QuarnSettings::settings().locale_text_format != TextFormat::none;
}

}  // namespace

SafeEvent<Language>& LocalizationManager::OnTextLoaded() {
  return state().onTextLoaded;
}

// Language::None leaves the choice of language to the storage. The storage is kept before its
// InitLanguage runs, so code called from there that asks the manager already reaches the new one.
// A null storage just clears the old one.
void LocalizationManager::Initialize(std::shared_ptr<LocalizationStorage> storage_handler,
                                     Language target) {
  state().storage = std::move(storage_handler);
  if (!state().storage) return;
  if (target != Language::None)
    state().storage->InitLanguage(target);
  else
    state().storage->InitLanguage();
}

void LocalizationManager::SetLanguage(Language lang) {
  if (state().storage) state().storage->InitLanguage(lang);
}

// Without a storage the answer comes from detection, so callers get a language even before
// Initialize.
Language LocalizationManager::GetLanguage() {
  return state().storage ? state().storage->GetLoadedLang() : Languages::DetectLanguage(false);
}

// Can differ from GetLanguage: after a failed load the sounds stay in the chosen language while
// the texts are in the main one.
Language LocalizationManager::loaded_text_lang() {
  return state().localization_text ? state().localization_text->loaded_lang() : Language::None;
}

const LocalizationStorage* LocalizationManager::storage() {
  return state().storage.get();
}

// The pointer is good only until the next table arrives or Reset runs; fetch it anew for each use.
const LocalizationText* LocalizationManager::localization_text() {
  return state().localization_text.get();
}

// Calling this repeatedly is fine: a language already shown or already on its way starts no second
// load. After a failed load the same language can be asked for again, since that load no longer
// counts as in flight.
void LocalizationManager::InitLanguageText(Language lang) {
  if (!TextsEnabled()) return;
  ManagerState& s = state();
  const bool inFlight = s.loading && !s.loading->isDone() && !s.loading->isFailed();
  if (loaded_text_lang() == lang) {
    // Back to the language on screen: whatever is still loading is out of date.
    if (inFlight && s.requested != lang) ++s.request;
    s.requested = lang;
    return;
  }
  if (inFlight && s.requested == lang) return;  // already on its way
  // The callback below captures this number by value, which ties the answer to this request
  // whatever is asked for later.
  const uint64_t request = ++s.request;
  s.requested = lang;
  const QuarnSettingsData& settings = QuarnSettings::settings();
  auto loader = std::make_shared<LoadableLangText>(
      settings.localized_text_path, settings.locale_text_format,
      [request](std::shared_ptr<LocalizationText> result, bool successfully, Language loaded) {
        ResultLoadTextHandler(result, successfully, loaded, request);
      },
      lang);
  // A failed load (at once, from the resources) starts the main language's load from inside
  // this call, replacing s.loading: this one must outlive its own start.
  s.loading = loader;
  loader->LoadOnZeroScene();
}

void LocalizationManager::ResultLoadTextHandler(const std::shared_ptr<LocalizationText>& result,
                                                bool successfully, Language lang,
                                                uint64_t request) {
  ManagerState& s = state();
  if (request != s.request) return;  // another language was asked for meanwhile
  if (successfully && result) {
    // Set before the table is published and the event fires, so listeners that ask for
    // loaded_text_lang get the new language.
    result->set_loaded_lang(lang);
    s.localization_text = result;
    s.onTextLoaded.Invoke(lang);
    return;
  }
  // The check ends the chain: a main language that fails is not requested again. The previous
  // table, if there is one, stays in use. If the main language is already shown, the call returns
  // without loading.
  if (lang != Languages::GetMainLanguage()) {
    // The chosen language keeps its sounds; its texts come from the main language.
    InitLanguageText(Languages::GetMainLanguage());
  }
  QuarnDebugExtensions::Warning(QuarnDebug::Localization,
                                "Text file for " + EnumName(lang) + " not found !");
}

// With a table, the table decides about missing keys. Without one the default is returned, and the
// error is logged only when texts are switched on, since otherwise no table is expected.
std::string LocalizationManager::GetString(std::string_view key, std::string_view defValue) {
  if (const LocalizationText* table = state().localization_text.get())
    return table->Get(key, defValue);
  if (TextsEnabled())
    QuarnDebugExtensions::Error(
        QuarnDebug::Localization,
        "You try to get the string [" + std::string(key) + "] early. " + earlyTryMessage);
  return std::string(defValue);
}

// The single-root and several-root variants share an extension. Other formats give an empty
// string, which leaves the loader's address unchanged.
std::string LocalizationManager::FileExtension(TextFormat format) {
  switch (format) {
    case TextFormat::JsonSingleRoot:
    case TextFormat::JsonSeveralRoot:
      return ".json";
    case TextFormat::XmlSingleRoot:
    case TextFormat::XmlSeveralRoot:
      return ".xml";
    default:
      return "";
  }
}

// The clip is checked first because the message about a missing storage uses its name. The flag
// picks which of the storage's two sets receives the clip.
void LocalizationManager::AddSound(const SoundClipPtr& clip, bool multilanguage) {
  if (!clip)
    return QuarnDebugExtensions::Error(QuarnDebug::Localization,
                                       "You try to add the NULL AudioClip");
  LocalizationStorage* storage = state().storage.get();
  if (!storage)
    return QuarnDebugExtensions::Error(
        QuarnDebug::Localization,
        "You try to add the AudioClip [" + clip->name + "] early. " + earlyTryMessage);
  storage->AddSound(clip, multilanguage ? storage->language_sounds : storage->nonlanguage_sounds);
}

SoundClipPtr LocalizationManager::GetSound(const std::string& name) {
  const LocalizationStorage* storage = state().storage.get();
  if (!storage) {
    QuarnDebugExtensions::Error(QuarnDebug::Localization, "You try to get the AudioClip [" + name +
                                                              "] early. " + earlyTryMessage);
    return nullptr;
  }
  SoundClipPtr clip;
  // The language's own sounds are searched first, so a voiced clip wins over a common one of the
  // same name. When both miss, the caller gets null and has to handle it.
  if (storage->TryGetSoundLang(name, clip) || storage->TryGetSoundNonLang(name, clip)) return clip;
  QuarnDebugExtensions::Error(QuarnDebug::Localization, "Sound [" + name + "] not found!");
  return nullptr;
}

// Listeners are dropped along with the data, so whoever subscribed must do so again. The request
// number goes up instead of back to 0; otherwise an old loader's number could match a new request.
void LocalizationManager::Reset() {
  ManagerState& s = state();
  s.storage.reset();
  s.localization_text.reset();
  s.loading.reset();
  s.requested = Language::None;
  ++s.request;  // a loader still running reports into nothing
  s.onTextLoaded.Clear();
  LocalizationStorage::OnLanguageLoaded().Clear();
}

// ---- start-up -----------------------------------------------------------------------------------

void InitLocalization::Init() {
  AwakeStatic::Done("InitLocalization");
  // The hook asks the manager on each call, so it follows a storage that is set or replaced later.
  SceneHooks::SetCurrentLanguage([] { return LocalizationManager::GetLanguage(); });
  // The loading views' own texts; quiet before the first table lands.
  SceneHooks::SetText([](std::string_view key, std::string_view fallback) {
    // Reads the table directly because GetString would log an error while none is loaded.
    const LocalizationText* table = LocalizationManager::localization_text();
    return table ? table->Get(key, fallback) : std::string(fallback);
  });
  // A Locale class the bridge already has is not replaced. This comes before Initialize, so the
  // class is in place when the storage picks its language.
  if (engine::Application::platform() == engine::RuntimePlatform::Android &&
      !engine::NativeBridge::hasClass("java/util/Locale"))
    RegisterLocaleStandIn();
  // With bundle storage on, no storage is created here; until Initialize is called elsewhere,
  // GetLanguage relies on detection.
  if (QuarnSettings::settings().asset_bundle_storage_enabled) return;
  LocalizationManager::Initialize(std::make_shared<LocalizationResources>(), Language::None);
}

void InitLocalization::RegisterStartupRoutine() {
  StartupRoutines::Register(kRoutineName, StartupPhase::AfterFirstScene, [] { Init(); });
}

// ---- the Android locale stand-in ----------------------------------------------------------------

namespace {

// The desktop locale's language in English, as the phone's locale service names it.
std::string DesktopLanguageName() {
  std::string locale;
  // The first variable that is set and not empty wins, in the usual POSIX order of precedence.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* value = std::getenv(variable); value && *value) {
      locale = value;
      break;
    }
  // Keeps what comes before the territory, encoding or modifier: "ru_RU.UTF-8" gives "ru". With no
  // separator the whole text stays.
  const std::string code = locale.substr(0, locale.find_first_of("_.@"));
  // Languages the device numbering lacks.
  static const std::pair<const char*, const char*> extra[] = {
      {"hi", "Hindi"}, {"kk", "Kazakh"}, {"fil", "Filipino"}, {"tl", "Filipino"}};
  for (const auto& [c, name] : extra)
    if (code == c) return name;
  const engine::DeviceLanguage lang = engine::deviceLanguageFromLocale(locale);
  // Both scripts share one name, as a display language does not tell them apart.
  if (lang == engine::DeviceLanguage::ChineseSimplified ||
      lang == engine::DeviceLanguage::ChineseTraditional)
    return "Chinese";
  // A language the device list does not know is passed on as its bare code instead of a name.
  if (lang == engine::DeviceLanguage::Unknown) return code;
  return engine::toString(lang);
}

}  // namespace

// Answers the Java call chain Locale.getDefault().getDisplayLanguage(Locale.US). The US object has
// no members because the method ignores its arguments and names the language in English anyway.
// The environment is read on each call, not at registration.
void RegisterLocaleStandIn() {
  auto us = std::make_shared<engine::NativePlugin>();
  auto current = std::make_shared<engine::NativePlugin>();
  current->method("getDisplayLanguage",
                  [](const engine::NativeArgs&, const engine::NativeListenerPtr&) {
                    return engine::NativeResult::success(DesktopLanguageName());
                  });
  auto locale = std::make_shared<engine::NativePlugin>();
  locale->field("US", engine::NativeObjectPtr(us));
  locale->method("getDefault",
                 [current](const engine::NativeArgs&, const engine::NativeListenerPtr&) {
                   return engine::NativeResult::success(engine::NativeObjectPtr(current));
                 });
  engine::NativeBridge::registerClass("java/util/Locale", locale);
}

}  // namespace Quarn
