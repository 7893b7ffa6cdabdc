// Text tables: their three forms, and the loader's resource, cache and download paths.

#include "localization_fixture.h"

namespace Quarn::testing {
namespace {

using F = TextFormat;

// One row of the parse table. A failing row leaves lookups empty and entries at 0, since the test
// returns before it reads either. Names become part of the test names, so they hold letters only
// and are unique.
struct ParseCase {
  const char* name;
  TextFormat format;
  std::string content;
  bool ok;
  // Expected (key, text) pairs when ok; looked up through the table's indexer.
  std::vector<std::pair<std::string, std::string>> lookups;
  // Counts the stored entries, not the distinct keys: the row with "a", "a" and "b" expects 3,
  // although a lookup of "a" only finds the first text, "one".
  size_t entries = 0;
  // Test output names the case, not its bytes.
  friend void PrintTo(const ParseCase& c, std::ostream* out) { *out << c.name; }
};

// Runs one body over all four table forms and over F::none, which must be refused even for
// well-formed JSON. The CSV rows also fix the cleaning of cells: "007" becomes "7", "1.50" becomes
// "1.5", a single backslash is dropped and outer blanks are trimmed.
class LangTextParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LangTextParseTest, TryParse) {
  const ParseCase& c = GetParam();
  // Starts null, so the check after a failed parse shows that no half-read table was handed out.
  std::shared_ptr<LocalizationText> table;
  std::string why;
  bool ok = false;
  // Broken input has to come back as false with a reason, not as an exception. "English" picks the
  // CSV column, which is why a header of "Keys,Russian" or "Keys, English" with a blank fails.
  EXPECT_NO_THROW(ok = LocalizationText::TryParse(c.content, c.format, table, "English", &why));
  // An ASSERT, because the lines below dereference the table and a wrong result would make them
  // crash instead of fail.
  ASSERT_EQ(ok, c.ok) << why;
  if (!c.ok) {
    EXPECT_EQ(table, nullptr);
    EXPECT_FALSE(why.empty()) << "a failed parse says why";
    return;
  }
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->data().size(), c.entries);
  // The default "?" is no row's expected text, so a key that is absent shows up as a mismatch.
  for (const auto& [key, text] : c.lookups) EXPECT_EQ(table->Get(key, "?"), text) << key;
}

// The brackets are balanced, so nothing but the nesting depth can make this text fail.
const std::string kDeep = std::string(300, '[') + std::string(300, ']');

// A broken or too-deep JSON table says where, as every reader of outside JSON does.
TEST(LangTextJsonTest, AFailedJsonTableNamesThePlace) {
  // Both places can be counted by hand. In the first text the second line has two blanks and
  // {"key": before the stray brace, which puts it in column 11. In the second, {"data": and its
  // blank take 9 columns and the object is level 1, so the 256th bracket opens level 257 in column
  // 9 + 256 = 265.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"data\": [\n  {\"key\": }]}", "not valid JSON (line 2, column 11: "},
      {R"({"data": )" + kDeep + "}",
       "not valid JSON (line 1, column 265: nested deeper than 256 levels)"},
  };
  for (const auto& [content, why] : cases) {
    std::shared_ptr<LocalizationText> table;
    std::string said;
    EXPECT_FALSE(LocalizationText::TryParse(content, F::JsonSingleRoot, table, "English", &said));
    // rfind from position 0 is a prefix test. The first case stops after the position, which
    // leaves the parser's own wording of the error open.
    EXPECT_EQ(said.rfind(why, 0), 0u) << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LangTextParseTest,
    ::testing::Values(
        ParseCase{"JsonFirstDuplicateWins",
                  F::JsonSingleRoot,
                  R"({"data": [{"key": "a", "text": "one"}, {"key": "a", "text": "two"},
                               {"key": "b", "text": "B"}]})",
                  true,
                  {{"a", "one"}, {"b", "B"}},
                  3},
        ParseCase{"JsonSeveralRootSameForm",
                  F::JsonSeveralRoot,
                  R"({"data": [{"key": "a", "text": "A"}]})",
                  true,
                  {{"a", "A"}},
                  1},
        ParseCase{"JsonMalformed", F::JsonSingleRoot, R"({"data": [)", false, {}, 0},
        ParseCase{
            "JsonWrongRoot", F::JsonSingleRoot, R"([{"key": "a", "text": "A"}])", false, {}, 0},
        ParseCase{
            "JsonEntryWithoutText", F::JsonSingleRoot, R"({"data": [{"key": "a"}]})", false, {}, 0},
        ParseCase{"JsonTooDeep", F::JsonSingleRoot, kDeep, false, {}, 0},
        ParseCase{"XmlFirstDuplicateWins",
                  F::XmlSingleRoot,
                  R"(<LocalizationText><data><String key="a" text="one &amp; only"/>
                     <String key="a" text="two"/></data></LocalizationText>)",
                  true,
                  {{"a", "one & only"}},
                  2},
        ParseCase{"XmlSeveralRootSameForm",
                  F::XmlSeveralRoot,
                  R"(<?xml version="1.0"?><LocalizationText><data><String key="k" text="v"/>
                     </data></LocalizationText>)",
                  true,
                  {{"k", "v"}},
                  1},
        ParseCase{"XmlMalformed", F::XmlSingleRoot, "<LocalizationText><data>", false, {}, 0},
        ParseCase{"XmlWrongRoot", F::XmlSingleRoot, R"(<Table><data/></Table>)", false, {}, 0},
        ParseCase{"XmlNoData", F::XmlSingleRoot, "<LocalizationText/>", false, {}, 0},
        ParseCase{"XmlEntityNotExpanded",
                  F::XmlSingleRoot,
                  R"(<!DOCTYPE x [<!ENTITY e SYSTEM "file:///etc/passwd">]>
                     <LocalizationText><data><String key="k" text="&e;"/></data>
                     </LocalizationText>)",
                  true,
                  {{"k", "&e;"}},
                  1},
        ParseCase{"CsvQuotedCommaAndCleaning",
                  F::Obsolete,
                  "Keys,English,Russian\n"
                  "a,\"Hello, world\",Privet\n"
                  "b,back\\slash,x\n"
                  "c,say \"\"hi\"\",x\n"
                  "n,007,x\n"
                  "f,1.50,x\n"
                  "s,  padded  ,x",
                  true,
                  {{"a", "Hello, world"},
                   {"b", "backslash"},
                   {"c", "say \"\"hi"},
                   {"n", "7"},
                   {"f", "1.5"},
                   {"s", "padded"}},
                  6},
        // A comma splits only with an even number of quotes after it: the lone quote keeps
        // the comma before it inside the first cell.
        ParseCase{"CsvUnbalancedQuote",
                  F::Obsolete,
                  "Keys,English\na,\"x,y\nb,z",
                  true,
                  {{"a,\"x", "y"}, {"b", "z"}},
                  2},
        ParseCase{"CsvLineBreaks",
                  F::Obsolete,
                  "Keys,English\n\ra,A\r\nb,B\rc,C\n\n",
                  true,
                  {{"a", "A"}, {"b", "B"}, {"c", "C"}},
                  3},
        ParseCase{"CsvHeaderOnly", F::Obsolete, "Keys,English\n", false, {}, 0},
        ParseCase{"CsvHeaderWithABlank", F::Obsolete, "Keys, English\na,A", false, {}, 0},
        ParseCase{"CsvShortRow", F::Obsolete, "Keys,English\na,A\nb", false, {}, 0},
        ParseCase{"CsvNoLanguageColumn", F::Obsolete, "Keys,Russian\na,A", false, {}, 0},
        ParseCase{"NoTableFormat", F::none, R"({"data": []})", false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the loader ---------------------------------------------------------------------------

struct Reports {
  std::vector<std::pair<bool, std::string>> calls;  // successfully, text of "hello"
  // The callback holds a pointer to this object, so a Reports has to outlive the loaders it is
  // given to. A null table is recorded as an empty text and a table without "hello" as "-", which
  // keeps the two apart.
  LoadableLangText::LoadResult Callback() {
    return [this](std::shared_ptr<LocalizationText> t, bool ok, Language) {
      calls.emplace_back(ok, t ? t->Get("hello", "-") : "");
    };
  }
};

// The postfix is empty, so the name to load is the prefix followed by the lower-case language
// name.
std::shared_ptr<LoadableLangText> Loader(const std::string& prefix, Language lang, Reports& reports,
                                         TextFormat format = F::JsonSingleRoot) {
  return std::make_shared<LoadableLangText>(PathInfo{prefix, ""}, format, reports.Callback(), lang);
}

TEST_F(LocalizationTest, LangTextFromResources) {
  Table("german", {{"hello", "Hallo"}});
  Reports reports;
  auto german = Loader("LanguageText/Text", Language::German, reports);
  // The identifier carries no file extension; the resource file behind it is Textgerman.json.
  EXPECT_EQ(german->identifier(), "LanguageText/Textgerman");
  german->LoadAsync();  // the first step runs at once
  ASSERT_EQ(reports.calls.size(), 1u);
  EXPECT_EQ(reports.calls[0], std::make_pair(true, std::string("Hallo")));

  // Table() can only write well-formed JSON, so the cut-off file is written directly. The folder
  // exists because Table() made it above, and the temporary stream closes at the end of the
  // statement, before the loader reads the file.
  std::ofstream(dir() / "assets" / "Resources" / "LanguageText" / "Textrussian.json")
      << R"({"data": [)";
  engine::LogCapture log;
  // Russian has a broken file and French has none. Both must report a failure instead of staying
  // silent, and both do so within LoadAsync, as no frame is stepped here.
  Loader("LanguageText/Text", Language::Russian, reports)->LoadAsync();
  Loader("LanguageText/Text", Language::French, reports)->LoadAsync();
  ASSERT_EQ(reports.calls.size(), 3u);
  EXPECT_FALSE(reports.calls[1].first);
  EXPECT_FALSE(reports.calls[2].first);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Resources/LanguageText/Textrussian"));
}

TEST_F(LocalizationTest, LangTextRefusedFormatNeverReports) {
  Table("english", {{"hello", "Hello"}});
  Reports reports;
  engine::LogCapture log;
  // The log capture has to exist before this line, because the constructor itself logs the
  // refusal.
  auto csv = Loader("LanguageText/Text", Language::English, reports, F::Obsolete);
  EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                           "LoadableLangText are not supported text format Obsolete"));
  // The refused loader drops its callback, so nothing is left that could report later.
  EXPECT_FALSE(csv->onDone);
  csv->LoadAsync();
  // Two frames give a late report the time to show up.
  step(2);
  EXPECT_TRUE(reports.calls.empty());
  // Being done without a report lets code that waits on isDone() come to an end.
  EXPECT_TRUE(csv->isDone());
}

TEST_F(LocalizationTest, LangTextCacheNamesKeepLanguagesAndFoldersApart) {
  // The application version is part of the cache file name, so it is pinned before the paths are
  // built.
  engine::Application::setVersion("1.2");
  const auto german = LoadableLangText::GetCachePath("https://h/a/Textgerman");
  const auto russian = LoadableLangText::GetCachePath("https://h/a/Textrussian");
  const auto climbing = LoadableLangText::GetCachePath("https://h/../../etc/x");
  ASSERT_TRUE(german && russian && climbing);
  EXPECT_NE(*german, *russian);
  const std::string folder = engine::Folders::temporaryCache() + "/CachedText/";
  EXPECT_EQ(*german, folder + "https___h_a_Textgerman1.2.t");
  // The last slash in the path must be the one that ends the folder name. The "../.." of the
  // address has then lost its slashes and cannot lead out of the cache folder.
  EXPECT_EQ(climbing->rfind('/'), folder.size() - 1) << *climbing;
}

// Helpers for loads from the https test server. The address prefix is what makes the loader use
// cache and download instead of the resources.
class LangTextWebTest : public LocalizationWebTest {
 protected:
  std::string Prefix() const { return server->Root() + "t/Text"; }
  std::string CacheOf(const std::string& lower) {
    // Built from the same prefix and lower-case name as the loader's identifier, without the
    // ".json" that the server path has. The optional is dereferenced unchecked, so a refused path
    // would be an error in the test itself.
    return *LoadableLangText::GetCachePath(Prefix() + lower);
  }
  static std::string Read(const std::string& path) {
    // The marker keeps a file that does not exist apart from one that is empty.
    return engine::readFileText(path).value_or("<none>");
  }
  bool Exists(const std::string& path) { return std::filesystem::exists(path); }
  // Returns true once the loader is done, whether it succeeded or not, and false if that takes
  // longer than StepUntil's ten seconds. The outcome has to be read from the reports.
  bool Load(const std::shared_ptr<LoadableLangText>& loader) {
    loader->LoadAsync();
    return StepUntil([&] { return loader->isDone(); });
  }
};

TEST_F(LangTextWebTest, LangTextNonHttpsUsesResourcesOnly) {
  Table("english", {{"hello", "Hello"}});
  Reports reports;
  ASSERT_TRUE(Load(Loader("LanguageText/Text", Language::English, reports)));
  EXPECT_EQ(reports.calls.size(), 1u);
  // The server is running, so an empty hit list shows that a plain resource prefix sends no
  // request.
  EXPECT_TRUE(server->hits.empty());
}

TEST_F(LangTextWebTest, LangTextDownloadReportsFirstAndCachesOneFrameLater) {
  const std::string german = Json({{"hello", "Hallo"}});
  server->Set("/t/Textgerman.json", {200, german});
  server->Set("/t/Textrussian.json", {200, Json({{"hello", "Privet"}})});
  Reports reports;
  auto loader = Loader(Prefix(), Language::German, reports);
  loader->LoadAsync();
  // Waits for the report and not for isDone(). StepUntil tests its condition before each frame, so
  // the test stops right after the reporting frame and can still see that the cache file is
  // absent.
  ASSERT_TRUE(StepUntil([&] { return !reports.calls.empty(); }));
  EXPECT_EQ(reports.calls[0], std::make_pair(true, std::string("Hallo")));
  EXPECT_FALSE(Exists(CacheOf("german"))) << "written one frame after the report";
  step();
  // The cache holds the body as it was received, byte for byte.
  EXPECT_EQ(Read(CacheOf("german")), german);

  ASSERT_TRUE(Load(Loader(Prefix(), Language::Russian, reports)));
  step();
  EXPECT_NE(Read(CacheOf("russian")), Read(CacheOf("german"))) << "a file per language";

  // A good cache answers at once, without a request.
  const int hits = server->Hits("/t/Textgerman.json");
  auto again = Loader(Prefix(), Language::German, reports);
  again->LoadAsync();
  // No frame is stepped after LoadAsync, so the answer came within the call. The report before it
  // was the Russian "Privet", so "Hallo" can only come from this loader.
  EXPECT_EQ(reports.calls.back(), std::make_pair(true, std::string("Hallo")));
  EXPECT_EQ(server->Hits("/t/Textgerman.json"), hits);
}

TEST_F(LangTextWebTest, LangTextDamagedCacheIsDeletedAndDownloadedAgain) {
  server->Set("/t/Textgerman.json", {200, Json({{"hello", "Hallo"}})});
  // No loader has run yet, so the cache folder is missing, and an ofstream does not create
  // folders.
  std::filesystem::create_directories(std::filesystem::path(CacheOf("german")).parent_path());
  std::ofstream(CacheOf("german")) << R"({"data": [{"key": "hel)";
  Reports reports;
  ASSERT_TRUE(Load(Loader(Prefix(), Language::German, reports)));
  // The damaged cache must not be reported as a failure of its own: the caller hears once, after
  // the download.
  ASSERT_EQ(reports.calls.size(), 1u);
  EXPECT_EQ(reports.calls[0], std::make_pair(true, std::string("Hallo")));
  EXPECT_EQ(server->Hits("/t/Textgerman.json"), 1);
  step();
  EXPECT_EQ(Read(CacheOf("german")), Json({{"hello", "Hallo"}}));
}

TEST_F(LangTextWebTest, LangTextFailedDownloadsWriteNothing) {
  // A parseable body with an error status is still a failed download.
  server->Set("/t/Textgerman.json", {404, Json({{"hello", "Hallo"}})});
  // The opposite case of the one above: the status is good but the body is no table. French has no
  // page set at all.
  server->Set("/t/Textrussian.json", {200, "<html>"});
  Reports reports;
  for (Language lang : {Language::German, Language::Russian, Language::French})
    ASSERT_TRUE(Load(Loader(Prefix(), lang, reports)));
  // A cache file would be written a frame after the report, so the folder is only checked after
  // further frames.
  step(2);
  ASSERT_EQ(reports.calls.size(), 3u);
  for (const auto& call : reports.calls) EXPECT_FALSE(call.first);
  // Holds when the folder is missing or empty. The order of the two conditions matters, since
  // is_empty throws for a path that does not exist.
  EXPECT_FALSE(std::filesystem::exists(engine::Folders::temporaryCache() + "/CachedText") &&
               !std::filesystem::is_empty(engine::Folders::temporaryCache() + "/CachedText"));
}

// The loading steps in the test's own hands, so that it can drop them half-way.
struct SteppedLoader : LoadableLangText {
  using LoadableLangText::GetInstruction;
  using LoadableLangText::LoadableLangText;
};

TEST_F(LangTextWebTest, LangTextDroppedRoutineCancelsItsRequest) {
  // The third field makes the server take the request but hold back its answer, so the download
  // stays in flight.
  server->Set("/t/Textgerman.json", {200, Json({{"hello", "Hallo"}}), true});
  Reports reports;
  auto loader = std::make_shared<SteppedLoader>(PathInfo{Prefix(), ""}, F::JsonSingleRoot,
                                                reports.Callback(), Language::German);
  // Called directly instead of through LoadAsync, so the test holds the routine itself and can
  // destroy it.
  EnumeratorPtr steps = loader->GetInstruction();
  ASSERT_TRUE(steps->MoveNext());  // the request is sent
  // Waits until the request has reached the server; otherwise the routine might be dropped before
  // there was anything to cancel.
  ASSERT_TRUE(StepUntil([&] { return server->Hits("/t/Textgerman.json") == 1; }));
  ASSERT_EQ(client->pendingCount(), 1u);
  // Destroying the routine has to end its request as well, without a further MoveNext.
  steps.reset();
  ASSERT_TRUE(StepUntil([&] { return client->pendingCount() == 0; }, 2))
      << "the request ends long before the server answers";
  EXPECT_TRUE(reports.calls.empty());
}

}  // namespace
}  // namespace Quarn::testing
