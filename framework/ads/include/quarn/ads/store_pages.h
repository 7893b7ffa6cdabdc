#pragma once
// Reading the stores' pages: the first application on a developer page, an application's
// record from its Android store page, and the checks every text cut from a downloaded page
// passes before it goes into a request, a destination or an image address.
//
// Pages are treated as UTF-8; invalid bytes read as U+FFFD. Every search is bounded by the
// page: a page too short for its skipped window, a marker at the very end, or a value without
// its closing delimiter gives "not found", never a read past the end.

#include <optional>
#include <string>
#include <string_view>

#include "quarn/ads/application_info.h"

namespace Quarn {

class StorePages {
 public:
  // Developer pages: bytes skipped at the start and at the end before searching.
  static constexpr size_t androidDeveloperSkipStart = 190000, androidDeveloperSkipEnd = 20000;
  static constexpr size_t iosDeveloperSkipStart = 15000, iosDeveloperSkipEnd = 85000;
  // Android app pages longer than this are read from androidPageReadFrom on.
  static constexpr size_t androidPageLongSize = 400000, androidPageReadFrom = 350000;
  static constexpr size_t descriptionLimit = 100, descriptionCut = 95;  // characters

  // The package name of the first application listed on an Android developer page.
  static std::optional<std::string> AndroidDeveloperFirstApp(std::string_view page);
  // The numeric store id of the first application listed on an iOS developer page.
  static std::optional<std::string> iOSDeveloperFirstApp(std::string_view page);

  // Fills `info` from an Android store page; false when the page has no icon of the
  // expected size ("=w240"), the sign of a page in a shape this reader does not know.
  static bool ReadAndroidAppPage(std::string_view page, ApplicationInfo& info);

  // A description of more than 100 characters becomes its first 95 and "...".
  static std::string ShortDescription(std::string_view text);

  // ---- checks ----
  static bool IsAndroidPackage(std::string_view id);
  static bool IsiOSStoreId(std::string_view id);
  // "store/apps/dev" followed by characters that are safe in a URL query.
  static bool IsAndroidAccountId(std::string_view id);
  static bool IsHttpsAddress(std::string_view url);

  // ---- text ----
  // The text with every invalid UTF-8 sequence replaced by U+FFFD.
  static std::string ValidUtf8(std::string_view bytes);
  // Percent-encodes everything but the unreserved characters (letters, digits, "-._~").
  static std::string EncodeQueryValue(std::string_view value);
};

}  // namespace Quarn
