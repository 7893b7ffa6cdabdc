/*
 * Loads TrueType files, bakes a fixed set of characters into one atlas image, and answers glyph,
 * kerning and fallback queries from the result. Font::load does all the baking up front; lookups
 * afterwards are binary searches in a glyph table sorted by code point. Three shared fonts are
 * loaded on first use, with the display font borrowing missing characters from the regular one.
 * The UTF-8 helpers convert between bytes and the code points that the lookups take.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_rect_pack.h>
#include <stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine::ui {

struct Font::Impl {
  // `info` points into these bytes and kerning reads them after loading, so they must stay
  // unchanged as long as the font lives.
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  // Font units to pixels at the bake size.
  float scale = 1;
};

// Defined here because destroying the unique_ptr needs the complete Impl.
Font::~Font() = default;

namespace {

// The characters baked into every atlas: Latin with its extensions, basic Cyrillic and the
// punctuation texts use most.
struct CharRange {
  char32_t first, last;
};
// Keep the ranges ascending and free of overlaps: the glyph table takes their order and is
// searched by bisection.
constexpr CharRange kRanges[] = {
    {32, 126},        {160, 383},       {0x400, 0x45F},   {0x2013, 0x2014}, {0x2018, 0x201E},
    {0x2022, 0x2022}, {0x2026, 0x2026}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x25BA, 0x25BA}};

// An empty file counts as unreadable too.
bool readFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !out.empty();
}

}  // namespace

// Returns null after logging when the file cannot be read, is not a font, or its glyphs do not fit
// the largest atlas. A bakeSize of 4 or less is replaced by 42.
std::shared_ptr<Font> Font::load(const std::string& path, float bakeSize) {
  auto font = std::shared_ptr<Font>(new Font());
  font->impl_ = std::make_unique<Impl>();
  font->path_ = path;
  font->bakeSize_ = bakeSize > 4 ? bakeSize : 42.0f;
  Impl& im = *font->impl_;
  if (!readFile(path, im.data)) {
    Log::error("Font file '" + path + "' cannot be read");
    return nullptr;
  }
  const int offset = stbtt_GetFontOffsetForIndex(im.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&im.info, im.data.data(), offset)) {
    Log::error("Font file '" + path + "' is not a TrueType font");
    return nullptr;
  }
  im.scale = stbtt_ScaleForPixelHeight(&im.info, font->bakeSize_);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&im.info, &asc, &desc, &gap);
  // Metrics are kept in pixels at the bake size. The descent keeps the sign stb gives it, normally
  // negative for below the baseline.
  font->ascent_ = float(asc) * im.scale;
  font->descent_ = float(desc) * im.scale;
  font->lineGap_ = float(gap) * im.scale;

  std::vector<int> codepoints;
  for (const CharRange& r : kRanges)
    for (char32_t c = r.first; c <= r.last; ++c) codepoints.push_back(int(c));
  // Shares its indices with `codepoints`; the glyph loop below relies on that.
  std::vector<stbtt_packedchar> packed(codepoints.size());

  // Tried from the smallest up, so a font takes no more texture than it needs.
  const int sizes[][2] = {{1024, 1024}, {2048, 1024}, {2048, 2048}};
  std::vector<unsigned char> alpha;
  int W = 0, H = 0;
  bool ok = false;
  for (const auto& s : sizes) {
    W = s[0], H = s[1];
    // Cleared for each try, since a failed one may leave glyphs behind.
    alpha.assign(size_t(W) * size_t(H), 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, alpha.data(), W, H, 0, 1, nullptr)) continue;
    stbtt_pack_range range{};
    range.font_size = font->bakeSize_;
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = int(codepoints.size());
    range.chardata_for_range = packed.data();
    // Zero means that at least one glyph found no room, so the next size is tried.
    ok = stbtt_PackFontRanges(&pc, im.data.data(), 0, &range, 1) != 0;
    stbtt_PackEnd(&pc);
    if (ok) break;
  }
  if (!ok) {
    Log::error("Font file '" + path + "': the glyphs do not fit an atlas of 2048 x 2048");
    return nullptr;
  }

  auto atlas = std::make_shared<::engine::Image>();
  atlas->width = W;
  atlas->height = H;
  // White everywhere with the coverage in alpha only, so a tint gives the exact text colour and
  // filtered edges do not darken.
  atlas->rgba.assign(size_t(W) * size_t(H) * 4, 255);
  for (size_t i = 0; i < alpha.size(); ++i) atlas->rgba[i * 4 + 3] = alpha[i];
  font->atlas_ = atlas;

  font->glyphs_.reserve(codepoints.size());
  for (size_t i = 0; i < codepoints.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph g;
    g.advance = p.xadvance;
    g.x0 = p.xoff;
    g.x1 = p.xoff2;
    // stb measures y downward from the baseline and glyphs use y upward, so the two edges swap and
    // change sign: yoff -30 and yoff2 8 become y0 -8 and y1 30.
    g.y0 = -p.yoff2;
    g.y1 = -p.yoff;
    g.uv = {float(p.x0) / float(W), float(p.y0) / float(H), float(p.x1) / float(W),
            float(p.y1) / float(H)};
    // Code points the font lacks come out as its missing-glyph box; keep them only if the
    // font really maps them.
    if (codepoints[i] != ' ' && stbtt_FindGlyphIndex(&im.info, codepoints[i]) == 0) continue;
    font->glyphs_.push_back({char32_t(codepoints[i]), g});
  }
  // The table is already sorted here, as skipping glyphs keeps the order. A font without '?' keeps
  // the default fallback_.
  auto q = std::lower_bound(font->glyphs_.begin(), font->glyphs_.end(), U'?',
                            [](const auto& e, char32_t c) { return e.first < c; });
  if (q != font->glyphs_.end() && q->first == U'?') font->fallback_ = q->second;
  return font;
}

// Always gives a glyph: unknown characters get the fallback. Use hasGlyph to tell the two apart.
const Glyph& Font::glyph(char32_t c) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                             [](const auto& e, char32_t v) { return e.first < v; });
  if (it != glyphs_.end() && it->first == c) return it->second;
  return fallback_;
}

bool Font::hasGlyph(char32_t c) const {
  auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), c,
                             [](const auto& e, char32_t v) { return e.first < v; });
  return it != glyphs_.end() && it->first == c;
}

// Looks one font further and no deeper. When neither font has the character, this font is
// returned, so its own fallback glyph is shown.
const Font& Font::fontFor(char32_t c) const {
  if (hasGlyph(c) || !fallbackFont_ || !fallbackFont_->hasGlyph(c)) return *this;
  return *fallbackFont_;
}

// In pixels at the bake size, like the advances; text drawn at another size must scale it. Both
// characters are looked up in this font.
float Font::kerning(char32_t a, char32_t b) const {
  if (!impl_) return 0;
  return float(stbtt_GetCodepointKernAdvance(&impl_->info, int(a), int(b))) * impl_->scale;
}

namespace {
std::shared_ptr<Font> houseFont(const char* file) {
  return Font::load(std::string(PETSHOP_FONT_DIR) + "/" + file);
}
}  // namespace

// Loaded once, even with several threads asking. A failed load is kept as null and not tried
// again.
std::shared_ptr<Font> Font::regular() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  std::call_once(once, [] { font = houseFont("DejaVuSans.ttf"); });
  return font;
}

std::shared_ptr<Font> Font::bold() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  std::call_once(once, [] { font = houseFont("DejaVuSans-Bold.ttf"); });
  return font;
}

std::shared_ptr<Font> Font::display() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  // Calling regular() in here cannot deadlock, as it has its own once flag. Null results only when
  // both files fail.
  std::call_once(once, [] {
    font = Font::load(PETSHOP_DISPLAY_FONT);
    if (font)
      font->setFallback(regular());
    else
      font = regular();
  });
  return font;
}

// Malformed input never fails: each byte that starts no complete sequence becomes U+FFFD.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; 0 marks a stray continuation byte or an invalid
    // lead.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    // The length check also keeps the loop below inside the string. A cut-off E2 82 at the end
    // gives two U+FFFD.
    if (len == 0 || i + size_t(len) > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    bool valid = true;
    for (int k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + size_t(k)]);
      if ((cc & 0xC0) != 0x80) valid = false;
      // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) | 0x29 =
      // 0xE9.
      cp = (cp << 6) | (cc & 0x3F);
    }
    if (!valid) {
      out.push_back(0xFFFD);
      // Only one byte is skipped, so a valid character right after a broken lead byte is still
      // decoded.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += size_t(len);
  }
  return out;
}

// The inverse of decodeUtf8 for one code point: 0x20AC takes the three-byte branch and gives E2 82
// AC.
std::string encodeUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace engine::ui
