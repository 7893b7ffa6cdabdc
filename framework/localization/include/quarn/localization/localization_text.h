#pragma once
// One language's text table and its stored forms.
//
//   std::shared_ptr<LocalizationText> table;
//   std::string why;
//   if (LocalizationText::TryParse(text, TextFormat::JsonSingleRoot, table, "English", &why))
//     label = table->Get("menu.play", "Play");
//
// JSON:  {"data": [{"key": "k", "text": "t"}, ...]}
// XML:   <LocalizationText><data><String key="k" text="t"/>...</data></LocalizationText>
// CSV:   a header line "Keys,English,Russian,..." and one row per key (read only).
// A table keeps its entries in file order; a key given twice answers with its first entry.
// Parsing never throws: anything that is not such a table is `false` with the reason in `why`.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "quarn/core/settings_types.h"

namespace Quarn {

struct LocalTextData {
  std::string key;
  std::string text;
};

class LocalizationText {
 public:
  static constexpr const char* empty = "####";  // the text of a missing key

  LocalizationText() = default;
  explicit LocalizationText(std::vector<LocalTextData> entries);

  Language loaded_lang() const { return loaded_lang_; }
  const std::vector<LocalTextData>& data() const { return data_; }

  // The indexer: the first entry's text for `key` (exact match); else `defVal` when it is not
  // empty; else
  // "####" with an error on the Localization channel.
  std::string Get(std::string_view key, std::string_view defVal) const;
  // The text, or null when the key is missing (no log).
  const std::string* Find(std::string_view key) const;

  // `lang_key` is the language's member name: the CSV form's column. `why` (optional) gets
  // the reason of a failed parse.
  static bool TryParse(std::string_view content, TextFormat format,
                       std::shared_ptr<LocalizationText>& result, const std::string& lang_key,
                       std::string* why = nullptr);

 private:
  friend class LocalizationManager;
  void set_loaded_lang(Language lang) { loaded_lang_ = lang; }

  Language loaded_lang_ = Language::None;
  std::vector<LocalTextData> data_;
  std::unordered_map<std::string, size_t> index_;  // key -> its first entry
};

// The CSV form's reader.
class CSVReader {
 public:
  // The split rules, as the table files describe them: a comma followed by an even number of
  // double quotes up to the end of the line (a comma outside quotes), and any of the line
  // breaks \r\n, \n\r, \n, \r (tried in that order).
  static constexpr const char* SPLIT_RE = R"(,(?=(?:[^"]*"[^"]*")*(?![^"]*")))";
  static constexpr const char* LINE_SPLIT_RE = R"(\r\n|\n\r|\n|\r)";

  using Value = std::variant<std::string, int32_t, float>;
  using Row = std::vector<std::pair<std::string, Value>>;  // header name -> value, in order

  // Rows after the header; none for fewer than two lines. Numbers use the invariant form.
  static std::vector<Row> Read(std::string_view data);

  static std::vector<std::string_view> SplitLines(std::string_view data);
  static std::vector<std::string_view> SplitCells(std::string_view line);
  // Quotes stripped from both ends, backslashes removed, then int32, float or text.
  static Value Clean(std::string_view cell);
  // The invariant text of a value: 7 for 007, 1.5 for 1.50.
  static std::string ToText(const Value& value);
};

}  // namespace Quarn
