/*
 * Turns a string with inline markup into a list of styled runs, each holding either a stretch of
 * text or one sprite index. The parser keeps a stack of colours, a stack of sizes and a bold
 * depth; text gathers in a buffer that is flushed under the current style before a tag changes it.
 * A tag that is unknown, malformed or closes nothing stays in the output as literal text.
 * Stripping runs the same parser and joins the run texts, so both agree on what counts as a tag.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace engine::ui {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}
std::string_view unquote(std::string_view s) {
  s = trim(s);
  // Quotes go only as a matching pair. The size check keeps a lone quote from counting as both
  // ends.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
    s = s.substr(1, s.size() - 2);
  return s;
}
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool parseNumber(std::string_view s, float& out) {
  s = unquote(s);
  if (s.empty()) return false;
  // strtof needs a terminated string, which a view does not promise.
  const std::string tmp(s);
  char* end = nullptr;
  out = std::strtof(tmp.c_str(), &end);
  // The whole text must be consumed: "12px" fails, although out then already holds 12.
  return end == tmp.c_str() + tmp.size();
}
bool parseInt(std::string_view s, int& out) {
  s = unquote(s);
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Empty input, a leading '+' and a value too large for int all fail here, as does "3x", where p
  // stops before the end.
  return ec == std::errc() && p == s.data() + s.size();
}
// "name=value" with an exact lower-case name; the value after '='.
bool attribute(std::string_view tag, std::string_view name, std::string_view& value) {
  if (tag.size() <= name.size() || tag.substr(0, name.size()) != name) return false;
  // With name "color", the tag "colored=1" leaves "ed=1", which does not start with '=' and is
  // rejected.
  std::string_view rest = trim(tag.substr(name.size()));
  if (rest.empty() || rest.front() != '=') return false;
  value = trim(rest.substr(1));
  return true;
}

}  // namespace

// Writes out only on success, so a failed parse leaves the caller's colour as it was.
bool parseColor(std::string_view text, Color& out) {
  text = unquote(text);
  if (!text.empty() && text.front() == '#') {
    text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return false;
    // Alpha starts at 1 and keeps that value when only six digits are given.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size() / 2; ++i) {
      const int hi = hexDigit(text[i * 2]), lo = hexDigit(text[i * 2 + 1]);
      if (hi < 0 || lo < 0) return false;
      // "80" gives 8 * 16 + 0 = 128, so the channel is 128 / 255, about 0.5.
      ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  static const struct {
    const char* name;
    Color color;
  } names[] = {{"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
               {"blue", {0, 0, 1, 1}},          {"white", {1, 1, 1, 1}},
               {"black", {0, 0, 0, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
               {"orange", {1, 0.65f, 0, 1}},    {"grey", {0.5f, 0.5f, 0.5f, 1}},
               {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},
               {"magenta", {1, 0, 1, 1}},       {"purple", {0.5f, 0, 0.5f, 1}},
               {"lime", {0, 1, 0, 1}}};
  for (const auto& n : names)
    if (text == n.name) {
      out = n.color;
      return true;
    }
  return false;
}

std::vector<TextRun> parseRichText(std::string_view text, const TextStyle& base) {
  std::vector<TextRun> runs;
  std::vector<Color> colors;
  std::vector<float> sizes;
  int bold = 0;
  std::string buffer;

  // The innermost open tag wins for colour and size. Bold from the base style cannot be switched
  // off by a tag.
  auto style = [&] {
    TextStyle s = base;
    if (!colors.empty()) s.color = colors.back();
    if (!sizes.empty()) s.size = sizes.back();
    s.bold = base.bold || bold > 0;
    return s;
  };
  auto flush = [&] {
    if (buffer.empty()) return;
    const TextStyle s = style();
    // Neighbouring text of equal style is merged: "a<b></b>c" yields the single run "ac". A sprite
    // run in between prevents merging.
    if (!runs.empty() && runs.back().sprite < 0 && runs.back().style.color == s.color &&
        runs.back().style.bold == s.bold && runs.back().style.size == s.size)
      runs.back().text += buffer;
    else
      runs.push_back({buffer, s, -1});
    buffer.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      buffer += text[i++];
      continue;
    }
    const size_t close = text.find('>', i + 1);
    const size_t reopen = text.find('<', i + 1);
    // A '<' with no '>' before the next '<' is plain text: in "a < <b>x" the first one is kept and
    // the second opens the tag.
    if (close == std::string_view::npos || (reopen != std::string_view::npos && reopen < close)) {
      buffer += text[i++];
      continue;
    }
    const std::string_view tag = text.substr(i + 1, close - i - 1);
    std::string_view value;
    bool handled = true;
    Color c;
    float number = 0;
    int index = 0;
    if (tag == "b") {
      flush();
      ++bold;
    } else if (tag == "/b" && bold > 0) {
      flush();
      --bold;
    } else if (attribute(tag, "color", value) && parseColor(value, c)) {
      flush();
      colors.push_back(c);
    } else if (tag == "/color" && !colors.empty()) {
      flush();
      colors.pop_back();
    } else if (attribute(tag, "size", value) && parseNumber(value, number) && number > 0) {
      flush();
      sizes.push_back(number);
    } else if (tag == "/size" && !sizes.empty()) {
      flush();
      sizes.pop_back();
    } else if (tag.substr(0, 6) == "sprite") {
      std::string_view rest = trim(tag.substr(6));
      if (!rest.empty() && rest.front() == '=' && parseInt(rest.substr(1), index) && index >= 0) {
        // <sprite=N>
      } else if (attribute(rest, "index", value) && parseInt(value, index) && index >= 0) {
        // <sprite index=N>
      } else {
        handled = false;
      }
      if (handled) {
        flush();
        // The sprite takes the style open at this point, which later gives it its size and alpha.
        runs.push_back({std::string(), style(), index});
      }
    } else {
      handled = false;
    }
    if (handled) {
      i = close + 1;
    } else {
      // Only the '<' is copied; the scan resumes just after it, so the rest of the rejected tag
      // follows as ordinary text.
      buffer += text[i++];
    }
  }
  flush();
  return runs;
}

std::string stripRichText(std::string_view text) {
  std::string out;
  // Sprite runs carry empty text and so add nothing.
  for (const TextRun& r : parseRichText(text, TextStyle{})) out += r.text;
  return out;
}

}  // namespace engine::ui
