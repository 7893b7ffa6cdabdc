// Text tables: parsing a 2,000-entry table in each stored form, and looking keys up in it.

#include <benchmark/benchmark.h>

#include <string>

#include "quarn/localization/localization_text.h"

namespace {

// Generates the same key and text pairs as JSON, XML and CSV, then times parsing each form and a
// single lookup. The three table builders share Key and Text, so the parse figures differ by
// format and not by entries. Parse does the timing and checking for all three forms, and BM_Lookup
// parses once before its loop starts.
constexpr int kEntries = 2000;

// The trailing index keeps keys unique while the prefix repeats over 40 screens: Key(1000) is
// "screen0.label1000".
std::string Key(int i) {
  return "screen" + std::to_string(i % 40) + ".label" + std::to_string(i);
}
std::string Text(int i) {
  return "Some text of the game, number " + std::to_string(i) + ", with a comma";
}

std::string JsonTable() {
  std::string s = "{\"data\": [";
  for (int i = 0; i < kEntries; ++i)
    s += (i ? ",\n" : "\n") + ("{\"key\": \"" + Key(i) + "\", \"text\": \"" + Text(i) + "\"}");
  return s + "]}";
}

std::string XmlTable() {
  std::string s = "<LocalizationText><data>";
  for (int i = 0; i < kEntries; ++i)
    s += "<String key=\"" + Key(i) + "\" text=\"" + Text(i) + "\"/>\n";
  return s + "</data></LocalizationText>";
}

// The comma in each text makes the quotes necessary; without them a row would split into extra
// columns. Both language columns carry the same text.
std::string CsvTable() {
  std::string s = "Keys,English,Russian\n";
  for (int i = 0; i < kEntries; ++i) s += Key(i) + ",\"" + Text(i) + "\",\"" + Text(i) + "\"\n";
  return s;
}

void Parse(benchmark::State& state, const std::string& content, Quarn::TextFormat format) {
  std::shared_ptr<Quarn::LocalizationText> table;
  for (auto _ : state) {
    const bool ok = Quarn::LocalizationText::TryParse(content, format, table, "English");
    // ok is tested first, so table is not dereferenced after a failed parse. As the keys are
    // unique, any other size means entries were lost or added.
    if (!ok || table->data().size() != kEntries) state.SkipWithError("the table did not parse");
    benchmark::DoNotOptimize(table);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(content.size()));
  state.counters["entries"] = kEntries;
}

void BM_ParseJson2000(benchmark::State& state) {
  Parse(state, JsonTable(), Quarn::TextFormat::JsonSingleRoot);
}
void BM_ParseXml2000(benchmark::State& state) {
  Parse(state, XmlTable(), Quarn::TextFormat::XmlSingleRoot);
}
void BM_ParseCsv2000(benchmark::State& state) {
  Parse(state, CsvTable(), Quarn::TextFormat::Obsolete);
}
BENCHMARK(BM_ParseJson2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseXml2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseCsv2000)->Unit(benchmark::kMicrosecond);

void BM_Lookup(benchmark::State& state) {
  std::shared_ptr<Quarn::LocalizationText> table;
  Quarn::LocalizationText::TryParse(JsonTable(), Quarn::TextFormat::JsonSingleRoot, table,
                                    "English");
  // Built outside the loop so that string building isn't timed. The key is in the table, so this
  // measures a hit, not the fallback.
  const std::string key = Key(kEntries / 2);
  for (auto _ : state) benchmark::DoNotOptimize(table->Get(key, "-"));
}
BENCHMARK(BM_Lookup);

}  // namespace

BENCHMARK_MAIN();
