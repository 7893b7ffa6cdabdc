/*
 * Turns JSON, XML or CSV text into key and text pairs and looks texts up by key. TryParse picks a
 * parser by format; each one fills the same list or stops with a reason, and only a complete list
 * becomes a table. The table keeps the entries in order beside an index of their positions. CSV
 * takes a longer path: lines and cells are cut as views into the input, cells are cleaned into
 * integers, numbers or text, and ParseCsv turns them back into text.
 */
#include "quarn/localization/localization_text.h"

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/data/json_text.h"
#include "quarn/core/quarn_debug.h"

namespace Quarn {

namespace {

// Returns false so that a parser can record its reason and leave in one statement. A null why
// means the caller does not want the reason.
bool Fail(std::string* why, std::string reason) {
  if (why) *why = std::move(reason);
  return false;
}

// Accepts {"data": [{"key": "k", "text": "t"}]}; other members are ignored. One bad entry fails
// the whole table, so a half-read language is not put to use.
bool ParseJson(std::string_view content, std::vector<LocalTextData>& out, std::string* why) {
  nlohmann::json doc;
  std::string error;
  if (!engine::parseJsonText(content, doc, error))
    return Fail(why, "not valid JSON (" + error + ")");
  if (!doc.is_object()) return Fail(why, "the root is not an object");
  const auto data = doc.find("data");
  if (data == doc.end() || !data->is_array()) return Fail(why, "no \"data\" array");
  out.reserve(data->size());
  for (size_t i = 0; i < data->size(); ++i) {
    const nlohmann::json& item = (*data)[i];
    const auto key = item.is_object() ? item.find("key") : item.end();
    const auto text = item.is_object() ? item.find("text") : item.end();
    // The order matters: the iterators are dereferenced only after both are known to point at
    // something.
    if (!item.is_object() || key == item.end() || text == item.end() || !key->is_string() ||
        !text->is_string())
      return Fail(why, "data[" + std::to_string(i) + "] needs the texts \"key\" and \"text\"");
    out.push_back({key->get<std::string>(), text->get<std::string>()});
  }
  return true;
}

bool ParseXml(std::string_view content, std::vector<LocalTextData>& out, std::string* why) {
  pugi::xml_document doc;
  // The default rules never read a document type, so no entity of one is ever expanded.
  const pugi::xml_parse_result parsed = doc.load_buffer(content.data(), content.size());
  if (!parsed)
    return Fail(why, std::string("malformed XML at byte ") + std::to_string(parsed.offset) + ": " +
                         parsed.description());
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "LocalizationText")
    return Fail(why, "the root element is not LocalizationText");
  const pugi::xml_node data = root.child("data");
  if (!data) return Fail(why, "no data element");
  // Elements with other names are skipped, and a data element without any String gives an empty
  // table, not an error.
  for (pugi::xml_node item = data.child("String"); item; item = item.next_sibling("String")) {
    const pugi::xml_attribute key = item.attribute("key");
    const pugi::xml_attribute text = item.attribute("text");
    // Only a missing attribute counts as an error; text="" is a valid empty text.
    if (!key || !text)
      return Fail(why, "a String element at byte " + std::to_string(item.offset_debug()) +
                           " needs the attributes key and text");
    out.push_back({key.value(), text.value()});
  }
  return true;
}

// Returns a view into the same characters, so the source must outlive it. Blank input gives an
// empty view.
std::string_view Trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Of two columns with the same header, the first is found. The pointer goes into the row and lasts
// only as long as the row does.
const CSVReader::Value* Column(const CSVReader::Row& row, std::string_view name) {
  for (const auto& [header, value] : row)
    if (header == name) return &value;
  return nullptr;
}

// Expects a "Keys" column and one column per language. With the header "Keys,English", the line
// "play,Play" and the language key "English", the entry is "play" with the text "Play".
bool ParseCsv(std::string_view content, std::vector<LocalTextData>& out,
              const std::string& lang_key, std::string* why) {
  const std::vector<CSVReader::Row> rows = CSVReader::Read(content);
  if (rows.empty()) return Fail(why, "no rows under the header");
  // Tested up front so that a language the file lacks is reported as a missing column instead of a
  // bad cell in row 1.
  if (!Column(rows.front(), lang_key)) return Fail(why, "no column \"" + lang_key + "\"");
  out.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const CSVReader::Value* key = Column(rows[i], "Keys");
    const CSVReader::Value* text = Column(rows[i], lang_key);
    if (!key || !text)
      return Fail(why, "row " + std::to_string(i + 1) + " has no " +
                           (key ? "\"" + lang_key + "\"" : std::string("\"Keys\"")) + " cell");
    out.push_back(
        {std::string(Trim(CSVReader::ToText(*key))), std::string(Trim(CSVReader::ToText(*text)))});
  }
  return true;
}

}  // namespace

// ---- the table ----------------------------------------------------------------------------------

LocalizationText::LocalizationText(std::vector<LocalTextData> entries) : data_(std::move(entries)) {
  index_.reserve(data_.size());
  // The index stores positions, and emplace leaves an existing key alone, so a later duplicate
  // stays in data_ but cannot be reached through Find.
  for (size_t i = 0; i < data_.size(); ++i) index_.emplace(data_[i].key, i);  // first one stays
}

// The pointer goes into the table's own entry and must not outlive the table. Null means the key
// is absent; an empty text still gives a pointer.
const std::string* LocalizationText::Find(std::string_view key) const {
  const auto it = index_.find(std::string(key));
  return it == index_.end() ? nullptr : &data_[it->second].text;
}

std::string LocalizationText::Get(std::string_view key, std::string_view defVal) const {
  if (const std::string* text = Find(key)) return *text;
  // A default that is not empty makes a missing key acceptable. Passing an empty one says the key
  // ought to exist, and its absence is logged.
  if (!defVal.empty()) return std::string(defVal);
  QuarnDebugExtensions::Error(QuarnDebug::Localization,
                              "Text with key '" + std::string(key) + "'  does not exist .");
  return empty;
}

// Result is cleared before anything is parsed, so after a failure the caller does not hold an
// earlier table. Only the CSV branch uses lang_key, as the name of the column to read.
bool LocalizationText::TryParse(std::string_view content, TextFormat format,
                                std::shared_ptr<LocalizationText>& result,
                                const std::string& lang_key, std::string* why) {
  result.reset();
  std::vector<LocalTextData> entries;
  bool ok = false;
  try {
    switch (format) {
      case TextFormat::JsonSingleRoot:
      case TextFormat::JsonSeveralRoot:
        ok = ParseJson(content, entries, why);
        break;
      case TextFormat::XmlSingleRoot:
      case TextFormat::XmlSeveralRoot:
        ok = ParseXml(content, entries, why);
        break;
      case TextFormat::Obsolete:
        ok = ParseCsv(content, entries, lang_key, why);
        break;
      default:
        ok = Fail(why, "the format " + EnumName(format) + " holds no table");
    }
  } catch (const std::exception& e) {  // allocation failures and the like: still a failed parse
    ok = Fail(why, e.what());
  }
  // A parser that fails halfway leaves entries behind; they are thrown away because the table is
  // built only on success.
  if (ok) result = std::make_shared<LocalizationText>(std::move(entries));
  return ok;
}

// ---- CSV ----------------------------------------------------------------------------------------

std::vector<std::string_view> CSVReader::SplitLines(std::string_view data) {
  // The lines are views into data, which must outlive them. "a\r\nb" gives two lines, as two
  // different break characters in a row count as one break, while "a\n\nb" gives three with an
  // empty one between. The rest is pushed even when empty, so there is at least one line.
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < data.size();) {
    const char c = data[i];
    if (c != '\n' && c != '\r') {
      ++i;
      continue;
    }
    lines.push_back(data.substr(start, i - start));
    const bool pair =
        i + 1 < data.size() && (data[i + 1] == '\n' || data[i + 1] == '\r') && data[i + 1] != c;
    i += pair ? 2 : 1;
    start = i;
  }
  lines.push_back(data.substr(start));
  return lines;
}

std::vector<std::string_view> CSVReader::SplitCells(std::string_view line) {
  // A comma splits when the quotes after it are even in number (all of them paired).
  size_t quotesAfter = 0;
  // In k,"a,b" there are two quotes. The first comma still has two after it and splits; the second
  // has one after it and stays, giving k and "a,b" with its quotes. An empty line gives one empty
  // cell.
  for (char c : line) quotesAfter += c == '"';
  std::vector<std::string_view> cells;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') {
      --quotesAfter;
    } else if (line[i] == ',' && quotesAfter % 2 == 0) {
      cells.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  cells.push_back(line.substr(start));
  return cells;
}

namespace {

// The invariant integer and number forms: surrounding white space, a sign, digits (with a
// decimal point and an exponent for numbers). Infinities and NaN stay text.
std::string_view NumberBody(std::string_view s, bool& negative) {
  s = Trim(s);
  negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    // Only one sign is removed: "--5" leaves "-5", which both readers reject by its first
    // character.
    s.remove_prefix(1);
  }
  return s;
}

bool ReadInt(std::string_view s, int32_t& out) {
  bool negative = false;
  const std::string_view body = NumberBody(s, negative);
  if (body.empty() || body.front() < '0' || body.front() > '9') return false;
  int64_t value = 0;
  for (char c : body) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // Stopping here keeps the 64-bit value from overflowing however many digits follow. The one
    // extra step above INT32_MAX is for -2147483648; the range check below turns it down when
    // there is no minus.
    if (value > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return false;
  out = int32_t(value);
  return true;
}

bool ReadFloat(std::string_view s, float& out) {
  bool negative = false;
  std::string_view body = NumberBody(s, negative);
  // from_chars would also accept a second minus, "inf" and "nan"; requiring a digit or a point
  // first keeps those as text.
  if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9')))
    return false;
  float value = 0;
  const auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
  // The number has to fill the whole cell, so "1.5x" stays text, and so does a value too large for
  // a float.
  if (ec != std::errc() || end != body.data() + body.size() || !std::isfinite(value)) return false;
  out = negative ? -value : value;
  return true;
}

}  // namespace

// Strips the quotes at both ends, however many, and drops backslashes, then tries the narrowest
// type first: "12" becomes an integer, "1.50" the number 1.5, and the rest stays text.
CSVReader::Value CSVReader::Clean(std::string_view cell) {
  while (!cell.empty() && cell.front() == '"') cell.remove_prefix(1);
  while (!cell.empty() && cell.back() == '"') cell.remove_suffix(1);
  std::string text;
  text.reserve(cell.size());
  for (char c : cell)
    if (c != '\\') text += c;
  int32_t i = 0;
  if (ReadInt(text, i)) return i;
  float f = 0;
  if (ReadFloat(text, f)) return f;
  return text;
}

// Numbers come back in their shortest form, not as they were typed: a cell "1.50" returns as "1.5"
// and "007" as "7". The buffer has room for the shortest form of any float.
std::string CSVReader::ToText(const Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  char buffer[32];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::vector<CSVReader::Row> CSVReader::Read(std::string_view data) {
  std::vector<Row> rows;
  const std::vector<std::string_view> lines = SplitLines(data);
  if (lines.size() < 2) return rows;
  std::vector<std::string> headers;
  // Headers are copied as they stand, without Clean, so quotes or spaces around a name are part of
  // what Column has to match.
  for (std::string_view h : SplitCells(lines.front())) headers.emplace_back(h);
  for (size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string_view> cells = SplitCells(lines[l]);
    // Skips blank lines and lines whose first cell is empty.
    if (cells.empty() || cells.front().empty()) continue;
    Row row;
    // Cells beyond the last header are dropped. A line with too few cells gives a shorter row, and
    // ParseCsv fails if the column it needs is among those missing.
    const size_t n = std::min(headers.size(), cells.size());
    row.reserve(n);
    for (size_t c = 0; c < n; ++c) row.emplace_back(headers[c], Clean(cells[c]));
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace Quarn
