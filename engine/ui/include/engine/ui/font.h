#pragma once
// Fonts rasterised once into an atlas at a base size; texts of other sizes scale the quads.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"

namespace engine::ui {

struct Glyph {
  float advance = 0;                     // at the base size
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen, y up from the baseline
  UvRect uv;
};

class Font {
 public:
  // Reads a TrueType file; null (and a logged error naming the file) when it cannot be used.
  static std::shared_ptr<Font> load(const std::string& path, float bakeSize = 42.0f);
  // The house reading font, regular and bold (loaded once per process; null when not
  // installed): debug overlays and anything that asks for it by name.
  static std::shared_ptr<Font> regular();
  static std::shared_ptr<Font> bold();
  // The game's display font, chunky and rounded, which texts use unless they name another.
  // The reading font draws the code points it lacks, and stands in for it whole when it is
  // not installed.
  static std::shared_ptr<Font> display();

  ~Font();
  const std::string& path() const { return path_; }
  float bakeSize() const { return bakeSize_; }
  // The glyph of a code point, or of '?' when the font lacks it.
  const Glyph& glyph(char32_t codepoint) const;
  bool hasGlyph(char32_t codepoint) const;
  float kerning(char32_t a, char32_t b) const;  // at the base size
  // The font that draws `codepoint`: this one, or the fallback when only that one has it.
  const Font& fontFor(char32_t codepoint) const;
  // A font for the code points this one lacks (only one step: a fallback's own is not asked).
  void setFallback(std::shared_ptr<Font> fallback) { fallbackFont_ = std::move(fallback); }
  const std::shared_ptr<Font>& fallback() const { return fallbackFont_; }
  // Vertical metrics at the base size (descent is negative).
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  float lineHeight(float size) const { return (ascent_ - descent_ + lineGap_) * size / bakeSize_; }
  const std::shared_ptr<const ::engine::Image>& atlas() const { return atlas_; }

 private:
  Font() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string path_;
  float bakeSize_ = 42;
  float ascent_ = 0, descent_ = 0, lineGap_ = 0;
  std::vector<std::pair<char32_t, Glyph>> glyphs_;  // sorted by code point
  Glyph fallback_;  // the '?' drawn for a code point that no font has
  std::shared_ptr<Font> fallbackFont_;
  std::shared_ptr<const ::engine::Image> atlas_;
};

// Decodes UTF-8; invalid bytes become U+FFFD.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(char32_t codepoint);

}  // namespace engine::ui
