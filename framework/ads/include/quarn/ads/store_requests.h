#pragma once
// The store requests: an application's record (its Android store page or the iOS store's
// lookup) and the most important application of a developer account (the first one on the
// developer's store page). Every request is a GET with the browser "User-Agent" below, sent
// through the engine's web client; completions arrive on the main thread.
//
//   auto loader = std::make_shared<ApplicationInfoLoader>(RuntimePlatform::Android);
//   loader->onLoaded.push_back([](std::optional<ApplicationInfo> info) { ... });
//   loader->LoadAppInfo(ApplicationInfoLoader::GetAndroidAppInfoURL(id, language));
//
// A failed request, empty data, a page that cannot be read, or an id that fails its check
// all answer the listeners with nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/device_language.h"
#include "engine/platform/web_request.h"
#include "quarn/ads/application_info.h"

namespace Quarn {

inline constexpr const char* kStoreUserAgent =
    "Mozilla/5.0 (Windows; U; WindowsNT 5.1; en-US; rv1.8.1.6) Gecko/20070725 Firefox/2.0.0.6";

// A GET of `url` with the store user agent and the store settings' certificates; null when
// there is no web client.
std::shared_ptr<engine::WebRequest> StoreGet(const std::string& url, engine::WebDone done);

class ApplicationInfoLoader : public std::enable_shared_from_this<ApplicationInfoLoader> {
 public:
  using Listener = std::function<void(std::optional<ApplicationInfo>)>;

  explicit ApplicationInfoLoader(RuntimePlatform p) : platform(p) {}

  std::vector<Listener> onLoaded;
  std::shared_ptr<engine::WebRequest> operation;
  RuntimePlatform platform;
  std::optional<ApplicationInfo> info;  // the record being filled (Android), if any

  // The store's details page of `appId` with the page language.
  static std::string GetAndroidAppInfoURL(std::string_view appId, engine::DeviceLanguage lang);
  // The lookup service of the country store, by bundle identifier or by numeric store id.
  static std::string GetiOSAppInfoURL(std::string_view appId, engine::DeviceLanguage lang);
  static std::string GetiOSAppInfoURLByiTunesId(std::string_view iTunesId,
                                                engine::DeviceLanguage lang);
  // A language code for Android, a store country code for iOS ("en" and "us" for any
  // language not in the stores' table).
  static std::string GetLanguageISO2(engine::DeviceLanguage lang, RuntimePlatform platform);

  // Starts the request; its end answers the listeners once and forgets them. Null (and the
  // listeners answered with nothing at once) when there is no web client.
  std::shared_ptr<engine::WebRequest> LoadAppInfo(const std::string& url);
  // The record on an Android store page, filled into `info` (or a new record).
  std::optional<ApplicationInfo> ParseAndroidPage(std::string_view data);
  // The first record of an iOS lookup result.
  std::optional<ApplicationInfo> ParseiOSPage(std::string_view data);
  // The parse for this loader's platform; exceptions are caught and logged.
  std::optional<ApplicationInfo> Parse(std::string_view data);

  // Where the page of an Android record that could not be read is written, for a look.
  static std::string DumpPath();

 private:
  void Finish(std::optional<ApplicationInfo> result);
};

class AccountInfo : public std::enable_shared_from_this<AccountInfo> {
 public:
  using Result = std::function<void(std::optional<std::string>)>;
  AccountInfo(RuntimePlatform p, Result r) : result(std::move(r)), platform(p) {}

  Result result;
  RuntimePlatform platform;

  // Requests the developer page of `accountID` and answers `result` with the id of its first
  // application, or nothing. An account id that fails its check answers nothing at once.
  std::shared_ptr<engine::WebRequest> LoadMostImportantApp(const std::string& accountID);
  // The developer page's address; empty for an account id that fails its check.
  std::string DeveloperPageURL(const std::string& accountID) const;

 private:
  void Answer(std::optional<std::string> id);
};

}  // namespace Quarn
