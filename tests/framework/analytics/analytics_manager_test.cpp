// The manager: name checks, the overloads, the text form, screen views and failing listeners.

#include <stdexcept>

#include "analytics_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::AnalyticsTest;
using Kind = AnalyticsValue::Kind;

// What reached OnLogEvent.
struct Sent {
  std::string name;
  // A copy of the fields, kept for checks made after the callback has returned. nullopt stands for
  // a null pointer and differs from a set that is present but empty.
  std::optional<AnalyticsFields> fields;
};

// Records each event the manager passes to its listeners, so the cases check the manager without a
// back end.
class ManagerTest : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    // The lambda holds `this`, so it must not be called after the fixture is destroyed.
    AnalyticsManager::OnLogEvent += [this](const std::string& name, const AnalyticsFields* f) {
      sent.push_back({name, f ? std::optional(*f) : std::nullopt});
    };
  }
  std::vector<Sent> sent;
};

// The same wording is expected for a bad event name, although it speaks of a parameter name.
const char* const kLengthError =
    "Invalid parameter name: Param names can be 1..40 characters long!";

TEST_F(ManagerTest, EventNameLengthIsOneToFortyCharacters) {
  onPhone();
  std::string cyrillic40;
  for (int i = 0; i < 40; ++i) cyrillic40 += "\xD0\x96";  // 40 characters, 80 bytes
  struct Case {
    std::string name;
    bool accepted;
  };
  // Both edges of the range: 1 and 40 characters pass, 0 and 41 fail. The 80-byte name passing and
  // the 81-byte one failing show that characters are counted, not bytes.
  const Case cases[] = {{"", false},
                        {"a", true},
                        {std::string(40, 'x'), true},
                        {std::string(41, 'x'), false},
                        {cyrillic40, true},
                        {cyrillic40 + "a", false}};
  for (const auto& c : cases) {
    sent.clear();
    engine::LogCapture log;
    AnalyticsManager::Log(c.name);
    EXPECT_EQ(sent.size(), c.accepted ? 1u : 0u) << c.name.size() << " bytes";
    // The error must appear exactly when the name is refused, so an accepted name has to stay
    // silent as well.
    EXPECT_EQ(log.contains(LogLevel::Error, std::string("Quarn Analytics \u25BA ") + kLengthError),
              !c.accepted)
        << c.name.size() << " bytes";
  }
}

TEST_F(ManagerTest, CharacterRuleHoldsOnlyInTheEditorAndTheEditorSendsNothing) {
  onPhone();
  struct Case {
    const char* event;
    const char* field;     // a parameter name, or null
    const char* rejected;  // the name the error reports, or null
  };
  // A blank, a colon and a dot each break the rule. The fourth case has a good event name and a
  // bad parameter name, so the error has to report the parameter.
  const Case cases[] = {{"Garden Buy_Cat", nullptr, "Garden Buy_Cat"},
                        {"a:b", nullptr, "a:b"},
                        {"v1.2", nullptr, "v1.2"},
                        {"ok_name", "bad key", "bad key"},
                        {"ok_name", "good_key", nullptr}};
  for (const auto& c : cases) {
    AnalyticsFields fields;
    if (c.field) fields.Add(c.field, 1);

    // Each case runs twice with the same names, first as the editor and then as a phone, so the
    // difference in outcome comes from the platform alone.
    AnalyticsManager::EmulateEditor(true);
    sent.clear();
    engine::LogCapture log;
    AnalyticsManager::Log(c.event, fields);
    EXPECT_TRUE(sent.empty()) << c.event;  // the editor is not a phone
    EXPECT_EQ(log.count(LogLevel::Error), c.rejected ? 1u : 0u) << c.event;
    if (c.rejected) {
      EXPECT_TRUE(log.contains(LogLevel::Error, "must start with an alphabetic character.\nName: " +
                                                    std::string(c.rejected)))
          << c.event;
    }

    AnalyticsManager::EmulateEditor(false);
    // The capture is shared by both halves; without clearing it, the editor's errors would be
    // counted against the phone.
    log.clear();
    AnalyticsManager::Log(c.event, fields);
    ASSERT_EQ(sent.size(), 1u) << c.event;
    EXPECT_EQ(sent[0].name, c.event);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
  }
}

TEST_F(ManagerTest, TheEditorEchoesEventsWhenTheChannelIsOn) {
  AnalyticsManager::EmulateEditor(true);
  engine::LogCapture log;
  AnalyticsManager::Log("quiet", "n", 1);
  QuarnDebugExtensions::SetEnabled(QuarnDebug::Analytics, true);
  AnalyticsManager::Log("Level", AnalyticsFields{{"n", 1}, {"who", "me"}});
  // The exact list also proves that "quiet", logged while the channel was off, left no line.
  // Fields are shown in the text form, name:value pairs joined by semicolons.
  EXPECT_EQ(log.messages(LogLevel::Info),
            (std::vector<std::string>{"Quarn Analytics \u25BA Level n:1;who:me"}));
}

TEST_F(ManagerTest, OnlyPhonesReachTheBackEnds) {
  for (auto platform : {engine::RuntimePlatform::DesktopPlayer, engine::RuntimePlatform::Android,
                        engine::RuntimePlatform::IPhonePlayer}) {
    engine::Application::setPlatform(platform);
    sent.clear();
    AnalyticsManager::Log("Start");
    // The desktop player gets nothing through, while Android and iPhone pass one event each.
    EXPECT_EQ(sent.size(), platform == engine::RuntimePlatform::DesktopPlayer ? 0u : 1u)
        << engine::toString(platform);
  }
}

TEST_F(ManagerTest, OverloadsBuildTheirParameters) {
  onPhone();
  AnalyticsManager::Log("plain");
  // Empty text and an absent value both count as no value, so the event goes out with a null field
  // pointer instead of an empty "message".
  AnalyticsManager::Log("empty value", "");
  AnalyticsManager::Log("absent value", AnalyticsValue());
  // A value given without a name is stored under "message", whatever its type.
  AnalyticsManager::Log("lone value", "hello");
  AnalyticsManager::Log("lone number", 7);
  // 2 to the power 40 does not fit in 32 bits, so narrowing anywhere on the way would show.
  AnalyticsManager::Log("named", "level", int64_t(1) << 40);
  AnalyticsManager::Log(AnalyticsEvents::LevelComplete);
  AnalyticsManager::Log(AnalyticsEvents::Promo, "banner");
  AnalyticsManager::Log(AnalyticsEvents::Custom, "k", 2.5);
  AnalyticsManager::Log(AnalyticsEvents::Notification, AnalyticsFields{{"a", 1}, {"b", "x"}});
  // The text overload parses its argument: "score:10" becomes an integer field and the lone "x"
  // becomes "message".
  AnalyticsManager::LogEvent("old", "score:10;x");
  AnalyticsManager::LogEvent(AnalyticsEvents::StartApplication);

  using F = AnalyticsFields;
  // Entries are matched to the calls above by position, so a new call needs its entry at the same
  // place.
  const std::vector<std::pair<std::string, std::optional<F>>> expected = {
      {"plain", std::nullopt},
      {"empty value", std::nullopt},
      {"absent value", std::nullopt},
      {"lone value", F{{"message", "hello"}}},
      {"lone number", F{{"message", 7}}},
      {"named", F{{"level", int64_t(1) << 40}}},
      {"LevelComplete", std::nullopt},
      {"Promo", F{{"message", "banner"}}},
      {"Custom", F{{"k", 2.5}}},
      {"Notification", F{{"a", 1}, {"b", "x"}}},
      {"old", F{{"score", 10}, {"message", "x"}}},
      {"StartApplication", std::nullopt},
  };
  // Must stop the test on a mismatch, since the loop indexes `sent` by the length of `expected`.
  ASSERT_EQ(sent.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(sent[i].name, expected[i].first);
    EXPECT_EQ(sent[i].fields, expected[i].second) << expected[i].first;
  }
}

TEST(AnalyticsTextForm, ConvertStringToFieldss) {
  struct Case {
    const char* text;
    std::vector<std::tuple<std::string, Kind, std::string>> fields;  // name, kind, text
  };
  // Plain digits become Int32 if they fit, digits with a single dot become Float, and everything
  // else stays Text. Signs and exponents are not numbers here, so "-3" and "1e5" remain text, as
  // does 99999999999, which is above 2147483647. A float's text is made from its value, so ".5"
  // reads back as "0.5" and "5." as "5". In "k::v" the empty middle part is dropped and "v"
  // becomes the value.
  const Case cases[] = {
      {"score:10;time:1.5;label:abc;x",
       {{"score", Kind::Int32, "10"},
        {"time", Kind::Float, "1.5"},
        {"label", Kind::Text, "abc"},
        {"message", Kind::Text, "x"}}},
      {"a:-3;b:1.2.3;c:1e5;d:+4",
       {{"a", Kind::Text, "-3"},
        {"b", Kind::Text, "1.2.3"},
        {"c", Kind::Text, "1e5"},
        {"d", Kind::Text, "+4"}}},
      {"big:99999999999;max:2147483647",
       {{"big", Kind::Text, "99999999999"}, {"max", Kind::Int32, "2147483647"}}},
      // empty pieces and parts are dropped; only the value is trimmed; extra parts ignored
      {";; n : 42 ;;lone piece ;t:x:y",
       {{" n ", Kind::Int32, "42"},
        {"message", Kind::Text, "lone piece "},
        {"t", Kind::Text, "x"}}},
      {"p:.5;q:5.;r:.",
       {{"p", Kind::Float, "0.5"}, {"q", Kind::Float, "5"}, {"r", Kind::Text, "."}}},
      {"k::v", {{"k", Kind::Text, "v"}}},
      {"", {}},
      {";;:;", {}},
  };
  for (const auto& c : cases) {
    const AnalyticsFields fields = AnalyticsManager::ConvertStringToFieldss(c.text);
    // Guards the indexing of c.fields in the loop below.
    ASSERT_EQ(fields.size(), c.fields.size()) << c.text;
    size_t i = 0;
    for (const auto& [name, value] : fields) {
      const auto& [wantName, wantKind, wantText] = c.fields[i++];
      EXPECT_EQ(name, wantName) << c.text;
      EXPECT_EQ(value.kind(), wantKind) << c.text << " / " << name;
      EXPECT_EQ(value.text(), wantText) << c.text << " / " << name;
    }
  }
  // Names must be distinct: two lone pieces both want "message".
  EXPECT_THROW(AnalyticsManager::ConvertStringToFieldss("a:1;a:2"), std::invalid_argument);
  EXPECT_THROW(AnalyticsManager::ConvertStringToFieldss("x;y"), std::invalid_argument);
}

TEST(AnalyticsTextForm, ConvertFieldsToStringKeepsTheOrder) {
  EXPECT_EQ(AnalyticsManager::ConvertFieldsToString(nullptr), "");
  EXPECT_EQ(AnalyticsManager::ConvertFieldsToString(AnalyticsFields{}), "");
  // The names are deliberately not in alphabetical order, so a sorted container would fail. 0.25
  // is exact in binary and prints without a tail, and null leaves nothing after its colon.
  const AnalyticsFields fields{
      {"z", 1},      {"a", 0.25f}, {"m", "t x"}, {"n", nullptr}, {"big", int64_t(-5000000000)},
      {"flag", true}};
  EXPECT_EQ(AnalyticsManager::ConvertFieldsToString(fields),
            "z:1;a:0.25;m:t x;n:;big:-5000000000;flag:True");
}

// ---- screen views ---------------------------------------------------------------------------

TEST_F(ManagerTest, SceneChangesAreReportedAsScreenViews) {
  onPhone();
  AnalyticsManager::EnsureAttached();
  auto& shop = engine().createScene("Shop");
  auto& none = engine().createScene("None");
  auto& menu = engine().createScene("Menu");

  engine().setActiveScene(shop);
  engine().setActiveScene(none);  // the engine's placeholder is not a screen
  // A mode other than zero is added to the screen name, giving "Menu_2"; the earlier change, made
  // before this line, reports plain "Shop".
  AnalyticsManager::game_mode = 2;
  engine().setActiveScene(menu);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].name, "LogScreen");
  EXPECT_EQ(sent[0].fields, (AnalyticsFields{{"message", "Shop"}}));
  EXPECT_EQ(sent[1].fields, (AnalyticsFields{{"message", "Menu_2"}}));

  // Listeners may rename or suppress a screen; one that throws is logged and the view still goes.
  sent.clear();
  AnalyticsManager::game_mode = 0;
  // Added before the renaming listener, so "RenamedShop" shows that the later listener still runs
  // after this one has thrown.
  AnalyticsManager::OnScreenViewLog +=
      [](std::string&, engine::Scene*) { throw std::runtime_error("listener broke"); };
  // The name is passed by reference and may be rewritten. Leaving it empty suppresses the view,
  // which is why two scene changes give one event.
  AnalyticsManager::OnScreenViewLog += [](std::string& name, engine::Scene* scene) {
    name = scene->name() == "Menu" ? "" : "Renamed" + name;
  };
  engine::LogCapture log;
  engine().setActiveScene(shop);
  engine().setActiveScene(menu);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields, (AnalyticsFields{{"message", "RenamedShop"}}));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "OnScreenViewLog runtime_error - listener broke"));
}

TEST_F(ManagerTest, AttachesToEveryLaterEngineOnce) {
  onPhone();
  AnalyticsManager::EnsureAttached();
  AnalyticsManager::EnsureAttached();
  // Built after attaching, so its scene change is reported only if the manager also hooks engines
  // created later. A count of one shows that the repeated EnsureAttached added no second hook.
  engine::Engine second;
  second.setActiveScene(second.createScene("Second"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].fields, (AnalyticsFields{{"message", "Second"}}));
}

TEST_F(ManagerTest, AFailingBackEndNeverReachesTheCaller) {
  onPhone();
  // Removes the fixture's recorder, so that the final count covers just the three listeners added
  // here.
  AnalyticsManager::OnLogEvent.Clear();
  AnalyticsManager::OnLogEvent +=
      [](const std::string&, const AnalyticsFields*) { throw std::runtime_error("service down"); };
  // An int is not a std::exception, so a handler for that type alone would let it escape to the
  // caller.
  AnalyticsManager::OnLogEvent += [](const std::string&, const AnalyticsFields*) { throw 42; };
  int reached = 0;
  AnalyticsManager::OnLogEvent += [&](const std::string&, const AnalyticsFields*) { ++reached; };
  engine::LogCapture log;
  EXPECT_NO_THROW(AnalyticsManager::Log("Tap"));
  // The counting listener is last, so reaching it proves that neither failure stopped the round.
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(log.contains(LogLevel::Exception,
                           "Quarn Analytics \u25BA Log Event runtime_error - service down"));
  EXPECT_EQ(log.count(LogLevel::Exception), 2u);
  // Still subscribed: a failure is not a reason to drop a back end.
  EXPECT_EQ(AnalyticsManager::OnLogEvent.Count(), 3u);
}

}  // namespace
}  // namespace Quarn
