/*
 * Builds store addresses, fetches the pages behind them and hands the result to the waiting
 * listeners. One class loads the record of an application, the other finds the first application
 * on a developer's page. Both go through StoreGet and pass the reply to a parser for their
 * platform. Every handled outcome, failures included, ends in Finish or Answer, which deliver an
 * empty result when there is nothing to give. Listeners must be set before loading starts, because
 * some failures are answered before the load call returns.
 */
#include "quarn/ads/store_requests.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/folders.h"
#include "quarn/ads/store_pages.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/store_settings.h"

namespace Quarn {

namespace {

using engine::DeviceLanguage;

// The two columns differ in kind: Android gets a language code, while iOS gets the code of a
// country's store, as with "ja" and "jp" for Japanese.
struct LanguageCodes {
  DeviceLanguage language;
  const char* android;
  const char* ios;
};
constexpr LanguageCodes kLanguageCodes[] = {
    {DeviceLanguage::Arabic, "ar", "bh"},     {DeviceLanguage::Chinese, "zh", "hk"},
    {DeviceLanguage::Czech, "cs", "cz"},      {DeviceLanguage::Danish, "da", "dk"},
    {DeviceLanguage::Dutch, "nl", "nl"},      {DeviceLanguage::Finnish, "fi", "fi"},
    {DeviceLanguage::French, "fr", "fr"},     {DeviceLanguage::German, "de", "de"},
    {DeviceLanguage::Greek, "el", "gr"},      {DeviceLanguage::Italian, "it", "it"},
    {DeviceLanguage::Japanese, "ja", "jp"},   {DeviceLanguage::Korean, "ko", "kr"},
    {DeviceLanguage::Norwegian, "no", "no"},  {DeviceLanguage::Polish, "pl", "pl"},
    {DeviceLanguage::Portuguese, "pt", "pt"}, {DeviceLanguage::Romanian, "ro", "ro"},
    {DeviceLanguage::Russian, "ru", "ru"},    {DeviceLanguage::Spanish, "es", "es"},
    {DeviceLanguage::Swedish, "sv", "se"},    {DeviceLanguage::Thai, "th", "th"},
    {DeviceLanguage::Turkish, "tr", "tr"},
};

// Runs a listener, so that one that throws neither skips the others nor leaves the web
// client's completion.
template <class F, class V>
void callGuarded(const F& listener, V value, const char* context) {
  try {
    // An empty listener is skipped. The value arrives as this call's own copy, so moving it on
    // takes nothing from the next listener.
    if (listener) listener(std::move(value));
  } catch (...) {
    CatchedException::Log(context, std::current_exception());
  }
}

}  // namespace

// Without a web client this returns null and done is never called, so the caller has to report the
// failure itself.
std::shared_ptr<engine::WebRequest> StoreGet(const std::string& url, engine::WebDone done) {
  engine::WebClient* client = engine::WebClient::current();
  if (!client) return nullptr;
  engine::WebRequestOptions options;
  options.url = url;
  options.headers.emplace_back("User-Agent", kStoreUserAgent);
  options.caFile = StoreSettings::Get().ca_file;
  return client->send(std::move(options), std::move(done));
}

// ---- addresses --------------------------------------------------------------------------------

std::string ApplicationInfoLoader::GetLanguageISO2(DeviceLanguage lang, RuntimePlatform platform) {
  const bool ios = platform == RuntimePlatform::IPhonePlayer;
  for (const LanguageCodes& c : kLanguageCodes)
    if (c.language == lang) return ios ? c.ios : c.android;
  // Reached for a language not in the table, so an address can still be built.
  return ios ? "us" : "en";
}

// The Android base address must end with a slash, since none is added here. The iOS addresses
// below add their own, so that setting must come without one.
std::string ApplicationInfoLoader::GetAndroidAppInfoURL(std::string_view appId,
                                                        DeviceLanguage lang) {
  return StoreSettings::Get().android_store_url +
         "store/apps/details?id=" + StorePages::EncodeQueryValue(appId) +
         "&hl=" + GetLanguageISO2(lang, RuntimePlatform::Android);
}

std::string ApplicationInfoLoader::GetiOSAppInfoURL(std::string_view appId, DeviceLanguage lang) {
  return StoreSettings::Get().ios_lookup_url + "/" +
         GetLanguageISO2(lang, RuntimePlatform::IPhonePlayer) +
         "/lookup?bundleId=" + StorePages::EncodeQueryValue(appId);
}

std::string ApplicationInfoLoader::GetiOSAppInfoURLByiTunesId(std::string_view iTunesId,
                                                              DeviceLanguage lang) {
  return StoreSettings::Get().ios_lookup_url + "/" +
         GetLanguageISO2(lang, RuntimePlatform::IPhonePlayer) +
         "/lookup?id=" + StorePages::EncodeQueryValue(iTunesId);
}

// A single fixed name, so each unreadable page replaces the one kept before it.
std::string ApplicationInfoLoader::DumpPath() {
  return engine::Folders::temporaryCache() + "/LastPageAdContent.data";
}

// ---- an application's record --------------------------------------------------------------------

std::shared_ptr<engine::WebRequest> ApplicationInfoLoader::LoadAppInfo(const std::string& url) {
  // The callback holds a shared pointer to the loader, which keeps it alive until the reply comes
  // even if the caller lets go. The loader holds the request in turn, and Finish breaks that tie
  // by resetting it.
  auto self = shared_from_this();
  operation = StoreGet(url, [self](const engine::WebResponse& r) {
    if (!r.ok()) {
      engine::Log::warning("Load Application Page error:" + r.error);
      self->Finish(std::nullopt);
    } else if (r.body.empty()) {
      engine::Log::error("Application info loaded empty data");
      self->Finish(std::nullopt);
    } else {
      self->Finish(self->Parse(r.body));
    }
  });
  if (!operation) {
    engine::Log::warning("Load Application Page with NULL operation");
    Finish(std::nullopt);
  }
  return operation;
}

// An exception from either parser becomes an empty result, so LoadAppInfo still reaches Finish and
// the listeners still get their answer.
std::optional<ApplicationInfo> ApplicationInfoLoader::Parse(std::string_view data) {
  try {
    return platform == RuntimePlatform::IPhonePlayer ? ParseiOSPage(data) : ParseAndroidPage(data);
  } catch (...) {
    CatchedException::Log("Parse Application Page", std::current_exception());
    return std::nullopt;
  }
}

std::optional<ApplicationInfo> ApplicationInfoLoader::ParseAndroidPage(std::string_view data) {
  // Works on a copy that starts from what is already known: optional fields absent from the page
  // keep their values, and a failed parse leaves info untouched.
  ApplicationInfo record = info.value_or(ApplicationInfo{});
  if (StorePages::ReadAndroidAppPage(data, record)) return record;
  engine::Log::warning("Parse wrong Applciation page");
  // Kept for a look at what the store sent; a failed write changes nothing else.
  std::string why;
  if (!engine::writeFileAtomically(DumpPath(), StorePages::ValidUtf8(data), &why))
    engine::Log::warning("Parse wrong Applciation page: " + DumpPath() + " not written: " + why);
  return std::nullopt;
}

std::optional<ApplicationInfo> ApplicationInfoLoader::ParseiOSPage(std::string_view data) {
  std::string why;
  auto lookup = AppiOSLookup::FromJson(data, &why);
  if (!lookup) {
    engine::Log::error("AppiOSLookup cannot be read: " + why);
    return std::nullopt;
  }
  if (lookup->results.empty()) {
    engine::Log::error("AppiOSLookup is empty");
    return std::nullopt;
  }
  // Only the first result is used, and it replaces the record outright; unlike the Android path,
  // nothing from info is merged in.
  return lookup->results.front();
}

// The listeners are moved out and the request dropped before the first call. A listener can
// therefore add listeners or start a new load without disturbing this loop or having its request
// reset afterwards. Each listener is called once per load.
void ApplicationInfoLoader::Finish(std::optional<ApplicationInfo> result) {
  auto listeners = std::move(onLoaded);
  onLoaded.clear();
  operation.reset();
  for (const Listener& l : listeners) callGuarded(l, result, "Application info loaded");
}

// ---- a developer's most important application -------------------------------------------------

std::string AccountInfo::DeveloperPageURL(const std::string& accountID) const {
  // An id that fails its platform's check gives an empty address, which the caller takes as a
  // refusal. The check has to come first because the id is joined to the address without encoding.
  const StoreSettings& s = StoreSettings::Get();
  if (platform == RuntimePlatform::IPhonePlayer)
    return StorePages::IsiOSStoreId(accountID) ? s.ios_store_url + "/us/developer/id" + accountID
                                               : std::string();
  return StorePages::IsAndroidAccountId(accountID) ? s.android_store_url + accountID + "&hl=en"
                                                   : std::string();
}

std::shared_ptr<engine::WebRequest> AccountInfo::LoadMostImportantApp(
    const std::string& accountID) {
  const std::string url = DeveloperPageURL(accountID);
  if (url.empty()) {
    engine::Log::warning("Load Account page: the account id '" + accountID +
                         "' is not a store account id");
    Answer(std::nullopt);
    return nullptr;
  }
  // Keeps this object alive until the reply. The request is not stored here, only returned to the
  // caller.
  auto self = shared_from_this();
  auto operation = StoreGet(url, [self](const engine::WebResponse& r) {
    if (!r.ok()) {
      engine::Log::warning("Load Account page error:" + r.error);
      self->Answer(std::nullopt);
      return;
    }
    self->Answer(self->platform == RuntimePlatform::IPhonePlayer
                     ? StorePages::iOSDeveloperFirstApp(r.body)
                     : StorePages::AndroidDeveloperFirstApp(r.body));
  });
  if (!operation) {
    engine::Log::warning("Load Account page with NULL operation");
    Answer(std::nullopt);
  }
  return operation;
}

// The callback is taken out and cleared before it runs, so it fires at most once and may set a new
// one from inside. A further Answer finds it empty and does nothing.
void AccountInfo::Answer(std::optional<std::string> id) {
  auto r = std::move(result);
  result = nullptr;
  callGuarded(r, std::move(id), "Account page loaded");
}

}  // namespace Quarn
