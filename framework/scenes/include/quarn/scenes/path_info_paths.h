#pragma once
// Where a piece of content (a PathInfo of the settings) lies: its remote or local root, and
// its full path per platform, language and content version.
//
//   PathInfoExtensions::Path(info, Language::English)
//     remote: <root><platform folder>/<version>/english<postfix>
//     local:  <streaming assets>/<platform folder>/english<postfix>

#include <optional>
#include <string>

#include "engine/platform/application.h"
#include "quarn/core/settings_types.h"

namespace Quarn {

struct PathInfoExtensions {
  // prefix "" when `unique` (local only), else "main" (the global content storage).
  static PathInfo Make(std::string postfix, bool unique);

  static std::string Path(const PathInfo& info, Language lang);
  static std::string Path(const PathInfo& info, Language lang, const std::string& platform,
                          const std::string& version, bool allow_editor_redirect);
  static std::string Path(const PathInfo& info, Language lang, const std::string& local_root,
                          const std::string& platform, const std::string& version,
                          bool allow_editor_redirect, bool allow_local_lang);
  // Nothing for a local-storage language (when allowed); else the storage root or prefix.
  static std::optional<std::string> GetRoot(const PathInfo& info, Language lang,
                                            bool allow_local_lang);
  // The resource-folder path: the resource root, the lower-case language, the postfix.
  static std::string PathResource(const PathInfo& info, Language lang, bool allow_local_lang,
                                  bool force_local);
  // The base root; for local content only its last folder.
  static std::optional<std::string> GetRootForResource(const PathInfo& info, Language lang,
                                                       bool allow_local_lang, bool force_local);
  static bool IsUnique(const PathInfo& info) {
    return info.prefix != PathInfo::main_project_folder;
  }
  static void SetUnique(PathInfo& info, bool unique);
  static bool IsHttps(const PathInfo& info, Language lang, bool allow_local_lang);
  static bool IsLocal(const PathInfo& info, Language lang, bool allow_local_lang);
  // The root (when any) followed by the postfix.
  static std::string ToString(const PathInfo& info);

  // "AndroidBundles", "iOSBundles", or the platform's name followed by "Bundles".
  static std::string GetPlatformFolderName();
  static std::string GetPlatformFolderName(engine::RuntimePlatform platform);
};

}  // namespace Quarn
