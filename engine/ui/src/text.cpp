/*
 * Lays text out for a rectangle as textured quads, line strings and caret places, and passes the
 * quads to a sink. populate asks cachedLayout, which calls layoutFresh when an input has changed;
 * that picks the font size and calls layoutAt one or more times. layoutAt turns runs into items,
 * groups the items into lines and places the lines from the top down, with y growing upwards.
 * Lines are index ranges into one item list, so the items must keep their order.
 */
#include "engine/ui/text.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// Either one code point or one inline sprite, told apart by sprite >= 0. A sprite has no font and
// keeps charIndex at -1, so it takes no caret slot.
struct Item {
  char32_t cp = 0;
  TextStyle style;
  int sprite = -1;
  int charIndex = -1;  // code point index in the displayed text
  float advance = 0;
  const Font* font = nullptr;
  bool newline() const { return sprite < 0 && cp == U'\n'; }
  bool space() const { return sprite < 0 && (cp == U' ' || cp == U'\t'); }
};

// The range keeps trailing spaces and the newline, though width leaves them out, so that carets
// can stand at them.
struct Line {
  size_t begin = 0, end = 0;  // item range [begin, end)
  float width = 0;            // without trailing spaces
  float ascent = 0, height = 0;
};

// Anchors are numbered row by row, three to a row: 5 gives 5 % 3 = 2, right, and 5 / 3 = 1,
// middle.
int horizontalPart(TextAnchor a) {
  return int(a) % 3;
}  // 0 left, 1 centre, 2 right
int verticalPart(TextAnchor a) {
  return int(a) / 3;
}  // 0 upper, 1 middle, 2 lower

}  // namespace

TextLayout Text::layout(const Rect& r) const {
  return cachedLayout(r);
}

// The reference holds until the next rebuild; layout() returns a copy instead. Whatever layoutAt
// reads must be in the key, or a change to it would leave the old layout in use. The sheet's size
// is there because a sprite added to the same sheet leaves its address unchanged.
const TextLayout& Text::cachedLayout(const Rect& r) const {
  const SpriteSheet* sheet = spriteSheet ? spriteSheet.get() : SpriteSheet::defaultSheet().get();
  CacheKey key{text,
               r,
               fontSize,
               minSize,
               maxSize,
               lineSpacing,
               outlineWidth,
               outlineColor,
               bestFit,
               richText,
               wrap,
               alignment,
               finalColor(),
               font.get(),
               boldFont.get(),
               sheet,
               sheet ? sheet->size() : 0};
  if (!cache_ || !(cache_->first == key))
    cache_ = std::make_unique<std::pair<CacheKey, TextLayout>>(std::move(key), layoutFresh(r));
  return cache_->second;
}

TextLayout Text::layoutFresh(const Rect& r) const {
  if (!bestFit) return layoutAt(r, fontSize, wrap);
  // Whole sizes only, rounded inwards: 10.5 to 20.7 searches 11 to 20.
  int lo = int(std::ceil(std::max(1.0f, minSize))),
      hi = int(std::floor(std::max(minSize, maxSize)));
  if (hi < lo) hi = lo;
  TextLayout best = layoutAt(r, float(lo), wrap);
  // If even the smallest size is too big, it is returned as it is, with fits false.
  if (!best.fits) return best;
  while (lo < hi) {
    // Rounding up keeps the search moving: with lo = 10 and hi = 11 it tries 11, while rounding
    // down would try 10 forever. If 14 is the largest fit in 10 to 20, it tries 15, 12, 13 and 14.
    const int mid = (lo + hi + 1) / 2;
    TextLayout l = layoutAt(r, float(mid), wrap);
    if (l.fits) {
      lo = mid;
      best = std::move(l);
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

// Measured in a practically endless rectangle without wrapping, so lines break only at newlines.
// It uses fontSize even when bestFit is on.
Vec2 Text::preferredSize() const {
  return layoutAt(Rect(0, 0, 1e7f, 1e7f), fontSize, false).size;
}

TextLayout Text::layoutAt(const Rect& r, float size, bool wrapLines) const {
  TextLayout out;
  out.fontSize = size;
  // The display font has a single, heavy weight: bold runs use it too unless told otherwise.
  const std::shared_ptr<Font> regularFont = font ? font : Font::display();
  const std::shared_ptr<Font> heavyFont = boldFont ? boldFont : regularFont;
  // Without a font the layout stays empty, with no caret slots either.
  if (!regularFont) return out;
  const SpriteSheet* sheet = spriteSheet ? spriteSheet.get() : SpriteSheet::defaultSheet().get();

  // ---- items ----
  TextStyle base;
  base.color = finalColor();
  base.size = size;
  std::vector<TextRun> runs;
  if (richText)
    runs = parseRichText(text, base);
  else
    runs.push_back({text, base, -1});
  std::vector<Item> items;
  int charIndex = 0;
  for (const TextRun& run : runs) {
    if (run.sprite >= 0) {
      Item it;
      it.sprite = run.sprite;
      it.style = run.style;
      const Sprite* s = sheet ? sheet->get(run.sprite) : nullptr;
      // The sprite is as tall as the text size and keeps its proportions: 32x16 at size 20
      // advances 40. An unknown sprite takes up a square but draws nothing.
      const float aspect = s && s->height > 0 ? s->width / s->height : 1.0f;
      it.advance = run.style.size * aspect;
      items.push_back(it);
      continue;
    }
    const Font* f = run.style.bold && heavyFont ? heavyFont.get() : regularFont.get();
    char32_t prev = 0;
    const Font* prevFont = nullptr;
    for (char32_t cp : decodeUtf8(run.text)) {
      Item it;
      // Turned into a space rather than dropped, so it keeps its code point index; before a
      // newline it counts as trailing space.
      it.cp = cp == U'\r' ? U' ' : cp;
      it.style = run.style;
      it.font = &f->fontFor(it.cp);
      it.charIndex = charIndex++;
      if (!it.newline()) {
        const Font* g = it.font;
        const float s = run.style.size / g->bakeSize();
        // A kerning pair needs two neighbours from the same font; a newline, a new run or a switch
        // of font breaks it.
        const float kern = prev && prevFont == g ? g->kerning(prev, it.cp) : 0;
        it.advance = (g->glyph(it.cp).advance + kern) * s;
        prev = it.cp;
        prevFont = g;
      } else {
        prev = 0;
      }
      items.push_back(it);
    }
  }

  // ---- lines ----
  std::vector<Line> lines;
  // The slack absorbs float rounding, so text exactly as wide as the rectangle does not wrap.
  const float maxWidth = r.width + 0.01f;
  auto finish = [&](size_t begin, size_t end) {
    Line l;
    l.begin = begin;
    l.end = end;
    size_t last = end;
    while (last > begin && (items[last - 1].space() || items[last - 1].newline())) --last;
    for (size_t i = begin; i < last; ++i) l.width += items[i].advance;
    float maxSize = 0;
    for (size_t i = begin; i < end; ++i)
      if (!items[i].newline()) maxSize = std::max(maxSize, items[i].style.size);
    // A line holding nothing but a newline, or nothing at all, takes the base size.
    if (maxSize <= 0) maxSize = size;
    // The metrics come from the regular font even for bold or substituted glyphs, so line height
    // depends on the largest size in the line and not on which fonts it mixes.
    const float k = maxSize / regularFont->bakeSize();
    l.ascent = regularFont->ascent() * k;
    l.height =
        (regularFont->ascent() - regularFont->descent() + regularFont->lineGap()) * k * lineSpacing;
    lines.push_back(l);
  };
  size_t lineStart = 0;
  float width = 0;
  std::ptrdiff_t lastSpace = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    if (it.newline()) {
      finish(lineStart, i + 1);
      lineStart = i + 1;
      width = 0;
      lastSpace = -1;
      continue;
    }
    // The first item of a line is not wrapped, so one wider than the rectangle still gets placed.
    // Spaces may run past the edge. With items 10 wide and room for 40, "aa bb" breaks at the last
    // b: the first line keeps "aa " and the next starts at the first b.
    if (wrapLines && i > lineStart && !it.space() && width + it.advance > maxWidth) {
      if (lastSpace >= std::ptrdiff_t(lineStart)) {
        finish(lineStart, size_t(lastSpace) + 1);
        lineStart = size_t(lastSpace) + 1;
      } else {
        // No space to break at, so the word itself is split before this item.
        finish(lineStart, i);
        lineStart = i;
      }
      width = 0;
      // The items carried over to the new line are measured again; in the example above that is
      // one b, 10.
      for (size_t k = lineStart; k < i; ++k) width += items[k].advance;
      lastSpace = -1;
    }
    if (it.space()) lastSpace = std::ptrdiff_t(i);
    width += it.advance;
  }
  // Runs even with no items left, so there is at least one line, and a text ending in a newline
  // gets an empty last line for the caret.
  finish(lineStart, items.size());

  // ---- placement ----
  float totalHeight = 0;
  for (const Line& l : lines) {
    totalHeight += l.height;
    out.size.x = std::max(out.size.x, l.width);
  }
  out.size.y = totalHeight;
  out.fits = totalHeight <= r.height + 0.01f && out.size.x <= maxWidth;
  const int hp = horizontalPart(alignment), vp = verticalPart(alignment);
  float top = r.y + r.height;
  // With height 100 and text 40 high, the top moves down by 30; text taller than the rectangle
  // sticks out equally at both ends.
  if (vp == 1) top -= (r.height - totalHeight) * 0.5f;
  if (vp == 2) top = r.y + totalHeight;

  // One slot before each code point and one after the last, hence the + 1.
  out.caretPositions.assign(size_t(charIndex) + 1,
                            Vec2(r.x, top - (lines.empty() ? 0 : lines[0].height)));
  out.caretHeights.assign(size_t(charIndex) + 1, lines.empty() ? size : lines[0].height);
  float y = top;
  for (const Line& l : lines) {
    const float baseline = y - l.ascent;
    const float bottom = y - l.height;
    float x = r.x;
    if (hp == 1) x += (r.width - l.width) * 0.5f;
    if (hp == 2) x += r.width - l.width;
    std::string shown;
    for (size_t i = l.begin; i < l.end; ++i) {
      const Item& it = items[i];
      // Set before newlines are skipped, so the caret at a newline stands at the end of its line.
      if (it.charIndex >= 0) {
        out.caretPositions[size_t(it.charIndex)] = {x, bottom};
        out.caretHeights[size_t(it.charIndex)] = l.height;
      }
      if (it.newline()) continue;
      if (it.sprite >= 0) {
        const Sprite* s = sheet ? sheet->get(it.sprite) : nullptr;
        if (s) {
          const float h = it.style.size;
          const float y0 =
              baseline + regularFont->descent() * it.style.size / regularFont->bakeSize() * 0.5f;
          TextLayout::Quad q;
          q.min = {x, y0};
          q.max = {x + it.advance, y0 + h};
          q.uv = s->uv();
          // White keeps the sprite's own colours; only the text's alpha applies, so both fade
          // together.
          q.color = {1, 1, 1, it.style.color.a};
          q.texture = s->texture;
          q.sprite = it.sprite;
          out.quads.push_back(std::move(q));
        }
        shown += "\xEF\xBF\xBC";  // object replacement character stands for the sprite
        x += it.advance;
        continue;
      }
      const Glyph& g = it.font->glyph(it.cp);
      const float s = it.style.size / it.font->bakeSize();
      // Glyphs without an area, such as a space, add no quad but still move x on.
      if (g.x1 > g.x0 && g.y1 > g.y0) {
        TextLayout::Quad q;
        q.min = {x + g.x0 * s, baseline + g.y0 * s};
        q.max = {x + g.x1 * s, baseline + g.y1 * s};
        q.uv = g.uv;
        q.color = it.style.color;
        q.texture = it.font->atlas();
        q.charIndex = it.charIndex;
        out.quads.push_back(std::move(q));
      }
      shown += encodeUtf8(it.cp);
      x += it.advance;
    }
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\t')) shown.pop_back();
    out.lines.push_back(std::move(shown));
    y -= l.height;
  }
  // The end of the text: after its last code point.
  if (charIndex > 0) {
    const size_t last = size_t(charIndex) - 1;
    for (const Item& it : items)
      if (it.charIndex == int(last)) {
        // By now y is the bottom of the last line, the one a final newline opened, so the caret
        // goes there and not beside the newline.
        if (it.newline()) {
          const float h = lines.empty() ? size : lines.back().height;
          float x = r.x;
          if (hp == 1) x += r.width * 0.5f;
          if (hp == 2) x += r.width;
          out.caretPositions[size_t(charIndex)] = {x, y};
          out.caretHeights[size_t(charIndex)] = h;
        } else {
          out.caretPositions[size_t(charIndex)] = out.caretPositions[last] + Vec2(it.advance, 0);
          out.caretHeights[size_t(charIndex)] = out.caretHeights[last];
        }
      }
  } else if (!lines.empty()) {
    float x = r.x;
    if (hp == 1) x += r.width * 0.5f;
    if (hp == 2) x += r.width;
    out.caretPositions[0] = {x, top - lines[0].height};
  }
  // The outline shrinks with the text: width 2 at fontSize 40 becomes 1 when best fit settles on
  // 20. Added after measuring, it does not count in the size.
  if (outlineWidth > 0) addOutline(out.quads, outlineWidth * size / std::max(fontSize, 1.0f));
  return out;
}

void Text::addOutline(std::vector<TextLayout::Quad>& quads, float width) const {
  // Eight shifted copies of each glyph under all the glyphs, so that one letter's outline never
  // covers its neighbour's face; inline sprites keep their own look.
  static constexpr float kRing[8][2] = {{1, 0},       {-1, 0},       {0, 1},        {0, -1},
                                        {0.7f, 0.7f}, {-0.7f, 0.7f}, {0.7f, -0.7f}, {-0.7f, -0.7f}};
  std::vector<TextLayout::Quad> out;
  out.reserve(quads.size() * 9);
  for (const TextLayout::Quad& q : quads) {
    if (q.sprite >= 0) continue;
    for (const auto& d : kRing) {
      TextLayout::Quad o = q;
      // The diagonal steps of 0.7 are close to 1/√2, so all eight copies lie about the same
      // distance away.
      const Vec2 shift(d[0] * width, d[1] * width);
      o.min += shift;
      o.max += shift;
      o.color = {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * q.color.a};
      // Leaves the original quad as the one that carries the character's index.
      o.charIndex = -1;
      out.push_back(std::move(o));
    }
  }
  out.insert(out.end(), std::make_move_iterator(quads.begin()),
             std::make_move_iterator(quads.end()));
  quads = std::move(out);
}

void Text::populate(GeometrySink& sink) {
  auto* rt = rectTransform();
  if (!rt) return;
  const TextLayout& l = cachedLayout(rt->rect());
  for (const TextLayout::Quad& q : l.quads) sink.addQuad(q.texture, q.min, q.max, q.uv, q.color);
  // A negative index draws no caret, and neither does one past the last slot, as when the text has
  // become shorter.
  if (caretIndex >= 0 && size_t(caretIndex) < l.caretPositions.size()) {
    const Vec2 p = l.caretPositions[size_t(caretIndex)];
    sink.addQuad(nullptr, p, p + Vec2(caretWidth, l.caretHeights[size_t(caretIndex)]), UvRect{},
                 caretColor);
  }
}

}  // namespace engine::ui
