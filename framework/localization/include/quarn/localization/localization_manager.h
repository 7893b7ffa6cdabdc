#pragma once
// The one way to localized texts and voiced sounds.
//
//   std::string title = LocalizationManager::GetString("shop.title", "PET SHOP");
//   SoundClipPtr hello = LocalizationManager::GetSound("hello");
//
// The storage (installed by InitLocalization::Init right after the first scene has loaded)
// keeps the current language and its sounds; the text table follows the language as it loads.
// Before the table is there GetString answers the caller's default. Only the last requested
// table is ever taken: a load that answers after another language was asked for is dropped.

#include <memory>
#include <string>

#include "quarn/core/safe_event.h"
#include "quarn/core/settings_types.h"
#include "quarn/localization/localization_storage.h"
#include "quarn/localization/localization_text.h"

namespace Quarn {

class LoadableLangText;

class LocalizationManager {
 public:
  static constexpr const char* earlyTryMessage =
      "Resources are still being analyzed. Everything should be ready during the transition "
      "from the initialization scene.";

  // Raised when a language is ready (its sounds in place, its text load started).
  static SafeEvent<Language>& OnLanguageLoaded() { return LocalizationStorage::OnLanguageLoaded(); }
  // Raised when a text table has landed (it may land after OnLanguageLoaded: a download).
  static SafeEvent<Language>& OnTextLoaded();

  static void Initialize(std::shared_ptr<LocalizationStorage> storage_handler, Language target);
  static void SetLanguage(Language lang);
  static Language GetLanguage();
  static Language loaded_text_lang();
  static const LocalizationStorage* storage();
  static const LocalizationText* localization_text();

  static std::string GetString(std::string_view key, std::string_view defValue);
  static std::string GetString(std::string_view key) { return GetString(key, "####"); }
  static std::string FileExtension(TextFormat format);

  static void AddSound(const SoundClipPtr& clip, bool multilanguage);
  static SoundClipPtr GetSound(const std::string& name);

  // Forgets the storage, the table and the subscribers (tests, a restarted engine).
  static void Reset();

 private:
  friend class LocalizationStorage;
  static void InitLanguageText(Language lang);
  static void ResultLoadTextHandler(const std::shared_ptr<LocalizationText>& result,
                                    bool successfully, Language lang, uint64_t request);
};

class InitLocalization {
 public:
  static constexpr const char* kRoutineName = "InitLocalization.Init";
  // The start-up routine: installs the resource storage (unless the settings use content
  // packages) and the scene loader's language hook.
  static void Init();
  // Registers Init to run right after the first scene (idempotent).
  static void RegisterStartupRoutine();
};

// The Android locale service's stand-in ("java/util/Locale"): getDefault, the static field US,
// and getDisplayLanguage answering the English name of the desktop locale's language.
void RegisterLocaleStandIn();

}  // namespace Quarn
