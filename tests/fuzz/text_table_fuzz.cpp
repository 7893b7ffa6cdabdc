// Text tables: any bytes in any stored form parse or fail cleanly (a failure says why and
// keeps no table), and an accepted table answers each of its keys with the key's first entry.

#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "quarn/localization/localization_text.h"

PETSHOP_FUZZ_TARGET(text_table) {
  if (size == 0) return 0;
  // The first byte picks the form; the rest is the table.
  static constexpr Quarn::TextFormat kForms[] = {Quarn::TextFormat::JsonSingleRoot,
                                                 Quarn::TextFormat::XmlSingleRoot,
                                                 Quarn::TextFormat::Obsolete};
  const Quarn::TextFormat format = kForms[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::shared_ptr<Quarn::LocalizationText> table;
  std::string why;
  if (!Quarn::LocalizationText::TryParse(text, format, table, "English", &why)) {
    if (table) fuzz::fail("a failed parse kept a table");
    if (why.empty()) fuzz::fail("a failed parse does not say why");
    return 0;
  }
  if (!table) fuzz::fail("an accepted parse has no table");
  for (const Quarn::LocalTextData& entry : table->data()) {
    const std::string* first = table->Find(entry.key);
    if (!first) fuzz::fail("an entry's key is not found: " + entry.key);
    for (const Quarn::LocalTextData& e : table->data())
      if (e.key == entry.key) {
        if (*first != e.text) fuzz::fail("a key does not answer with its first entry");
        break;
      }
  }
  return 0;
}
