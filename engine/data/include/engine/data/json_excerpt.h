#pragma once
// Short forms of outside values for log lines: a warning says what it found without copying a
// whole value (possibly megabytes long, or nested thousands of levels deep) into the log.
//
//   Log::warning("key 'volume' skipped: needs a number, got " + engine::jsonExcerpt(value));
//   // ... got "loud loud loud loud loud loud loud loud loud lou..."   or   ... got an array of 3
//
// Both walk nothing nested and cost at most `limit` characters, whatever they are given.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace engine {

constexpr size_t kExcerptChars = 48;

// At most `limit` characters of `text`: quotes, backslashes, control characters and bytes
// beyond ASCII escaped (\" \\ \n \xFF), and "..." when it was cut.
inline std::string textExcerpt(std::string_view text, size_t limit = kExcerptChars) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (out.size() >= limit) return out + "...";
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02X", c);
      out += buffer;
    } else {
      out += char(c);
    }
  }
  return out;
}

// A scalar in JSON form (a string quoted and cut as above); an array or an object by its kind
// and size.
template <class Json>
std::string jsonExcerpt(const Json& value, size_t limit = kExcerptChars) {
  if (value.is_array()) return "an array of " + std::to_string(value.size());
  if (value.is_object()) return "an object of " + std::to_string(value.size()) + " members";
  if (value.is_string())
    return "\"" + textExcerpt(value.template get_ref<const std::string&>(), limit) + "\"";
  return textExcerpt(value.dump(), limit);
}

}  // namespace engine
