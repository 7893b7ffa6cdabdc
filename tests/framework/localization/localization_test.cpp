// Choosing the language, following it with texts and sounds, and the facade's lookups.

#include <cstdlib>

#include "engine/ui/text.h"
#include "localization_fixture.h"
#include "quarn/localization/localized_ui.h"

namespace Quarn::testing {
namespace {

using L = Language;

// One start-up situation and the language it must lead to. Device 38 with English and Russian on
// offer gives Russian, for example, while device 14 with Russian and German gives Russian only
// because it is the first entry.
struct DetectionCase {
  const char* name;
  int saved;   // "CurrentLanguage" before start, 0: none
  int device;  // the engine's device language
  // The order matters: when neither the wanted language nor English is offered, the first entry is
  // taken.
  std::vector<Language> available;
  bool android;
  Language expected;
  // Test output names the case, not its bytes.
  friend void PrintTo(const DetectionCase& c, std::ostream* out) { *out << c.name; }
};

class LocalizationDetectionTest : public LocalizationTest,
                                  public ::testing::WithParamInterface<DetectionCase> {};

TEST_P(LocalizationDetectionTest, FirstStartPicksAndRemembersTheLanguage) {
  const DetectionCase& c = GetParam();
  // Without a text format no table is needed, so the cases depend on the choice of language alone.
  Project(c.available, TextFormat::none);
  // Has to be written before Init, which reads it. A 0 is not stored at all, so those cases start
  // like a first launch.
  if (c.saved) engine::Preferences::shared().setInt(Languages::settings_lang_pref, c.saved);
  Device(c.device);
  if (c.android) engine::Application::setPlatform(engine::RuntimePlatform::Android);
  // Set for each case, but only the Android row with device language 42 expects Hindi from it.
  setenv("LC_ALL", "hi_IN.UTF-8", 1);  // what the phone's locale service reports

  InitLocalization::Init();
  // The environment belongs to the whole process, so it is cleared before the checks and does not
  // reach later tests.
  unsetenv("LC_ALL");

  // The choice must agree in three places: the current language, the stored preference and the
  // hook the scene loader asks. With 15 saved but only English and Russian offered, device 30
  // decides, and Russian replaces the saved value.
  EXPECT_EQ(Languages::GetLanguage(), c.expected);
  EXPECT_EQ(SavedChoice(), int(c.expected)) << "the start-up choice is written as the player's";
  EXPECT_EQ(SceneHooks::CurrentLanguage(), c.expected) << "the scene loader asks localization";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocalizationDetectionTest,
    ::testing::Values(
        DetectionCase{
            "UkrainianBecomesRussian", 0, 38, {L::English, L::Russian}, false, L::Russian},
        DetectionCase{"FrenchFallsToEnglish", 0, 14, {L::English, L::Russian}, false, L::English},
        DetectionCase{
            "WithoutEnglishTheFirstEntry", 0, 14, {L::Russian, L::German}, false, L::Russian},
        DetectionCase{
            "SavedChoiceWins", 15, 30, {L::English, L::Russian, L::German}, false, L::German},
        DetectionCase{
            "SavedChoiceNoLongerOffered", 15, 30, {L::English, L::Russian}, false, L::Russian},
        DetectionCase{"CatalanIsSpanish", 0, 5, {L::English, L::Spanish}, false, L::Spanish},
        DetectionCase{"SimplifiedChinese", 0, 40, {L::English, L::Chinese}, false, L::Chinese},
        DetectionCase{"TraditionalChinese", 0, 41, {L::English, L::Chinese}, false, L::Chinese},
        DetectionCase{"AfrikaansIsNone", 0, 0, {L::Russian, L::German}, false, L::Russian},
        DetectionCase{"UnknownOffAndroid", 0, 42, {L::Russian, L::German}, false, L::Russian},
        DetectionCase{
            "UnknownOnAndroidAsksTheLocale", 0, 42, {L::Russian, L::Hindi}, true, L::Hindi}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LocalizationTest, NativeLocaleFailuresGiveEnglish) {
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  Device(42);
  engine::LogCapture log;
  // The fixture has cleared the native bridge, so the question to the platform has nobody to
  // answer it and must end in English instead of an error.
  EXPECT_EQ(Languages::GetSystemLanguage(), L::English) << "no locale class";
  RegisterLocaleStandIn();
  setenv("LC_ALL", "sw_KE.UTF-8", 1);  // a language without a member
  EXPECT_EQ(Languages::GetSystemLanguage(), L::English);
  // The same process asks again after the variable changed and gets Kazakh, so the answer is not
  // kept from the earlier call.
  setenv("LC_ALL", "kk_KZ.UTF-8", 1);
  EXPECT_EQ(Languages::GetSystemLanguage(), L::Kazakh);
  unsetenv("LC_ALL");
}

TEST_F(LocalizationTest, ChoosingLanguagesByNameAndInTurn) {
  Project({L::English, L::Russian}, TextFormat::none);
  // 30 makes Russian the current language, the last of the two on offer.
  Device(30);
  InitLocalization::Init();
  // The next language after the last one wraps round to the first. This is only a question: the
  // check two lines down still finds Russian.
  EXPECT_EQ(Languages::GetNextLanguage(), L::English);
  Languages::SetLanguageByName("english");  // names are matched exactly
  EXPECT_EQ(Languages::GetLanguage(), L::Russian);
  Languages::SetLanguageByName("English");
  EXPECT_EQ(Languages::GetLanguage(), L::English);
  EXPECT_EQ(SavedChoice(), int(L::English));

  engine::LogCapture log;
  // French is a valid Language but not one of this project's, so the call logs an error and leaves
  // the current language alone.
  Languages::SetLanguage(L::French);
  EXPECT_TRUE(
      log.contains(engine::LogLevel::Error, "Language are not available for project French"));
  EXPECT_EQ(Languages::GetLanguage(), L::English);
}

// ---- texts ----------------------------------------------------------------------------------

TEST_F(LocalizationTest, GetStringVariants) {
  Project({L::English, L::Russian});
  Table("english", {{"hello", "Hello"}});
  engine::LogCapture log;
  // Asked before Init on purpose; the caller gets its default back, and the error tells that the
  // call came too early.
  EXPECT_EQ(LocalizationManager::GetString("hello", "d"), "d") << "no table yet: the default";
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "You try to get the string [hello] early."));

  Device(10);
  InitLocalization::Init();
  // Drops the "early" error, so the count below covers only the lookups after the start.
  log.clear();
  EXPECT_EQ(LocalizationManager::GetString("hello"), "Hello");
  EXPECT_EQ(LocalizationManager::GetString("missing", "fallback"), "fallback");
  // Without a default a missing key gives the "####" marker and logs nothing, as the error count
  // on the next line shows.
  EXPECT_EQ(LocalizationManager::GetString("missing"), "####");
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
  // An empty default passed explicitly gives the same marker but also logs an error, unlike the
  // call without a default.
  EXPECT_EQ(LocalizationManager::GetString("missing", ""), "####");
  const std::string error = log.messages(engine::LogLevel::Error).back();
  // Only the end is compared, because the log line may carry more text in front. The two blanks
  // after the key belong to the expected message.
  EXPECT_TRUE(error.ends_with("Localization \u25BA Text with key 'missing'  does not exist ."))
      << error;
}

TEST_F(LocalizationTest, MissingTableFallsBackToTheMainLanguageKeepingTheSounds) {
  Project({L::English, L::German});
  Table("english", {{"hello", "Hello"}});
  // Only the German folder yields a clip, so finding one later proves that the sounds were read
  // for German and not for the fallback language.
  SoundClips::SetFolderReader([](const std::string& folder) {
    std::vector<SoundClipPtr> clips;
    if (folder == "Sounds/MultiLanguage/German/")
      clips.push_back(std::make_shared<SoundClip>(SoundClip{"Hallo", nullptr}));
    return clips;
  });
  Device(15);
  engine::LogCapture log;
  InitLocalization::Init();
  // The clips were read during Init. The reader is set through a static call, so it is taken out
  // again before the test goes on.
  SoundClips::SetFolderReader({});

  // The chosen language and the language of the loaded table are kept separately; here they
  // differ, German against English.
  EXPECT_EQ(Languages::GetLanguage(), L::German);
  EXPECT_EQ(LocalizationManager::loaded_text_lang(), L::English);
  EXPECT_EQ(LocalizationManager::GetString("hello"), "Hello");
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Text file for German not found !"));
  // The clip is named "Hallo" and asked for as "hallo": names are matched without regard to case.
  ASSERT_NE(LocalizationManager::GetSound("hallo"), nullptr) << "the sounds stay German";
  EXPECT_EQ(LocalizationManager::GetSound("hallo")->name, "Hallo");
}

TEST_F(LocalizationTest, NoTableAtAllEndsWithoutARetryLoop) {
  Project({L::English, L::German});
  Device(15);
  engine::LogCapture log;
  InitLocalization::Init();
  // Extra frames, so that a load started over and over would show up as more warnings in the count
  // below.
  step(5);
  EXPECT_EQ(LocalizationManager::loaded_text_lang(), L::None);
  size_t notFound = 0;
  for (const std::string& m : log.messages(engine::LogLevel::Warning))
    notFound += m.find("not found !") != std::string::npos;
  EXPECT_EQ(notFound, 2u) << "German, then English once";
  EXPECT_EQ(LocalizationManager::GetString("hello", "Hi"), "Hi");
}

TEST_F(LocalizationTest, SoundsBeforeAndAfterTheStorage) {
  engine::LogCapture log;
  EXPECT_EQ(LocalizationManager::GetSound("x"), nullptr);
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "You try to get the AudioClip [x] early."));
  // A null clip is logged and dropped even before the storage exists.
  LocalizationManager::AddSound(nullptr, true);
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "You try to add the NULL AudioClip"));

  Project({L::English}, TextFormat::none);
  InitLocalization::Init();
  log.clear();
  // The same lookup as at the top of the test, now after Init: while there are no sounds to
  // search, a missing name is not an error.
  EXPECT_EQ(LocalizationManager::GetSound("x"), nullptr) << "no independent sounds: quiet";
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0u);
  auto coin = std::make_shared<SoundClip>(SoundClip{"Coin", nullptr});
  LocalizationManager::AddSound(coin, false);
  // A second sound of the same name is refused. The exception ends in the log and does not reach
  // the caller, and the first clip stays in place.
  LocalizationManager::AddSound(coin, false);
  EXPECT_TRUE(log.contains(engine::LogLevel::Exception, "Can't add sound [Coin]"));
  EXPECT_EQ(LocalizationManager::GetSound("COIN"), coin);
  // Once one sound is stored, a name that is not found does count as an error, unlike the quiet
  // lookup above.
  EXPECT_EQ(LocalizationManager::GetSound("x"), nullptr);
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Sound [x] not found!"));
}

// German is asked for first and answers last: the table stays the one asked for last.
TEST_F(LocalizationWebTest, StaleLoadIsIgnoredAndALoadingLanguageIsNotLoadedTwice) {
  Project({L::English, L::Russian, L::German}, TextFormat::JsonSingleRoot, server->Root() + "Text");
  // The German answer is held back until released is set, which lets the Russian table overtake
  // it.
  server->Set("/Textgerman.json", {200, Json({{"hello", "Hallo"}}), true});
  server->Set("/Textrussian.json", {200, Json({{"hello", "Privet"}})});
  Device(15);
  InitLocalization::Init();
  // The German request must be in flight before the language is announced again, or the hit count
  // would not tell one load from two.
  ASSERT_TRUE(StepUntil([&] { return server->Hits("/Textgerman.json") == 1; }));
  Languages::SetLanguage(L::French);  // refused: German is announced again while it loads
  step(3);
  EXPECT_EQ(server->Hits("/Textgerman.json"), 1) << "a language still loading is not loaded twice";

  Languages::SetLanguage(L::Russian);
  ASSERT_TRUE(StepUntil([] { return LocalizationManager::loaded_text_lang() == L::Russian; }));
  // Released only now that the Russian table is in, so the German answer is certain to come last.
  server->released = true;
  ASSERT_TRUE(StepUntil([&] { return client->pendingCount() == 0; }));
  // The request has ended, but its loader may need further frames to report; a stale table would
  // be taken over during these.
  step(3);
  EXPECT_EQ(LocalizationManager::loaded_text_lang(), L::Russian);
  EXPECT_EQ(LocalizationManager::GetString("hello"), "Privet");
  EXPECT_EQ(Languages::GetLanguage(), L::Russian);
}

// The language is announced before its downloaded table lands; labels refresh again then.
TEST_F(LocalizationWebTest, LabelsRefreshWhenADownloadedTableLands) {
  Project({L::English, L::German}, TextFormat::JsonSingleRoot, server->Root() + "Text");
  server->Set("/Textgerman.json", {200, Json({{"title", "TIERHANDLUNG"}}), true});
  Device(15);
  InitLocalization::Init();
  engine::SceneObject* o = create("Title");
  // Kept inactive while it is put together, so the key component first wakes up with its key and
  // the authored text in place.
  o->setActive(false);
  auto* text = o->addComponent<engine::ui::Text>();
  text->text = "PET SHOP";
  o->addComponent<LanguageTextKey>()->text_key = "title";
  o->setActive(true);
  EXPECT_EQ(text->text, "PET SHOP") << "no table yet: the authored text";
  server->released = true;
  ASSERT_TRUE(StepUntil([] { return LocalizationManager::loaded_text_lang() == L::German; }));
  // No language was set since the label woke up, so the new text can only come from the table's
  // arrival.
  EXPECT_EQ(text->text, "TIERHANDLUNG");
}

// A table server that takes the request and never answers: past the setting's time-out the
// download counts as failed and the main language's table is used.
TEST_F(LocalizationWebTest, HangingTableServerFallsBackToTheMainLanguageAfterTheTimeOut) {
  // Written out in full because Project() has no field for the time-out.
  UseSettings(R"({"available_languages": ["English", "German"],
                  "locale_text_format": "JsonSingleRoot", "localized_text_timeout": 0.3,
                  "localized_text_path": {"prefix": ")" +
              server->Root() + R"(Text", "postfix": ""}})");
  // Held back and never released in this test, so only the time-out can end this download.
  server->Set("/Textgerman.json", {200, Json({{"hello", "Hallo"}}), true});
  server->Set("/Textenglish.json", {200, Json({{"hello", "Hello"}})});
  Device(15);
  engine::LogCapture log;
  InitLocalization::Init();
  // Waits for whichever table comes first; the next line then tells which one it was.
  ASSERT_TRUE(StepUntil([] { return LocalizationManager::loaded_text_lang() != L::None; }));
  EXPECT_EQ(LocalizationManager::loaded_text_lang(), L::English);
  EXPECT_EQ(LocalizationManager::GetString("hello"), "Hello");
  EXPECT_EQ(Languages::GetLanguage(), L::German) << "the choice stays; only its texts fall back";
  // One hit: after the time-out the German table is not asked for again.
  EXPECT_EQ(server->Hits("/Textgerman.json"), 1);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Text file for German not found !"));
}

}  // namespace
}  // namespace Quarn::testing
