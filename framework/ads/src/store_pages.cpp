/*
 * Pulls application details out of store web pages by plain text search, and checks or encodes the
 * ids and addresses that go into requests. The page readers first turn the raw bytes into valid
 * UTF-8, then look for fixed markers and cut out the text between them. Ids and web addresses
 * taken from a page are kept only if they pass the checks further down.
 */
#include "quarn/ads/store_pages.h"

#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/utils.h"

namespace Quarn {

namespace {

constexpr size_t npos = std::string_view::npos;

// The part of `page` left after skipping `start` bytes at the front and `end` at the back;
// nothing when the page is not longer than both together.
std::optional<std::string> window(std::string_view page, size_t start, size_t end) {
  if (page.size() <= start + end) return std::nullopt;
  // The cut can fall in the middle of a multi-byte character, so the repair has to come after it.
  // The size test above also keeps the subtraction from wrapping round.
  return StorePages::ValidUtf8(page.substr(start, page.size() - start - end));
}

// The text between the end of `marker` (searched from `from`) and the next `close`; `at`
// is moved past the value. Nothing when either is missing.
std::optional<std::string_view> between(std::string_view text, std::string_view marker,
                                        std::string_view close, size_t& at) {
  const size_t found = text.find(marker, at);
  if (found == npos) return std::nullopt;
  const size_t start = found + marker.size();
  const size_t stop = text.find(close, start);
  if (stop == npos) return std::nullopt;
  at = stop;
  // A view into the caller's text, valid only as long as that text is. On failure the position has
  // not moved.
  return text.substr(start, stop - start);
}

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
bool isHex(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// The id is a view into the local text, so it is copied into a string before returning.
std::optional<std::string> StorePages::AndroidDeveloperFirstApp(std::string_view page) {
  const auto text = window(page, androidDeveloperSkipStart, androidDeveloperSkipEnd);
  if (!text) return std::nullopt;
  size_t at = 0;
  const auto id = between(*text, "<a href=\"/store/apps/details?id=", "\"", at);
  if (!id || !IsAndroidPackage(*id)) return std::nullopt;
  return std::string(*id);
}

std::optional<std::string> StorePages::iOSDeveloperFirstApp(std::string_view page) {
  const auto text = window(page, iosDeveloperSkipStart, iosDeveloperSkipEnd);
  if (!text) return std::nullopt;
  const size_t link = text->find("/us/app/");
  if (link == npos || link + 30 > text->size()) return std::nullopt;
  // The id is looked for only after the first application link; a page that ends within 30 bytes
  // of the link's start counts as having no app.
  size_t at = link + 30;
  const auto id = between(*text, "&quot;targetId&quot;:&quot;", "&quot;", at);
  if (!id || !IsiOSStoreId(*id)) return std::nullopt;
  return std::string(*id);
}

// Fills the record in page order: each search starts where the last successful one ended, so
// moving a block changes what the later ones can find. Only a missing icon makes the read fail,
// and that happens before anything is written. The other parts are optional and leave their field
// as it was when not found.
bool StorePages::ReadAndroidAppPage(std::string_view page, ApplicationInfo& info) {
  // Relies on the read offset being no greater than the long-page size; past the end, substr would
  // throw std::out_of_range.
  if (page.size() > androidPageLongSize) page = page.substr(androidPageReadFrom);
  const std::string text = ValidUtf8(page);
  size_t at = 0;

  // The icon is the first image whose address asks for the 240-pixel size.
  std::optional<std::string_view> icon;
  // Each round continues after the previous image. When the images run out the result is empty,
  // which ends the loop and fails the read.
  while ((icon = between(text, "<img src=\"", "\"", at)))
    if (icon->find("=w240") != npos) break;
  if (!icon) return false;
  info.artworkUrl100 = IsHttpsAddress(*icon) ? std::string(*icon) : std::string();

  if (size_t p = text.find("itemprop=\"name\">", at); p != npos) {
    // The marker is 16 characters long, so this finds the end of the next tag after it: in
    // itemprop="name"><span>Pets</span> the name is "Pets".
    const size_t open = text.find('>', p + 16);
    const size_t close = open == npos ? npos : text.find('<', open + 1);
    if (close != npos) {
      info.trackName =
          Utils::UnencodeHtml(std::string_view(text).substr(open + 1, close - open - 1));
      at = close;
    }
  }
  {
    size_t p = at;
    // The marker swallows the start of the address, so the account prefix is put back in front
    // before the whole id is checked.
    if (auto rest = between(text, "href=\"/store/apps/dev", "\"", p)) {
      std::string account =
          std::string(ApplicationInfo::androidAccountIdPrefix) + std::string(*rest);
      if (IsAndroidAccountId(account)) info.artistId = std::move(account);
      at = p;
    }
  }
  if (size_t p = text.find("data-screenshot-item-index=", at); p != npos) {
    size_t q = p;
    const size_t src = text.find("srcset=\"", q);
    if (src != npos) {
      const size_t start = src + 8;
      // A srcset lists addresses with a size after each, so a space or the closing quote ends the
      // first one.
      const size_t stop = text.find_first_of(" \"", start);
      if (stop != npos) {
        const std::string_view url = std::string_view(text).substr(start, stop - start);
        if (IsHttpsAddress(url)) info.setImageURL(std::string(url));
        at = stop;
      }
    }
  }
  if (size_t p = text.find("<meta itemprop=\"description\" ", at); p != npos) {
    size_t q = p;
    // Ends at a quote followed by '>', so a lone quote inside the description does not cut it
    // short.
    if (auto d = between(text, "content=\"", "\">", q)) {
      info.description = ShortDescription(*d);
      at = q;
    }
  }
  if (size_t p = text.find(">Current Version<", at); p != npos) {
    const size_t dot = text.find('.', p + 17);
    const size_t close = dot == npos ? npos : text.find('<', dot);
    if (close != npos) info.version = text.substr(dot - 1, close - dot + 1);
  }
  return true;
}

// Text exactly at the limit is kept whole. Longer text is cut to descriptionCut, a separate
// constant, before the dots are added.
std::string StorePages::ShortDescription(std::string_view text) {
  if (Quarn::Utf8Length(text) <= descriptionLimit) return std::string(text);
  return std::string(Quarn::Utf8Prefix(text, descriptionCut)) + "...";
}

// "com.pet_shop.a1" passes. "com" fails for having no dot, "com..a" at the second dot, and "com."
// because its last part is empty.
bool StorePages::IsAndroidPackage(std::string_view id) {
  // A letter, then letters, digits and '_', then one or more ".part" of those.
  if (id.empty() || !isLetter(id[0])) return false;
  size_t parts = 0;
  bool partEmpty = false;
  for (size_t i = 1; i < id.size(); ++i) {
    const char c = id[i];
    if (c == '.') {
      if (partEmpty) return false;
      ++parts;
      partEmpty = true;
    } else if (isLetter(c) || isDigit(c) || c == '_') {
      partEmpty = false;
    } else {
      return false;
    }
  }
  return parts > 0 && !partEmpty;
}

bool StorePages::IsiOSStoreId(std::string_view id) {
  if (id.empty() || id.size() > 20) return false;
  for (char c : id)
    if (!isDigit(c)) return false;
  return true;
}

// The prefix alone passes. After it a '%' needs two hex digits, so an id ending in "%4" fails
// while one ending in "%4F" passes.
bool StorePages::IsAndroidAccountId(std::string_view id) {
  const std::string_view prefix = ApplicationInfo::androidAccountIdPrefix;
  if (id.substr(0, prefix.size()) != prefix) return false;
  for (size_t i = prefix.size(); i < id.size(); ++i) {
    const char c = id[i];
    if (isLetter(c) || isDigit(c)) continue;
    if (c == '%') {
      if (i + 2 >= id.size() || !isHex(id[i + 1]) || !isHex(id[i + 2])) return false;
      i += 2;
      continue;
    }
    if (std::string_view("-._~?=&+").find(c) == npos) return false;
  }
  return true;
}

bool StorePages::IsHttpsAddress(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size() || url.substr(0, scheme.size()) != scheme) return false;
  if (url[scheme.size()] == '/') return false;  // no host
  for (unsigned char c : url)
    if (c <= ' ' || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c >= 0x7f)
      return false;
  return true;
}

// Each byte that does not start a valid sequence becomes U+FFFD and the scan moves on by one byte,
// so later good text survives. E2 82 41 gives two replacements and then "A". As the replacement
// takes three bytes, the result can be up to three times as long as the input.
std::string StorePages::ValidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    size_t length = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out += char(b);
      ++i;
      continue;
    }
    // Lead bytes C0 and C1 could only start overlong forms and F5 upwards would exceed U+10FFFF.
    // These and stray continuation bytes keep length 0 and are replaced.
    if (b >= 0xC2 && b <= 0xDF)
      length = 2, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF)
      length = 3, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4)
      length = 4, min = 0x10000;
    bool ok = length > 0 && i + length <= bytes.size();
    // The shift leaves just the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4. E2 82 AC builds up as 0x2, 0x82, 0x20AC.
    char32_t cp = ok ? char32_t(b & (0x7F >> length)) : 0;
    for (size_t k = 1; ok && k < length; ++k) {
      const auto c = static_cast<unsigned char>(bytes[i + k]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    // The minimum rejects overlong forms such as E0 80 80. The other tests reject surrogates and
    // values like F4 90 80 80, which decodes to 0x110000.
    ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

// Works byte by byte: "a b&c" becomes "a%20b%26c", and a two-byte character becomes two escapes.
// The unsigned type keeps the shifted index between 0 and 15.
std::string StorePages::EncodeQueryValue(std::string_view value) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (isLetter(char(c)) || isDigit(char(c)) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace Quarn
