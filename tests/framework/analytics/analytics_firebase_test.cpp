// The back end: subscription through the start-up table, parameter conversion, name cutting,
// screen views and their sampling by the remote factor.

#include <fstream>
#include <stdexcept>

#include "analytics_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::AnalyticsTest;
using testing::RecordingService;
using P = AnalyticsParameter;

// Puts a new recording service behind the back end for each case, so a test logs through
// AnalyticsFirebase or the manager and then reads service->calls. The back end's state is static
// and outlives the fixture object, which is why the base class resets it both before and after a
// case.
class BackEndTest : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    // Comes after the base SetUp, so that the reset there cannot undo it.
    AnalyticsFirebase::SetService(service);
  }
  // Remote settings as a download would leave them.
  void useRemote(const std::string& json) {
    const std::string path = (dir() / "remote.json").string();
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // reload() reads it.
    std::ofstream(path) << json;
    engine::RemoteSettings::setFile(path);
    // A failed ASSERT leaves only this helper, not the calling test, and it compiles only in a
    // function returning void.
    ASSERT_TRUE(engine::RemoteSettings::reload());
  }
  std::shared_ptr<RecordingService> service = std::make_shared<RecordingService>();
};

TEST_F(BackEndTest, ParametersAreConvertedInOrder) {
  // 154 characters, of which 100 'y' must survive. Trimming therefore comes before cutting:
  // cutting first would keep the two leading blanks and leave only 98 'y'.
  const std::string longText = "  " + std::string(150, 'y') + "  ";
  const AnalyticsFields fields{{"i", 7},
                               {"wide", int64_t(5000000000)},  // beyond 32 bits, kept whole
                               {"low", int64_t(-4294967297)},
                               {"f", 0.5f},
                               {"d", 2.25},
                               {"text", " padded "},
                               {"long", longText},
                               {"none", nullptr},
                               {"flag", false}};
  AnalyticsFirebase::Log("Purchase", &fields);
  ASSERT_EQ(service->calls.size(), 1u);
  const auto& call = service->calls[0];
  EXPECT_EQ(call.name, "Purchase");
  // Comparing whole vectors checks the order too. Integers widen to 64 bits, a float becomes a
  // double (0.5 is exact in both), null becomes integer 0 and a bool becomes the text "False".
  // Kept in 32 bits, -4294967297 would turn into -1.
  EXPECT_EQ(call.parameters,
            (std::vector<P>{P("i", int64_t(7)), P("wide", int64_t(5000000000)),
                            P("low", int64_t(-4294967297)), P("f", 0.5), P("d", 2.25),
                            P("text", std::string("padded")), P("long", std::string(100, 'y')),
                            P("none", int64_t(0)), P("flag", std::string("False"))}));
}

TEST_F(BackEndTest, NamesAreCutAndEventsWithoutParametersGoByName) {
  const std::string name45 = std::string(40, 'n') + "extra";
  AnalyticsFirebase::Log(name45, nullptr);
  // An empty set must behave like a null pointer: the client gets the overload that takes just a
  // name.
  const AnalyticsFields none;
  AnalyticsFirebase::Log("Empty", &none);
  // A multi-byte character is never cut in two.
  std::string cyrillic;
  // 41 characters of two bytes make 82 bytes. The limit of 40 counts characters, so 80 bytes
  // remain.
  for (int i = 0; i < 41; ++i) cyrillic += "\xD0\x96";
  AnalyticsFirebase::Log(cyrillic, nullptr);
  ASSERT_EQ(service->calls.size(), 3u);
  EXPECT_EQ(service->calls[0].name, std::string(40, 'n'));
  EXPECT_FALSE(service->calls[0].withParameters);
  EXPECT_EQ(service->calls[1].name, "Empty");
  EXPECT_FALSE(service->calls[1].withParameters);
  EXPECT_EQ(service->calls[2].name, cyrillic.substr(0, 80));
}

TEST_F(BackEndTest, ScreenViewsMapToTheStandardEventOnlyWhenCollected) {
  const AnalyticsFields screen{{"message", "Shop_2"}, {"slot", 3}};
  AnalyticsFirebase::collectScreenView = true;
  AnalyticsFirebase::Log("LogScreen", &screen);
  AnalyticsFirebase::collectScreenView = false;
  AnalyticsFirebase::Log("LogScreen", &screen);
  // Two logs but one call: with collection off, the screen view is dropped rather than sent under
  // its own name.
  ASSERT_EQ(service->calls.size(), 1u);
  EXPECT_EQ(service->calls[0].name, AnalyticsService::kScreenViewEvent);
  // The screen class is put first, "message" is renamed to the screen name, and other fields such
  // as "slot" follow unchanged.
  EXPECT_EQ(service->calls[0].parameters,
            (std::vector<P>{P(AnalyticsService::kScreenClassParameter, std::string("game.scene")),
                            P(AnalyticsService::kScreenNameParameter, std::string("Shop_2")),
                            P("slot", int64_t(3))}));
}

TEST_F(BackEndTest, TheBackEndsSubscriptionAloneReportsScreenViews) {
  // A host that runs only the start-up table: the subscription is the manager's first use.
  onPhone();
  engine().onActiveSceneChanged.clear();  // nothing attached yet, as in a fresh process
  AnalyticsFirebase::Subscribe();
  AnalyticsFirebase::collectScreenView = true;  // whatever the session's sampling drew
  engine().setActiveScene(engine().createScene("Shop"));
  // The scene change passes through the manager's listener and then the back end's, so a count of
  // one also shows that neither was attached twice.
  ASSERT_EQ(service->calls.size(), 1u);
  EXPECT_EQ(service->calls[0].name, AnalyticsService::kScreenViewEvent);
}

TEST_F(BackEndTest, SamplingFollowsTheRemoteFactor) {
  // The key's first letter is the Cyrillic Es (D0 A1 in UTF-8), not a Latin C.
  EXPECT_EQ(std::string(AnalyticsFirebase::kSamplingKey), "\xD0\xA1uttingScreenViewEvent");
  struct Case {
    const char* remote;
    int32_t draw;         // what the random draw answers
    int32_t factorAsked;  // the factor the draw sees, 0: never asked
    bool collected;
  };
  // A view is collected when the draw answers 1, so a factor of 4 keeps about one session in four.
  // Factors 0 and 1 collect without drawing, and a missing key means a factor of 10.
  const Case cases[] = {
      {R"({})", 1, 10, true},  // the default factor
      {R"({})", 2, 10, false},
      {R"({"\u0421uttingScreenViewEvent": 1})", 5, 0, true},
      {R"({"\u0421uttingScreenViewEvent": 0})", 5, 0, true},
      {R"({"\u0421uttingScreenViewEvent": 4})", 1, 4, true},
      {R"({"\u0421uttingScreenViewEvent": 4})", 4, 4, false},
      {R"({"CuttingScreenViewEvent": 1})", 3, 10, false},  // the Latin spelling is another key
  };
  for (const auto& c : cases) {
    int32_t asked = 0;
    // The lambda refers to locals of this loop pass, so it must not be called once the pass is
    // over; the next pass installs its own before refreshing.
    AnalyticsFirebase::SetRandomDraw([&](int32_t factor) {
      asked = factor;
      return c.draw;
    });
    useRemote(c.remote);
    AnalyticsFirebase::RefreshScreenViewSampling();
    EXPECT_EQ(AnalyticsFirebase::collectScreenView, c.collected) << c.remote << " " << c.draw;
    EXPECT_EQ(asked, c.factorAsked) << c.remote;
  }
}

TEST_F(BackEndTest, DefaultDrawIsUniformOverTheFactor) {
  useRemote(R"({"\u0421uttingScreenViewEvent": 4})");
  int collected = 0;
  // With 4000 runs at a chance of 0.25 the standard deviation is about 0.007, so the tolerance of
  // 0.04 is more than five deviations wide and a chance failure is very unlikely.
  const int runs = 4000;
  for (int i = 0; i < runs; ++i) {
    AnalyticsFirebase::RefreshScreenViewSampling();
    collected += AnalyticsFirebase::collectScreenView;
  }
  EXPECT_NEAR(collected / double(runs), 0.25, 0.04);
}

TEST_F(BackEndTest, SubscribeRunsAfterTheFirstSceneAndAttachesOnce) {
  onPhone();
  UseSettings(R"({"static_awake_initialization": false})");  // does not cancel this routine
  RegisterAnalyticsStartupRoutines();
  // Registering twice is deliberate: the routine's name must still appear once in the table.
  RegisterAnalyticsStartupRoutines();
  const auto names = StartupRoutines::Names(StartupPhase::AfterFirstScene);
  EXPECT_EQ(std::count(names.begin(), names.end(), AnalyticsFirebase::kRoutineName), 1);

  std::vector<int32_t> draws;
  AnalyticsFirebase::SetRandomDraw([&](int32_t factor) {
    draws.push_back(factor);
    // 2 is not the winning draw of 1, so screen views stay off for any factor above 1.
    return 2;
  });
  engine::LogCapture log;
  AnalyticsManager::Log("Before");  // nobody listens yet: lost
  StartupRoutines::Run(StartupPhase::AfterFirstScene);
  AnalyticsFirebase::Subscribe();  // a second subscription changes nothing
  // The line is written on each Subscribe call, even the one that attaches nothing. That the
  // listener was attached once shows in the single "After" below.
  EXPECT_EQ(log.messages(LogLevel::Info),
            (std::vector<std::string>{"Initialize Quarn Firebase Services",
                                      "Initialize Quarn Firebase Services"}));
  AnalyticsManager::Log("After");
  ASSERT_EQ(service->calls.size(), 1u);
  EXPECT_EQ(service->calls[0].name, "After");

  // Each remote-settings update draws again, once.
  draws.clear();
  useRemote(R"({"\u0421uttingScreenViewEvent": 3})");
  EXPECT_EQ(draws, (std::vector<int32_t>{3}));
  EXPECT_FALSE(AnalyticsFirebase::collectScreenView);
}

TEST_F(BackEndTest, AFailingClientLosesTheEventQuietly) {
  // Both overloads throw, so the case does not depend on which one an event takes.
  class Throwing final : public AnalyticsService {
   public:
    void LogEvent(const std::string&) override { throw std::runtime_error("no connection"); }
    void LogEvent(const std::string&, const std::vector<AnalyticsParameter>&) override {
      throw std::runtime_error("no connection");
    }
  };
  onPhone();
  AnalyticsFirebase::SetService(std::make_shared<Throwing>());
  AnalyticsFirebase::Subscribe();
  engine::LogCapture log;
  EXPECT_NO_THROW(AnalyticsManager::Log("Tap", "x", 1));
  EXPECT_TRUE(log.contains(LogLevel::Exception, "runtime_error - no connection"));
  // Only the service is swapped, without subscribing again. "Next" arriving shows that the
  // listener survived the exception and uses the service set last.
  AnalyticsFirebase::SetService(service);
  AnalyticsManager::Log("Next");
  ASSERT_EQ(service->calls.size(), 1u);  // still attached
}

}  // namespace
}  // namespace Quarn
