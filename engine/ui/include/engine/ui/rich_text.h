#pragma once
// Rich text markup: <color=#rrggbb> or <color=#rrggbbaa> (or a colour name), <b>, <size=N>,
// each closed by its end tag, and inline sprites <sprite index=N> (also <sprite=N>). Tags
// that are not understood stay in the text as written.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/types.h"

namespace engine::ui {

struct TextStyle {
  Color color = Color::white();
  bool bold = false;
  float size = 14;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct TextRun {
  std::string text;  // empty for a sprite
  TextStyle style;
  int sprite = -1;  // index into the sprite sheet, or -1 for text
  friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits marked-up text into runs of one style; adjacent text with the same style is merged.
std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base);
// The text without any markup that parseRichText understands (sprites removed).
std::string stripRichText(std::string_view text);
// "#rrggbb", "#rrggbbaa" or a plain colour name; false when it is neither.
bool parseColor(std::string_view text, Color& out);

}  // namespace engine::ui
