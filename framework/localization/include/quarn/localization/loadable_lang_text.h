#pragma once
// The loader of one language's text table: from the resource folder, or from an https
// address with a copy kept in the temporary cache ("<cache>/CachedText/").
//
//   auto loader = std::make_shared<LoadableLangText>(settings.localized_text_path,
//       TextFormat::JsonSingleRoot, [](auto table, bool ok, Language lang) { ... },
//       Language::German);
//   loader->LoadOnZeroScene();
//
// It reports once through onDone: the table, or false (nothing found, a failed download, a
// table that does not parse). A download is cached one frame after it was reported; a cached
// copy that does not parse is deleted and downloaded again. Dropping the loading routine
// cancels its request. The formats none and Obsolete are refused and never report.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "quarn/core/settings_types.h"
#include "quarn/localization/localization_text.h"
#include "quarn/scenes/loadable_object.h"

namespace Quarn {

class LoadableLangText : public LoadableObject {
 public:
  using LoadResult = std::function<void(std::shared_ptr<LocalizationText> result, bool successfully,
                                        Language lang)>;
  static constexpr const char* cacheFolder = "/CachedText/";

  LoadableLangText(const PathInfo& path, TextFormat format, LoadResult onDone, Language targetLang);

  float progress() const override;

  // The cache file of an address: every character outside [A-Za-z0-9._-] of the whole
  // address becomes '_', then the application's version and ".t". Nothing when the folder
  // cannot be made.
  static std::optional<std::string> GetCachePath(const std::string& url);
  // A PEM file of certificates the downloads trust instead of the system's (tests).
  static void SetTrustedCertificates(std::string caFile);

  TextFormat format = TextFormat::none;
  Language targetLang = Language::None;
  LoadResult onDone;
  std::shared_ptr<LocalizationText> result;

 protected:
  EnumeratorPtr GetInstruction() override;

 private:
  bool LoadFromResources();
  bool LoadFromCache(std::optional<std::string>& cachedPath);
  bool Parse(std::string_view text, const std::string& source);
  void Report(bool successfully);
  Enumerator Download();
};

}  // namespace Quarn
