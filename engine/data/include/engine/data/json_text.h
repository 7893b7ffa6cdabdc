#pragma once
// Parsing JSON text that comes from outside the program (asset files, the build list, saved
// data, settings, downloads, text tables): every problem becomes one message with its
// position, never an exception. This is the one place that calls the JSON library's parser;
// `make check-format` refuses a direct call anywhere else.
//
//   engine::DataJson doc;
//   std::string why;
//   if (!engine::parseJsonText(text, doc, why))
//     engine::Log::error(file + ": not valid JSON (" + why + ")");
//   // why: "line 3, column 14: number overflow parsing '1e400'"
//
// Text nested deeper than kMaxJsonDepth arrays and objects is refused before anything deep is
// built, so no later copy, walk or print of the document can exhaust the stack. Works with
// nlohmann::json and nlohmann::ordered_json; duplicate keys keep the last value, as the
// library's own parser does. The shipped assets nest 16 levels at most.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

constexpr size_t kMaxJsonDepth = 256;

namespace detail {

// "line L, column C" of the byte at `offset` (both counted from 1).
inline std::string textPosition(std::string_view text, size_t offset) {
  if (offset > text.size()) offset = text.size();
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i)
    if (text[i] == '\n') ++line, lineStart = i + 1;
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The offset of the bracket that opens level `limit + 1`, outside strings; npos if none.
inline size_t tooDeepAt(std::string_view text, size_t limit) {
  size_t depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::string_view::npos;
}

// The library's message without its "[json.exception...] parse error at line.., column..: "
// prefix; the position is reported separately.
inline std::string plainJsonMessage(const std::string& what) {
  std::string m = what;
  if (m.rfind("[json.exception.", 0) == 0)
    if (size_t end = m.find("] "); end != std::string::npos) m.erase(0, end + 2);
  if (m.rfind("parse error", 0) == 0)
    if (size_t colon = m.find(": "); colon != std::string::npos) m.erase(0, colon + 2);
  return m;
}

// Builds the document from parser events, refusing to open a level beyond the limit.
template <class Json>
class LimitedJsonBuilder final : public nlohmann::json_sax<Json> {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;

  LimitedJsonBuilder(Json& root, size_t limit) : root_(root), limit_(limit) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return put(Json(nullptr)); }  // JSON text has none
  bool start_object(size_t) override { return open(Json::object()); }
  bool start_array(size_t) override { return open(Json::array()); }
  bool key(string_t& k) override {
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool parse_error(size_t position, const std::string& token,
                   const nlohmann::detail::exception& e) override {
    // `position` is just past the last byte read. `token` holds what was read since the
    // last string or number began, so it starts the offending token only when that is a
    // string or a number; anything else is placed at the last byte read, where it went wrong.
    error_ = plainJsonMessage(e.what());
    const bool wholeToken = error_.find("number overflow") != std::string::npos ||
                            error_.find("unexpected string literal") != std::string::npos ||
                            error_.find("unexpected number literal") != std::string::npos;
    if (wholeToken)
      errorAt_ = position > token.size() ? position - token.size() : 0;
    else
      errorAt_ = position > 0 ? position - 1 : 0;
    return false;
  }

  bool tooDeep() const { return tooDeep_; }
  size_t errorAt() const { return errorAt_; }
  const std::string& error() const { return error_; }

 private:
  // Adds `v` where the parser is: the root, the open array, or the open object's last key.
  Json* place(Json&& v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    Json& slot = parent[key_];
    slot = std::move(v);
    return &slot;
  }
  bool put(Json&& v) {
    place(std::move(v));
    return true;
  }
  bool open(Json&& v) {
    if (open_.size() >= limit_) {
      tooDeep_ = true;
      return false;
    }
    // Only the innermost open value grows, so pointers to the outer ones stay valid.
    open_.push_back(place(std::move(v)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  size_t limit_;
  std::vector<Json*> open_;
  string_t key_;
  bool tooDeep_ = false;
  size_t errorAt_ = 0;
  std::string error_;
};

}  // namespace detail

// Parses `text` into `out`. False with `error` set ("line L, column C: what is wrong") when
// the text is not one JSON value or nests deeper than `maxDepth`; `out` is then unspecified.
template <class Json>
bool parseJsonText(std::string_view text, Json& out, std::string& error,
                   size_t maxDepth = kMaxJsonDepth) {
  out = Json();
  detail::LimitedJsonBuilder<Json> builder(out, maxDepth);
  bool ok = false;
  try {
    ok = Json::sax_parse(text, &builder);
  } catch (const nlohmann::json::exception& e) {
    error = detail::plainJsonMessage(e.what());
    out = Json();
    return false;
  }
  if (ok) return true;
  if (builder.tooDeep()) {
    const size_t at = detail::tooDeepAt(text, maxDepth);
    error = detail::textPosition(text, at == std::string_view::npos ? 0 : at) +
            ": nested deeper than " + std::to_string(maxDepth) + " levels";
  } else {
    error = detail::textPosition(text, builder.errorAt()) + ": " + builder.error();
  }
  out = Json();  // let go of the partial document
  return false;
}

}  // namespace engine
