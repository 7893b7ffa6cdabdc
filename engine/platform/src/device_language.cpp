/*
 * Turns a locale string such as "pt_BR.UTF-8" into a DeviceLanguage, and a DeviceLanguage into its
 * name. The locale is cut down to a lower-case language code and an optional region. Chinese is
 * settled by the region, while other codes are looked up in a table. Input that matches nothing
 * gives Unknown instead of an error. The functions keep no state between calls.
 */
#include "engine/platform/device_language.h"

#include <cctype>
#include <string>
#include <utility>

namespace engine {

namespace {

struct Entry {
  const char* code;  // ISO 639-1 (and the old codes some systems still use)
  DeviceLanguage language;
};

// Codes must be lower case, because the lookup compares them with a lower-cased code. Several
// codes may share a language: "he" and "iw" both give Hebrew, and "nb", "nn" and "no" all give
// Norwegian. "zh" is absent because deviceLanguageFromLocale() handles it before searching here.
constexpr Entry kCodes[] = {
    {"af", DeviceLanguage::Afrikaans},     {"ar", DeviceLanguage::Arabic},
    {"eu", DeviceLanguage::Basque},        {"be", DeviceLanguage::Belarusian},
    {"bg", DeviceLanguage::Bulgarian},     {"ca", DeviceLanguage::Catalan},
    {"cs", DeviceLanguage::Czech},         {"da", DeviceLanguage::Danish},
    {"nl", DeviceLanguage::Dutch},         {"en", DeviceLanguage::English},
    {"et", DeviceLanguage::Estonian},      {"fo", DeviceLanguage::Faroese},
    {"fi", DeviceLanguage::Finnish},       {"fr", DeviceLanguage::French},
    {"de", DeviceLanguage::German},        {"el", DeviceLanguage::Greek},
    {"he", DeviceLanguage::Hebrew},        {"iw", DeviceLanguage::Hebrew},
    {"hu", DeviceLanguage::Hungarian},     {"is", DeviceLanguage::Icelandic},
    {"id", DeviceLanguage::Indonesian},    {"in", DeviceLanguage::Indonesian},
    {"it", DeviceLanguage::Italian},       {"ja", DeviceLanguage::Japanese},
    {"ko", DeviceLanguage::Korean},        {"lv", DeviceLanguage::Latvian},
    {"lt", DeviceLanguage::Lithuanian},    {"nb", DeviceLanguage::Norwegian},
    {"nn", DeviceLanguage::Norwegian},     {"no", DeviceLanguage::Norwegian},
    {"pl", DeviceLanguage::Polish},        {"pt", DeviceLanguage::Portuguese},
    {"ro", DeviceLanguage::Romanian},      {"ru", DeviceLanguage::Russian},
    {"sr", DeviceLanguage::SerboCroatian}, {"hr", DeviceLanguage::SerboCroatian},
    {"bs", DeviceLanguage::SerboCroatian}, {"sh", DeviceLanguage::SerboCroatian},
    {"sk", DeviceLanguage::Slovak},        {"sl", DeviceLanguage::Slovenian},
    {"es", DeviceLanguage::Spanish},       {"sv", DeviceLanguage::Swedish},
    {"th", DeviceLanguage::Thai},          {"tr", DeviceLanguage::Turkish},
    {"uk", DeviceLanguage::Ukrainian},     {"vi", DeviceLanguage::Vietnamese},
};

// Indexed by the numeric value of DeviceLanguage in toString(), so the order must follow the
// enumerators: Afrikaans is 0, Chinese 6 and Unknown 42. A language added to the enum needs its
// name at the same position, or every name after it shifts.
constexpr const char* kNames[] = {"Afrikaans",
                                  "Arabic",
                                  "Basque",
                                  "Belarusian",
                                  "Bulgarian",
                                  "Catalan",
                                  "Chinese",
                                  "Czech",
                                  "Danish",
                                  "Dutch",
                                  "English",
                                  "Estonian",
                                  "Faroese",
                                  "Finnish",
                                  "French",
                                  "German",
                                  "Greek",
                                  "Hebrew",
                                  "Hungarian",
                                  "Icelandic",
                                  "Indonesian",
                                  "Italian",
                                  "Japanese",
                                  "Korean",
                                  "Latvian",
                                  "Lithuanian",
                                  "Norwegian",
                                  "Polish",
                                  "Portuguese",
                                  "Romanian",
                                  "Russian",
                                  "SerboCroatian",
                                  "Slovak",
                                  "Slovenian",
                                  "Spanish",
                                  "Swedish",
                                  "Thai",
                                  "Turkish",
                                  "Ukrainian",
                                  "Vietnamese",
                                  "ChineseSimplified",
                                  "ChineseTraditional",
                                  "Unknown"};

std::string lower(std::string_view s) {
  std::string out(s);
  // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
  // bytes, hence the cast to unsigned char.
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

const char* toString(DeviceLanguage language) {
  const auto i = static_cast<int32_t>(language);
  // The range check covers values cast from arbitrary integers: -1 or 43 gives "Unknown" instead
  // of reading outside the array.
  return i >= 0 && i < int32_t(std::size(kNames)) ? kNames[i] : "Unknown";
}

// Letter case does not matter, and both "_" and "-" separate the region, so "de_AT.UTF-8", "DE-at"
// and "de" all give German.
DeviceLanguage deviceLanguageFromLocale(std::string_view locale) {
  // language[_REGION][.charset][@modifier]
  const size_t end = locale.find_first_of(".@");
  // Without a charset or modifier, end is npos and substr keeps the whole string. "sr_RS@latin"
  // becomes "sr_RS".
  const std::string_view base = locale.substr(0, end);
  const size_t sep = base.find_first_of("_-");
  const std::string code = lower(base.substr(0, sep));
  // The region is everything after the first separator, so "zh_TW" gives "tw". A locale without a
  // separator has an empty region.
  const std::string region = sep == std::string_view::npos ? "" : lower(base.substr(sep + 1));
  if (code == "zh") {
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
      return DeviceLanguage::ChineseTraditional;
    // Plain "zh" and regions not listed above, such as "cn" or "sg", fall back to simplified.
    return DeviceLanguage::ChineseSimplified;
  }
  for (const Entry& e : kCodes)
    if (code == e.code) return e.language;
  // Reached for an empty locale and for "C" or "POSIX", whose codes are not in the table.
  return DeviceLanguage::Unknown;
}

}  // namespace engine
