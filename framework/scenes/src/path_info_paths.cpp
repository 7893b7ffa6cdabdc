/*
 * Turns a PathInfo and a language into the place where content lies, either under a storage root
 * or in the local streaming assets folder. Path joins root, platform folder, version, language and
 * postfix, while PathResource leaves out platform and version and can shorten the root to its last
 * folder. The prefix decides the root: the main marker stands for the root in the settings, and
 * other text is used as it is. Languages listed in the settings as stored locally have no remote
 * root when the caller allows that.
 */
#include "quarn/scenes/path_info_paths.h"

#include <algorithm>
#include <cctype>

#include "engine/platform/folders.h"
#include "quarn/core/quarn_settings.h"

namespace Quarn {

namespace {
bool isLocalLanguage(Language lang) {
  const auto& local = QuarnSettings::settings().localized_local_storage;
  return std::find(local.begin(), local.end(), lang) != local.end();
}

std::string lowerName(Language lang) {
  // No language adds nothing to the path, so content without a language is named by its postfix
  // alone.
  if (lang == Language::None) return {};
  std::string name = EnumName(lang);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return name;
}

// The storage root for "main", nothing for local-only content, else the prefix.
std::optional<std::string> baseRoot(const PathInfo& info) {
  if (info.prefix == PathInfo::main_project_folder)
    return QuarnSettings::settings().global_bundle_storage_path;
  if (info.prefix.empty()) return std::nullopt;
  return info.prefix;
}

bool startsWithHttps(const std::optional<std::string>& root) {
  return root && root->rfind("https://", 0) == 0;
}
}  // namespace

PathInfo PathInfoExtensions::Make(std::string postfix, bool unique) {
  // Unique content gets an empty prefix, which Path resolves to the local folder; otherwise the
  // main marker leads to the root from the settings.
  return PathInfo{unique ? "" : std::string(PathInfo::main_project_folder), std::move(postfix)};
}

std::string PathInfoExtensions::Path(const PathInfo& info, Language lang) {
  return Path(info, lang, engine::Folders::streamingAssets(), GetPlatformFolderName(),
              QuarnSettings::settings().global_assets_version_folder(), true, true);
}

std::string PathInfoExtensions::Path(const PathInfo& info, Language lang,
                                     const std::string& platform, const std::string& version,
                                     bool allow_editor_redirect) {
  return Path(info, lang, engine::Folders::streamingAssets(), platform, version,
              allow_editor_redirect, true);
}

std::string PathInfoExtensions::Path(const PathInfo& info, Language lang,
                                     const std::string& local_root, const std::string& platform,
                                     const std::string& version, bool /*allow_editor_redirect*/,
                                     bool allow_local_lang) {
  // The editor's compiled-content redirect does not exist outside an editor.
  std::string out;
  const std::optional<std::string> root = GetRoot(info, lang, allow_local_lang);
  // A missing root (a locally stored language) and an empty one (unique content) are treated
  // alike: the path starts at local_root and the version is left out.
  const bool remote = root && !root->empty();
  if (remote)
    out = *root;  // a root ends with its own separator
  else if (!local_root.empty())
    out = local_root + std::string(PathInfo::separator);
  if (!platform.empty()) out += platform + std::string(PathInfo::separator);
  if (remote && !version.empty()) out += version + std::string(PathInfo::separator);
  out += lowerName(lang);
  // Nothing separates language and postfix, so the postfix must bring its own separator. With "/"
  // as separator, root "r/", platform "p", version "7", a language named "En" and postfix "/x"
  // give "r/p/7/en/x".
  out += info.postfix;
  return out;
}

std::optional<std::string> PathInfoExtensions::GetRoot(const PathInfo& info, Language lang,
                                                       bool allow_local_lang) {
  // Checked before the prefix, so a locally stored language wins even over a prefix that names a
  // remote root.
  if (allow_local_lang && isLocalLanguage(lang)) return std::nullopt;
  if (info.prefix == PathInfo::main_project_folder)
    return QuarnSettings::settings().global_bundle_storage_path;
  // An empty prefix comes back as an empty string here, whereas baseRoot returns no value for it;
  // Path accepts both.
  return info.prefix;
}

std::string PathInfoExtensions::PathResource(const PathInfo& info, Language lang,
                                             bool allow_local_lang, bool force_local) {
  return GetRootForResource(info, lang, allow_local_lang, force_local).value_or("") +
         lowerName(lang) + info.postfix;
}

std::optional<std::string> PathInfoExtensions::GetRootForResource(const PathInfo& info,
                                                                  Language lang,
                                                                  bool allow_local_lang,
                                                                  bool force_local) {
  std::optional<std::string> base = baseRoot(info);
  // The full root is kept unless local content is forced or the language is stored locally and the
  // caller allows that.
  if (!force_local && !(allow_local_lang && isLocalLanguage(lang))) return base;
  if (!base) return base;
  // Only the last folder: the text after the "/" that comes before the character preceding
  // the last "/" ("a/b/c/" keeps "c/", "a/b/c" keeps "b/c").
  const std::string& s = *base;
  const size_t last = s.rfind('/');
  // The second test keeps `last - 2` from wrapping around: for "a/" the last slash is at 1, and
  // the whole base is returned.
  if (last == std::string::npos || last < 2) return base;
  const size_t earlier = s.rfind('/', last - 2);
  // With a single folder there is nothing to cut: "abc/" has no earlier slash and is returned
  // whole.
  if (earlier == std::string::npos) return base;
  return s.substr(earlier + 1);
}

void PathInfoExtensions::SetUnique(PathInfo& info, bool unique) {
  info.prefix = unique ? "" : std::string(PathInfo::main_project_folder);
}

bool PathInfoExtensions::IsHttps(const PathInfo& info, Language lang, bool allow_local_lang) {
  return startsWithHttps(GetRoot(info, lang, allow_local_lang));
}

bool PathInfoExtensions::IsLocal(const PathInfo& info, Language lang, bool allow_local_lang) {
  // The exact opposite of IsHttps, so a missing root, an empty one and any other scheme count as
  // local. The comparison is case-sensitive.
  return !startsWithHttps(GetRoot(info, lang, allow_local_lang));
}

std::string PathInfoExtensions::ToString(const PathInfo& info) {
  // Local languages are not considered, so the text shows the storage root and the postfix without
  // platform, version or language.
  return GetRoot(info, Language::None, false).value_or("") + info.postfix;
}

std::string PathInfoExtensions::GetPlatformFolderName() {
  return GetPlatformFolderName(engine::Application::platform());
}

std::string PathInfoExtensions::GetPlatformFolderName(engine::RuntimePlatform platform) {
  std::string folder;
  // Android and iPhone use fixed folder names of their own, and other platforms use the engine's
  // name. The bundle postfix is added to all of them, so the folder name is never empty in Path's
  // default form.
  switch (platform) {
    case engine::RuntimePlatform::Android:
      folder = PathInfo::android_unified;
      break;
    case engine::RuntimePlatform::IPhonePlayer:
      folder = PathInfo::ios_unified;
      break;
    default:
      folder = engine::toString(platform);
      break;
  }
  return folder + std::string(PathInfo::postfix_bundles);
}

}  // namespace Quarn
