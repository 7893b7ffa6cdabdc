#pragma once
// A text graphic: one font at a size (or the largest size that fits, with best fit), nine
// alignments, wrapping at word boundaries, explicit line breaks and rich text with inline
// sprites from a sprite sheet. An outline (outlineWidth > 0) draws every glyph first in the
// outline colour, shifted around it, then the glyphs over it: it is measured in the text's own
// units, so it scales with the text and stays as sharp as the glyphs themselves.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/sprite.h"

namespace engine::ui {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// The result of placing a text in a rectangle.
struct TextLayout {
  struct Quad {
    Vec2 min, max;
    UvRect uv;
    Color color;
    std::shared_ptr<const ::engine::Image> texture;
    int sprite = -1;     // inline sprite index, -1 for a glyph
    int charIndex = -1;  // index of the code point in the displayed text (glyphs only)
  };
  std::vector<Quad> quads;
  std::vector<std::string> lines;  // the displayed characters of each line
  float fontSize = 0;              // the size used (after best fit)
  Vec2 size{0, 0};                 // width of the widest line, total height
  bool fits = true;                // everything fits the rectangle
  // Caret spots: pen position and line of every code point index (one past the end too).
  std::vector<Vec2> caretPositions;
  std::vector<float> caretHeights;
};

class Text : public Graphic {
 public:
  Text() = default;
  Text(const Text& other)
      : Graphic(other),
        text(other.text),
        font(other.font),
        boldFont(other.boldFont),
        fontSize(other.fontSize),
        bestFit(other.bestFit),
        minSize(other.minSize),
        maxSize(other.maxSize),
        alignment(other.alignment),
        richText(other.richText),
        wrap(other.wrap),
        lineSpacing(other.lineSpacing),
        outlineWidth(other.outlineWidth),
        outlineColor(other.outlineColor),
        spriteSheet(other.spriteSheet),
        caretIndex(other.caretIndex),
        caretColor(other.caretColor),
        caretWidth(other.caretWidth) {}

  std::string text;
  std::shared_ptr<Font> font;      // null: the display font
  std::shared_ptr<Font> boldFont;  // null: `font` (the display font has one weight)
  float fontSize = 14;
  bool bestFit = false;
  float minSize = 10;
  float maxSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  bool wrap = true;  // false: lines run past the right edge
  float lineSpacing = 1;
  float outlineWidth = 0;                          // text units around each glyph, 0: none
  Color outlineColor{0.1f, 0.08f, 0.05f, 1};       // its alpha follows the glyph's
  std::shared_ptr<const SpriteSheet> spriteSheet;  // null: SpriteSheet::defaultSheet()

  // Input fields show a caret before this code point index (-1: none).
  int caretIndex = -1;
  Color caretColor = Color::black();
  float caretWidth = 2;

  // Places the text in a rectangle given in the text's own space.
  TextLayout layout(const Rect& r) const;
  TextLayout layout() const { return layout(rectTransform()->rect()); }
  // Width and height of the text on one line per explicit break at fontSize.
  Vec2 preferredSize() const;

  void populate(GeometrySink& sink) override;
  const char* typeName() const override { return "Text"; }

 private:
  const TextLayout& cachedLayout(const Rect& r) const;
  TextLayout layoutFresh(const Rect& r) const;
  TextLayout layoutAt(const Rect& r, float size, bool wrapLines) const;
  void addOutline(std::vector<TextLayout::Quad>& quads, float width) const;
  // The last layout and what it was made from: texts rarely change between frames.
  struct CacheKey {
    std::string text;
    Rect rect;
    float fontSize, minSize, maxSize, lineSpacing, outlineWidth;
    Color outlineColor;
    bool bestFit, richText, wrap;
    TextAnchor alignment;
    Color color;
    const void* font;
    const void* boldFont;
    const void* sheet;
    size_t sheetSize;
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
  };
  mutable std::unique_ptr<std::pair<CacheKey, TextLayout>> cache_;
};

}  // namespace engine::ui
