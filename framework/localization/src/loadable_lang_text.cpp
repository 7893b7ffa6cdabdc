/*
 * Fetches the text table of one language and reports the outcome through a callback. Download is a
 * coroutine that chooses the source: a name that is no URL is read from the resources, a URL is
 * looked up in a disk cache first and then requested from the network. Whatever the source, the
 * text goes through Parse into result, and Report passes that on. A downloaded table is written to
 * the cache only after it has been parsed and reported.
 */
#include "quarn/localization/loadable_lang_text.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/data/resources.h"
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/folders.h"
#include "engine/platform/web_request.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/localization/localization_manager.h"
#include "quarn/scenes/path_info_paths.h"

namespace Quarn {

namespace {

// One value shared by all loaders. Download reads it when it builds a request, so a change reaches
// later requests, not one already sent.
std::string& trustedCertificates() {
  static std::string caFile;
  return caFile;
}

// Obsolete is turned away here although LocalizationText::TryParse reads CSV under that format;
// such a table has to be parsed directly.
bool Refused(TextFormat format) {
  return format == TextFormat::none || format == TextFormat::Obsolete;
}

// Cancels a download still running when the loading routine is dropped.
struct RequestGuard {
  std::shared_ptr<engine::WebRequest> request;
  // The guard lives in Download's coroutine frame, so destroying the routine while it waits runs
  // this. A finished request is left alone.
  ~RequestGuard() {
    if (request && !request->isDone()) request->cancel();
  }
};

void LogError(const std::string& prefix, const std::exception& e) {
  CatchedException::Log(prefix, e);
}

}  // namespace

LoadableLangText::LoadableLangText(const PathInfo& path, TextFormat format, LoadResult onDone,
                                   Language targetLang)
    : LoadableObject(PathInfoExtensions::PathResource(path, targetLang, true, false)) {
  // The base class already has its path at this point. Returning early leaves onDone empty, and
  // that is how Download recognises a refused format.
  if (Refused(format)) {
    QuarnDebugExtensions::Error(
        QuarnDebug::Localization,
        "LoadableLangText are not supported text format " + EnumName(format));
    return;
  }
  this->format = format;
  this->onDone = std::move(onDone);
  this->targetLang = targetLang;
}

// Not a measure of bytes: it is the fraction of the current engine second, so a bar refills once a
// second. At 7.25 seconds it gives 0.25; without an engine it gives 0.
float LoadableLangText::progress() const {
  engine::Engine* eng = engine::Engine::current();
  const double t = eng ? double(eng->time().time) : 0;
  return std::clamp(float(t - std::floor(t)), 0.0f, 1.0f);
}

void LoadableLangText::SetTrustedCertificates(std::string caFile) {
  trustedCertificates() = std::move(caFile);
}

// Gives the cache file for an address, or nothing when the folder cannot be made; the load then
// goes on without a cache. The application version is part of the name, so a new version does not
// pick up the old version's files. "texts/Russian" at version 1.2 becomes "texts_Russian1.2.t".
std::optional<std::string> LoadableLangText::GetCachePath(const std::string& url) {
  const std::string folder = engine::Folders::temporaryCache() + cacheFolder;
  try {
    std::filesystem::create_directories(folder);
  } catch (const std::exception& e) {
    LogError("LoadableLangText", e);
    return std::nullopt;
  }
  // The whole address: two languages (or two hosts) never share a file, and nothing in the
  // address can climb out of the folder.
  std::string name = url + engine::Application::version();
  for (char& c : name) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
    if (!keep) c = '_';
  }
  return folder + name + ".t";
}

bool LoadableLangText::Parse(std::string_view text, const std::string& source) {
  std::string why;
  if (LocalizationText::TryParse(text, format, result, EnumName(targetLang), &why)) return true;
  QuarnDebugExtensions::Warning(QuarnDebug::Localization, "LoadableLangText: the " +
                                                              EnumName(targetLang) + " table " +
                                                              source + " is unusable: " + why);
  return false;
}

void LoadableLangText::Report(bool successfully) {
  if (onDone) onDone(successfully ? result : nullptr, successfully, targetLang);
}

// True means the table has been reported already; false means nothing has been, and the caller
// must report the failure.
bool LoadableLangText::LoadFromResources() {
  try {
    const std::optional<std::string> text = engine::Resources::loadText(identifier());
    if (!text || !Parse(*text, "Resources/" + identifier())) return false;
    Report(true);
    return true;
  } catch (const std::exception& e) {
    LogError("LoadableLangText: could not read resources " + identifier() + "\n", e);
    return false;
  }
}

bool LoadableLangText::LoadFromCache(std::optional<std::string>& cachedPath) {
  // Filled in before the existence check, because Download uses the same path later to store what
  // it fetched.
  cachedPath = GetCachePath(identifier());
  std::error_code ec;
  if (!cachedPath || !std::filesystem::exists(*cachedPath, ec)) return false;
  std::string text;
  try {
    // An unreadable file, an empty one and a read that throws all leave text empty, so they end in
    // the removal below just like a table that does not parse.
    text = engine::readFileText(*cachedPath).value_or("");
  } catch (const std::exception& e) {
    LogError("LoadableLangText: Read cache error:", e);
  }
  if (!text.empty() && Parse(text, "cached in " + *cachedPath)) {
    Report(true);
    return true;
  }
  // Damaged: dropped, and the table is downloaded again.
  std::filesystem::remove(*cachedPath, ec);
  if (ec)
    LogError("LoadableLangText: Delete cache error:",
             std::filesystem::filesystem_error(ec.message(), *cachedPath, ec));
  return false;
}

EnumeratorPtr LoadableLangText::GetInstruction() {
  return Download().Share();
}

Enumerator LoadableLangText::Download() {
  // The routine keeps its loader alive; a refused format has nobody to report to.
  const auto self = std::static_pointer_cast<LoadableLangText>(shared_from_this());
  if (!self->onDone) co_return;
  if (!self->IsValidURL()) {
    if (!self->LoadFromResources()) self->Report(false);
    co_return;
  }
  std::optional<std::string> cachedPath;
  if (self->LoadFromCache(cachedPath)) co_return;

  engine::WebClient* client = engine::WebClient::current();
  // The extension is added for the request only. The cache name comes from the bare identifier, so
  // after a change from JSON to XML the old file is found, fails to parse and is replaced.
  const std::string url = self->identifier() + LocalizationManager::FileExtension(self->format);
  if (!client) {
    QuarnDebugExtensions::Warning(QuarnDebug::Localization,
                                  "LoadableLangText: no web client to download " + url);
    self->Report(false);
    co_return;
  }
  engine::WebRequestOptions options;
  options.url = url;
  options.caFile = trustedCertificates();
  // A server that does not answer must not hold the scene transition for long: past the
  // setting the download fails, and the main language's table is used.
  options.timeoutSeconds = QuarnSettings::settings().localized_text_timeout;
  // Connecting may not take longer than the whole request: with 10 seconds to connect and 3 in
  // total, connecting gets 3 as well.
  options.connectTimeoutSeconds = std::min(options.connectTimeoutSeconds, options.timeoutSeconds);
  RequestGuard guard{client->send(std::move(options))};
  while (!guard.request->isDone()) co_yield nullptr;

  // The reference stays valid across the yield below because guard keeps the request alive.
  const engine::WebResponse& response = guard.request->response();
  bool successfully = false;
  if (!response.ok())
    QuarnDebugExtensions::Warning(QuarnDebug::Localization, "LoadableLangText: download of " + url +
                                                                " failed: " + response.error);
  else if (response.body.empty())
    QuarnDebugExtensions::Warning(QuarnDebug::Localization,
                                  "LoadableLangText: " + url + " answered with nothing");
  else
    successfully = self->Parse(response.body, url);
  self->Report(successfully);

  // The listener already has its table; this puts the disk write off until the routine is resumed.
  // If the routine is dropped here, nothing is cached and the next load downloads again.
  co_yield nullptr;
  // Only a body that parsed is stored, so a broken answer does not reach the cache.
  if (!successfully || !cachedPath) co_return;
  std::string error;
  if (!engine::writeFileAtomically(*cachedPath, response.body, &error))
    LogError("LoadableLangText: Write cache error:", std::runtime_error(error));
}

}  // namespace Quarn
