/*
 * Exercises the framework's helpers: tagged log channels, text, enum, hash and time functions,
 * weighted and shuffled random choice, and the fade routine. The tests fix what would otherwise
 * vary, by setting the build kind, a simulated clock, the draw or the time scale, and then compare
 * exact results. Log output is read back through a LogCapture, which has to exist before the
 * messages are written. Weighted choice works in two steps: CalcLookups turns weights into running
 * shares, and PrecalculatedRandomW finds the index for a draw.
 */
#include <chrono>

#include "engine/ui/canvas.h"

#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::QuarnTest;

// ---- log channels -------------------------------------------------------------------------

TEST_F(QuarnTest, ChannelTagIsExactBytes) {
  EXPECT_EQ(QuarnDebugExtensions::GetTag(QuarnDebug::Game), "Quarn Game \xE2\x96\xBA ");
  EXPECT_EQ(QuarnDebugExtensions::GetTag(QuarnDebug::SceneLoader),
            "Quarn SceneLoader \xE2\x96\xBA ");
}

// Has no text form of its own, so a log call prints its type name: Foo followed by "x" gives
// "Foox".
struct Foo {};

TEST_F(QuarnTest, ReleaseBuildWritesOnlyWarningsAndErrorsOfUnforcedChannels) {
  engine::Application::setDevelopmentBuild(false);
  engine::LogCapture log;
  QuarnDebugExtensions::Log(QuarnDebug::Game, "hidden");
  QuarnDebugExtensions::Warning(QuarnDebug::Game, "careful");
  QuarnDebugExtensions::Error(QuarnDebug::Game, "broken");
  // The message is put together from the channel tag, the context, the exception's type name
  // without its namespace, and its text.
  QuarnDebugExtensions::Exception(QuarnDebug::ADS, "while showing", std::runtime_error("no fill"));
  EXPECT_EQ(log.count(LogLevel::Info), 0u);
  EXPECT_EQ(log.messages(LogLevel::Warning),
            (std::vector<std::string>{"Quarn Game \u25BA careful"}));
  EXPECT_EQ(log.messages(LogLevel::Error), (std::vector<std::string>{"Quarn Game \u25BA broken"}));
  EXPECT_EQ(log.messages(LogLevel::Exception),
            (std::vector<std::string>{"Quarn ADS \u25BA while showing runtime_error - no fill"}));

  // The same capture is still collecting. The Info list holds just the new message because
  // "hidden" was dropped in the release build.
  engine::Application::setDevelopmentBuild(true);
  QuarnDebugExtensions::Log(QuarnDebug::Game, Foo{}, "x");
  EXPECT_EQ(log.messages(LogLevel::Info), (std::vector<std::string>{"Quarn Game \u25BA Foox"}));
}

// The steps build on each other, each starting from the state the last one left. Turning the menu
// switch off does not bring back the forced values: SceneLoader was forced on and Audio forced
// off, yet both return to what the settings say, off and on.
TEST_F(QuarnTest, ChannelSwitchesForcingAndTheHiddenMenuToggle) {
  using Q = QuarnDebug;
  UseSettings(R"({"scene_loader_debug": false, "audio_controller_debug": true})");
  // In a development build the plain channels write too, which would hide the difference between a
  // forced channel and one left alone.
  engine::Application::setDevelopmentBuild(false);
  struct Step {
    const char* what;
    std::function<void()> act;
    bool sceneLoader, audio, analytics, game;
  };
  const Step steps[] = {
      {"defaults", [] {}, false, true, false, false},
      {"force on", [] { QuarnDebugExtensions::SetEnabled(Q::SceneLoader, true); }, true, true,
       false, false},
      {"force off", [] { QuarnDebugExtensions::SetEnabled(Q::Audio, false); }, true, false, false,
       false},
      {"menu on", [] { QuarnDebugExtensions::SetAllFromHiddenMenu(true); }, true, true, true, true},
      {"menu off", [] { QuarnDebugExtensions::SetAllFromHiddenMenu(false); }, false, true, false,
       false},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(QuarnDebugExtensions::IsEnabled(Q::SceneLoader), s.sceneLoader) << s.what;
    EXPECT_EQ(QuarnDebugExtensions::IsEnabled(Q::Audio), s.audio) << s.what;
    EXPECT_EQ(QuarnDebugExtensions::IsEnabled(Q::Analytics), s.analytics) << s.what;
    EXPECT_EQ(QuarnDebugExtensions::IsEnabled(Q::Game), s.game) << s.what;
  }
  engine::LogCapture log;
  // Forcing a channel on lets its Info messages through even though this is a release build.
  QuarnDebugExtensions::SetEnabled(Q::SceneLoader, true);
  QuarnDebugExtensions::Log(Q::SceneLoader, "loading");
  EXPECT_TRUE(log.contains(LogLevel::Info, "Quarn SceneLoader \u25BA loading"));
}

TEST_F(QuarnTest, CatchedExceptionMessage) {
  const CatchedException e("Context", std::invalid_argument("bad value"));
  EXPECT_STREQ(e.what(), "Context invalid_argument - bad value");
  EXPECT_EQ(e.StackTrace(), "\n^^^");
  // A thrown int is not a std::exception, so there is neither a type name nor a text to show: the
  // type reads "unknown exception" and nothing follows the dash.
  EXPECT_EQ(CatchedException("Ctx", std::make_exception_ptr(42)).Message(),
            "Ctx unknown exception - ");
}

// ---- text and enum helpers ------------------------------------------------------------------

TEST_F(QuarnTest, TextHelpers) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Numeric entities are removed, not decoded, so "a&#39;b" becomes "ab". One without its closing
  // semicolon is left as it stands.
  for (const Case& c : {Case{"a&#39;b", "ab"}, Case{"&#1;&#2;x&#3;", "x"}, Case{"plain", "plain"},
                        Case{"open &#12 end", "open &#12 end"}, Case{"", ""}})
    EXPECT_EQ(Utils::UnencodeHtml(c.in), c.out) << c.in;
  EXPECT_EQ(Utils::ConvertToString(std::vector<int>{4, 5}), "Length = 2\n0:\t4\n1:\t5\n");
  // Names match regardless of case, and the second argument is returned when none matches.
  EXPECT_EQ(Utils::ToEnum("sceneloader", QuarnDebug::Game), QuarnDebug::SceneLoader);
  EXPECT_EQ(Utils::ToEnum("nonsense", Language::English), Language::English);
  std::set<std::string> names;
  Utils::Add(names, Language::German);
  EXPECT_EQ(names, (std::set<std::string>{"German"}));
  // A value without a named enumerator is written as its number.
  EXPECT_EQ(EnumName(static_cast<Language>(45)), "45");
  EXPECT_EQ(Utils::Md5Sum(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Utils::Md5Sum("The quick brown fox jumps over the lazy dog"),
            "9e107d9d372bb6826bd81d3542a419d6");
  // The distance from (0,0,0) to (0,3,4) is 5, and 5 / 2 = 2.5. A zero divisor gives 0 in the next
  // check instead of infinity.
  EXPECT_FLOAT_EQ(Utils::CalcMultiplier(engine::Vec3(0), engine::Vec3(0, 3, 4), 2.0f), 2.5f);
  EXPECT_FLOAT_EQ(Utils::CalcMultiplier(1.0f, 5.0f, 0.0f), 0.0f);
  // An index past the end removes nothing and returns an equal copy. An empty list has no element
  // to return, so GetRandomElement throws.
  EXPECT_EQ(Utils::CopyAndRemoveAt(std::vector<int>{1, 2, 3}, 7), (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(Utils::GetRandomElement(std::vector<int>{}), ArgumentException);
}

TEST_F(QuarnTest, UidIsMadeOnceAndStored) {
  const std::string uid = Utils::GetUID();
  // A UUID in text form is 32 hex digits and 4 dashes. Index 14 opens the third group and holds
  // the version, where 4 means randomly generated. Later calls return the stored value.
  EXPECT_EQ(uid.size(), 36u);
  EXPECT_EQ(uid[14], '4');
  EXPECT_EQ(Utils::GetUID(), uid);
  EXPECT_EQ(Host::prefs().getString("UID"), uid);
}

// ---- time stamps ----------------------------------------------------------------------------

TEST_F(QuarnTest, TimeStampsRoundTripThroughPreferences) {
  using namespace std::chrono;
  // The cast is unchecked and relies on the fixture's engine running on a SimulatedClock.
  auto& clock = static_cast<engine::SimulatedClock&>(engine().clock());
  clock.set(system_clock::time_point(seconds(1'700'000'000)));
  Utils::SetCurrentTimeToPref("LastSeen");
  // 2023-11-14 22:13:20 UTC in ticks since year 1, with the local-time bit.
  const int64_t stored = std::stoll(Host::prefs().getString("LastSeen"));
  // The local-time bit sits high enough to make the signed value negative; DecodeTicks strips it.
  // A tick is 100 ns, so the 1,700,000,000 Unix seconds add 17,000,000,000,000,000 ticks to the
  // 621,355,968,000,000,000 at the start of 1970.
  EXPECT_LT(stored, 0);
  EXPECT_EQ(Utils::DecodeTicks(stored), 638'355'968'000'000'000);

  EXPECT_FALSE(Utils::HasTimePassed("LastSeen", hours(1), false));
  clock.advance(3600);
  EXPECT_FALSE(Utils::HasTimePassed("LastSeen", hours(1), false));  // strictly later only
  clock.advance(1);
  EXPECT_TRUE(Utils::HasTimePassed("LastSeen", hours(1), false));
  EXPECT_FALSE(Utils::HasTimePassed("LastSeen", 1.0, false));  // a day has not passed

  // The last argument of HasTimePassed is the answer when no usable stamp exists. The empty entry
  // stands for a key never written; the others are stored but rejected, including digits with
  // trailing letters, a negative number and one too large for 64 bits. Each is asked with both
  // defaults, so a fixed answer would fail.
  for (const char* bad : {"", "garbage", "12abc", "-1", "99999999999999999999"}) {
    if (*bad) Host::prefs().setString("Broken", bad);
    EXPECT_TRUE(Utils::HasTimePassed(*bad ? "Broken" : "Missing", hours(1), true)) << bad;
    EXPECT_FALSE(Utils::HasTimePassed(*bad ? "Broken" : "Missing", hours(1), false)) << bad;
  }
}

// ---- random helpers -------------------------------------------------------------------------

TEST_F(QuarnTest, WeightedLookupsAndInjectedDraws) {
  // The running sums 1, 2, 4 are divided by the total of 4, giving 0.25, 0.5 and 1.
  const auto lookups = WeightedRandom::CalcLookups({1, 1, 2});
  ASSERT_EQ(lookups.size(), 3u);
  EXPECT_FLOAT_EQ(lookups[0], 0.25f);
  EXPECT_FLOAT_EQ(lookups[1], 0.5f);
  EXPECT_FLOAT_EQ(lookups[2], 1.0f);
  struct Case {
    std::vector<float> lookups;
    float r;
    int index;
  };
  // The result is the first index whose entry is at least the draw: with 0.25, 0.5, 1 a draw of
  // 0.25 gives 0 and 0.3 gives 1. An entry equal to its predecessor, or a leading 0, has no weight
  // and is passed over. A draw above the last entry goes to the last index that has weight, and an
  // empty table gives -1.
  const Case cases[] = {
      {lookups, 0.6f, 2},
      {lookups, 0.5f, 1},
      {lookups, 0.0f, 0},
      {lookups, 0.3f, 1},
      {lookups, 0.25f, 0},
      {lookups, 1.0f, 2},
      // Rounding left the last entry below 1: a draw above it still lands on the last index.
      {{0.3f, 0.6f, 0.9999f}, 1.0f, 2},
      {{0.5f, 0.99f}, 0.995f, 1},
      {{0.1f, 0.2f, 0.3f, 1.0f}, 0.25f, 2},
      {{0.1f, 0.2f, 0.3f, 0.4f, 1.0f}, 0.35f, 3},
      {{1.0f}, 0.7f, 0},
      {{}, 0.5f, -1},
      // Entries of zero weight are never drawn, not even on a boundary (weights 1, 0, 3).
      {{0.25f, 0.25f, 1.0f}, 0.25f, 0},
      {{0.25f, 0.25f, 1.0f}, 0.2500001f, 2},
      {{0.0f, 0.5f, 1.0f}, 0.0f, 1},              // weights 0, 1, 1
      {{0.5f, 1.0f, 1.0f}, 1.0f, 1},              // weights 1, 1, 0
      {{0.5f, 0.9999f, 0.9999f}, 1.0f, 1},        // and a draw above the rounded end
      {{0.2f, 0.2f, 0.2f, 0.6f, 1.0f}, 0.2f, 0},  // weights 1, 0, 0, 2, 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(WeightedRandom::PrecalculatedRandomW(c.lookups, c.r), c.index) << c.r;

  // A zero weight sum means equal weights.
  const auto even = WeightedRandom::CalcLookups({0, 0, 0, 0});
  // Four equal shares give 0.25, 0.5, 0.75, 1, so the draw of 0.6 below falls to index 2.
  EXPECT_FLOAT_EQ(even[0], 0.25f);
  EXPECT_FLOAT_EQ(even[3], 1.0f);
  EXPECT_EQ(WeightedRandom::PrecalculatedRandomW(even, 0.6f), 2);
}

TEST_F(QuarnTest, WeightedDrawsFollowTheWeights) {
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 8000; ++i) ++counts[WeightedRandom::RandomW({1, 0, 3})];
  EXPECT_EQ(counts[1], 0);
  // Weight 3 of 4 in total means a share of 0.75. Over 8000 draws the standard deviation is about
  // 0.005, so the tolerance of 0.03 leaves chance failures very unlikely.
  EXPECT_NEAR(counts[2] / 8000.0, 0.75, 0.03);
}

// The list is shuffled once and then walked round and round, so a cycle holds each element once
// and the next cycle repeats its order.
TEST_F(QuarnTest, RandomListWalksAShuffledCycle) {
  RandomList<int> list(std::vector<int>{1, 2, 3});
  std::set<int> firstCycle;
  std::vector<int> order;
  for (int i = 0; i < 3; ++i) {
    order.push_back(list.Get());
    firstCycle.insert(order.back());
  }
  EXPECT_EQ(firstCycle, (std::set<int>{1, 2, 3}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Get(), order[size_t(i)]);  // same order again
  list.push_back(4);  // one more element: no reshuffle
  // Holds the element count at the last shuffle. It stays at 3 after the fourth element is added
  // and also after the next Get, which shows that neither reshuffled.
  EXPECT_EQ(list.last_shuffled, 3);
  list.Get();
  EXPECT_EQ(list.last_shuffled, 3);
  // An empty list returns a default value, 0 for int, and does not throw.
  EXPECT_EQ(RandomList<int>().Get(), 0);
}

}  // namespace
}  // namespace Quarn

namespace Quarn {
namespace {

using testing::QuarnTest;

TEST_F(QuarnTest, FadeActionReachesTheTargetAndTogglesTheObject) {
  engine::SceneObject* panel = create("Panel");
  auto* group = panel->addComponent<engine::ui::CanvasGroup>();
  group->alpha = 1;
  int done = 0;
  engine().time().timeScale = 0;  // fades run in unscaled time
  step();
  // The target of -3 is limited to 0 before the fade begins: halfway through, alpha is near 0.5,
  // where a fade towards -3 would already be at -1. The final true ties the object's active state
  // to the fade, so the panel is switched off at the end.
  RoutineHandler::Start(Utils::FadeAction(
      group, -3.0f, 0.5f, [&] { ++done; }, true));
  stepSeconds(0.25);
  EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
  EXPECT_TRUE(panel->activeSelf());
  stepSeconds(0.3);
  EXPECT_EQ(group->alpha, 0.0f);
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(done, 1);

  // With no duration the fade completes inside Start: alpha, the active state and the callback are
  // checked without stepping a frame. The panel was inactive and is switched on again.
  RoutineHandler::Start(Utils::FadeAction(
      group, 1.0f, 0.0f, [&] { ++done; }, true));
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_EQ(group->alpha, 1.0f);
  EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace Quarn
