/*
 * Checks a simulated ad network in two stages: its JSON settings are parsed and compared member by
 * member, then a network built from settings is driven frame by frame through the manager that
 * Initialize returns. Tests set up the settings first, subscribe handlers before stepping, and
 * then compare the handlers' counters with what the network reports. Shows and clicks are
 * requested between frames and their events arrive while a later frame is stepped, so an
 * expectation placed before the step looks at a different state than one after it. The last test
 * replaces the hand-written order of calls with seeded random ones.
 */
#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "ads_fixture.h"
#include "engine/core/display.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_types.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using Mediation::AdError;
using Mediation::LocalFormatSettings;
using Mediation::ManagerOptions;
using Mediation::MediationManager;
using testing::AdsTest;
using A = AdTypeFlags;
using Mediation::AdFormat;
using Mediation::LocalAdNetwork;
using Mediation::LocalAdNetworkSettings;

class AdNetworkTest : public AdsTest {
 protected:
  // The stream is a temporary, so the file is flushed and closed at the end of the statement and
  // is complete before Load reads it. An earlier file of the same name is truncated.
  void WriteSettings(const std::string& text) {
    std::ofstream(dir() / "assets" / "Resources" / "AdNetworkSettings.json") << text;
  }
  std::shared_ptr<MediationManager> Manager(LocalAdNetwork& net, A formats = A::Everything) {
    ManagerOptions o;
    o.enabledFormats = formats;
    return net.Initialize(o);
  }
};

TEST_F(AdNetworkTest, SettingsFileIsReadWithEveryMember) {
  WriteSettings(R"({"supported_platforms": ["ios"], "test_mode": true, "consent": "Denied",
    "manager_count": 2, "interstitial_interval": 15, "first_session_delay": 120,
    "banner_size": "Leaderboard",
    "default_formats": ["Interstitial"],
    "formats": {"Rewarded": {"fill": true, "fill_delay": 0.5, "load_failure": "Timeout",
      "show": "fail", "display_seconds": 3, "reward": false, "network": "N",
      "creative_id": "c", "revenue": 0.25, "depth": 2}}})");
  // The capture has to exist before Load runs, or warnings from the parse would go uncounted.
  engine::LogCapture log;
  const LocalAdNetworkSettings s = LocalAdNetworkSettings::Load();
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
  EXPECT_EQ(s.supported_platforms, std::vector{engine::RuntimePlatform::IPhonePlayer});
  EXPECT_TRUE(s.test_mode);
  EXPECT_EQ(s.consent, Mediation::ConsentStatus::Denied);
  EXPECT_EQ(s.manager_count, 2);
  EXPECT_EQ(s.interstitial_interval, 15);
  EXPECT_EQ(s.first_session_delay, 120);
  // The network passes the delay on under another name in its own settings, so this checks the
  // handover as well as the parse.
  EXPECT_EQ(LocalAdNetwork(s).settings().firstSessionInterstitialDelay, 120);
  EXPECT_EQ(s.banner_size, Mediation::AdSize::Leaderboard);
  EXPECT_EQ(s.default_formats, A::Interstitial);
  const LocalFormatSettings& r = s.of(AdFormat::Rewarded);
  EXPECT_TRUE(r.fill);
  EXPECT_FLOAT_EQ(r.fill_delay, 0.5f);
  EXPECT_EQ(r.load_failure, AdError::Timeout);
  // The file says this with a word: "show": "fail" turns into the flag show_fails.
  EXPECT_TRUE(r.show_fails);
  EXPECT_FLOAT_EQ(r.display_seconds, 3);
  EXPECT_FALSE(r.reward);
  EXPECT_EQ(r.network, "N");
  EXPECT_EQ(r.creative_id, "c");
  EXPECT_DOUBLE_EQ(r.revenue, 0.25);
  EXPECT_EQ(r.depth, 2);
}

TEST_F(AdNetworkTest, ShippedSettingsFillInterstitialsOnPhonesOnly) {
  // Reads the file from the source tree, not from the test's own directory, so an edit to the real
  // settings is what gets checked here.
  std::ifstream in(std::string(PETSHOP_SOURCE_DIR) + "/assets/Resources/AdNetworkSettings.json");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string problem;
  const auto s = LocalAdNetworkSettings::FromJson(text, "shipped", &problem);
  EXPECT_EQ(problem, "");
  EXPECT_TRUE(s.of(AdFormat::Interstitial).fill);
  EXPECT_GT(s.of(AdFormat::Interstitial).display_seconds, 0);  // closes by itself headless
  const auto& p = s.supported_platforms;
  EXPECT_NE(std::find(p.begin(), p.end(), engine::RuntimePlatform::Android), p.end());
  // Here equality with end() is the wanted result: the desktop player must be absent from the
  // list.
  EXPECT_EQ(std::find(p.begin(), p.end(), engine::RuntimePlatform::DesktopPlayer), p.end());
}

TEST_F(AdNetworkTest, BrokenSettingsLogOneLineWithoutValuesAndFillNothing) {
  // Every file carries a value that must never reach the log.
  const std::string secret = R"("network": "SECRET-NET-42")";
  // Each pair is a name for the trace and the text of the file. The name "missing" is also
  // compared below, and for it no file is written at all.
  const std::pair<const char*, std::string> cases[] = {
      {"missing", ""},
      {"not JSON", "{" + secret + ", "},
      {"not an object", "[" + secret + "]"},
      {"too deep", std::string(300, '[') + std::string(300, ']')},
      {"a text for a switch", R"({"test_mode": "yes", "formats": {"Banner": {)" + secret + "}}}"},
      {"a negative revenue",
       R"({"formats": {"Interstitial": {"fill": true, "revenue": -1, )" + secret + "}}}"},
      {"an unknown format", R"({"formats": {"Video": {)" + secret + "}}}"},
      {"an unknown error", R"({"formats": {"Rewarded": {"load_failure": "SECRET-NET-42"}}})"},
      {"an unknown platform", R"({"supported_platforms": ["SECRET-NET-42"]})"},
      {"a non-finite delay", R"({"formats": {"Rewarded": {"fill_delay": 1e999}}})"},
      {"a depth of 0", R"({"formats": {"Rewarded": {"depth": 0, )" + secret + "}}}"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    // The cases share one path. Without the removal the "missing" case would read whatever an
    // earlier case or the fixture had left there.
    std::filesystem::remove(dir() / "assets" / "Resources" / "AdNetworkSettings.json");
    if (std::string(name) != "missing") WriteSettings(text);
    engine::LogCapture log;
    const LocalAdNetworkSettings s = LocalAdNetworkSettings::Load();
    // Counts entries of every level, so one broken file may produce a single line and no follow-up
    // messages.
    ASSERT_EQ(log.entries().size(), 1u);
    const std::string line = log.entries()[0].message;
    EXPECT_NE(line.find("AdNetworkSettings.json"), std::string::npos) << line;
    EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    // One bad member discards the whole file: the negative revenue case asks for "fill": true on
    // interstitials and must still end up with no fill.
    for (const auto& f : s.formats) EXPECT_FALSE(f.fill);
  }
}

TEST_F(AdNetworkTest, FillsAfterItsDelayAndClosesAfterItsDisplaySeconds) {
  LocalFormatSettings& f = settings.of(AdFormat::Interstitial);
  f.fill_delay = 1;
  f.display_seconds = 2;
  auto net = std::make_shared<LocalAdNetwork>(settings);
  auto m = Manager(*net);
  int loaded = 0, opened = 0, closed = 0;
  m->OnInterstitialAdLoaded += [&] { ++loaded; };
  m->OnInterstitialAdOpening += [&](const auto&) { ++opened; };
  m->OnInterstitialAdClosed += [&] { ++closed; };
  stepSeconds(0.9);
  EXPECT_FALSE(m->IsReadyAd(AdFormat::Interstitial));
  stepSeconds(0.2);
  EXPECT_TRUE(m->IsReadyAd(AdFormat::Interstitial));
  EXPECT_EQ(loaded, 1);
  m->ShowAd(AdFormat::Interstitial);
  EXPECT_EQ(net->visibleAd(), AdFormat::Interstitial);
  // Showing uses up the loaded ad, so the format stops being ready while its ad is still on
  // screen.
  EXPECT_FALSE(m->IsReadyAd(AdFormat::Interstitial));
  stepSeconds(1.9);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 0);
  stepSeconds(0.2);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(net->visibleAd());
  stepSeconds(1.1);  // the next one has loaded
  EXPECT_TRUE(m->IsReadyAd(AdFormat::Interstitial));
}

TEST_F(AdNetworkTest, DiagnosticsNameStateAndProblemsButNoSettings) {
  // A format that never fills stays in the loading state, which gives the diagnostics both a state
  // and a problem to report.
  settings.of(AdFormat::Rewarded).fill = false;
  settings.of(AdFormat::Rewarded).network = "SECRET-NET";
  auto net = std::make_shared<LocalAdNetwork>(settings);
  // The returned manager is dropped; the network still reports on the formats it was initialized
  // with.
  Manager(*net);
  // One frame is enough for the interstitial to load, which the "ready" text below depends on.
  step();
  engine::LogCapture log;
  net->OpenDebugger(0);
  net->ValidateIntegration();
  EXPECT_TRUE(log.contains(engine::LogLevel::Info, "Interstitial ready, Rewarded loading"));
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "enables Rewarded, which never fills"));
  for (const auto& e : log.entries()) EXPECT_EQ(e.message.find("SECRET"), std::string::npos);
}

// In a window: the house ad over everything with a close button, the banner strip below it.
TEST_F(AdNetworkTest, InAWindowTheHouseAdClosesWithItsButton) {
  engine::ui::registerTypes();
  // Declared ahead of the network and the manager, so it is destroyed after them.
  engine::Display::Viewer window;
  auto net = std::make_shared<LocalAdNetwork>(settings);
  auto m = Manager(*net);
  auto banner = m->GetAdView(Mediation::AdSize::Banner);
  int closed = 0, clicked = 0;
  m->OnInterstitialAdClosed += [&] { ++closed; };
  m->OnInterstitialAdClicked += [&] { ++clicked; };
  step();
  banner->SetActive(true);
  m->ShowAd(AdFormat::Interstitial);
  step();
  engine::SceneObject* canvas = engine().find(LocalAdNetwork::kCanvasName);
  ASSERT_NE(canvas, nullptr);
  EXPECT_GT(canvas->getComponent<engine::ui::Canvas>()->sortingOrder,
            ServiceContainer::kCanvasSortingOrder);
  ASSERT_NE(canvas->findChild("Banner"), nullptr);
  engine::SceneObject* card = canvas->findChild("HouseAd/Card");
  ASSERT_NE(card, nullptr);
  // A click on the card counts as an ad click and leaves the ad open; closing takes the separate
  // button inside the card.
  card->getComponent<engine::ui::Button>()->click();
  card->findChild("Close")->getComponent<engine::ui::Button>()->click();
  EXPECT_EQ(closed, 0);  // on a later frame
  step(2);
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(closed, 1);
  // Closing takes away the house ad's objects alone. The canvas and the banner strip stay, because
  // the banner view is still active.
  EXPECT_EQ(canvas->findChild("HouseAd"), nullptr);
  EXPECT_NE(canvas->findChild("Banner"), nullptr);
}

// Both handlers append to one list, so the order of the impressions is checked too. The banner
// must be stepped first: the second impression then carries 0.5 + 2 = 2.5 of revenue, and a depth
// of 4, the rewarded ad's 3 on top of the banner's 1.
TEST_F(AdNetworkTest, ImpressionsCountRevenueAndDepthAcrossFormats) {
  settings.of(AdFormat::Banner).revenue = 0.5;
  settings.of(AdFormat::Rewarded).revenue = 2;
  settings.of(AdFormat::Rewarded).depth = 3;
  auto net = std::make_shared<LocalAdNetwork>(settings);
  auto m = Manager(*net);
  auto banner = m->GetAdView(Mediation::AdSize::Banner);
  std::vector<Mediation::ImpressionData> seen;
  banner->OnImpression += [&](const auto& d) { seen.push_back(d); };
  m->OnRewardedAdOpening += [&](const auto& d) { seen.push_back(d); };
  step();
  banner->SetActive(true);
  step();
  m->ShowAd(AdFormat::Rewarded);
  step();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].format, AdFormat::Banner);
  EXPECT_DOUBLE_EQ(seen[1].lifetimeRevenue, 2.5);
  EXPECT_EQ(seen[1].impressionDepth, 4);
}

// Callbacks never run inside a call to the network, and every show ends exactly once, over
// many seeded random configurations and sequences of calls.
TEST_F(AdNetworkTest, ContractHoldsOverSeededRandomConfigurations) {
  int shows = 0, opened = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    // The generator is restarted for each seed, so a failing seed named in the trace can be
    // replayed without the ones before it.
    std::mt19937 rng(seed);
    // Both helpers draw from the same generator. Adding, removing or reordering a draw changes
    // everything that follows it for that seed.
    auto chance = [&](double p) { return std::uniform_real_distribution<>(0, 1)(rng) < p; };
    auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
    LocalAdNetworkSettings s;
    s.interstitial_interval = pick(2);
    for (auto& f : s.formats) {
      f.fill = chance(0.8);
      f.fill_delay = std::array{0.0f, 0.05f, 0.4f}[pick(3)];
      f.show_fails = chance(0.2);
      f.display_seconds = std::array{0.0f, 0.1f, 0.7f}[pick(3)];
      f.reward = chance(0.7);
      if (chance(0.15)) f.load_failure = AdError::NoFill;
    }
    auto net = std::make_shared<LocalAdNetwork>(s);
    bool inCall = false;
    int insideCalls = 0, ends = 0;
    std::shared_ptr<MediationManager> m;
    {
      inCall = true;
      // The values 0 to 7 cover every combination of three flag bits, including no format at all.
      m = Manager(*net, A(pick(8)));
      inCall = false;
    }
    auto banner = m->GetAdView(Mediation::AdSize::Banner);
    // The flag adds 0 or 1, so the sum counts the handlers that ran while a call was still on the
    // stack.
    auto check = [&] { insideCalls += inCall; };
    // Closing and failing to show both count as the end of a show; an accepted show must produce
    // one of them, and not both.
    auto end = [&] {
      check();
      ++ends;
    };
    m->OnInterstitialAdOpening += [&](const auto&) { check(), ++opened; };
    m->OnRewardedAdOpening += [&](const auto&) { check(), ++opened; };
    m->OnInterstitialAdLoaded += check;
    m->OnRewardedAdLoaded += check;
    m->OnRewardedAdCompleted += check;
    m->OnInterstitialAdFailedToLoad += [&](AdError) { check(); };
    m->OnRewardedAdFailedToLoad += [&](AdError) { check(); };
    banner->OnImpression += [&](const auto&) { check(); };
    banner->OnFailed += [&](AdError) { check(); };
    banner->OnLoaded += check;
    m->OnInterstitialAdClosed += end;
    m->OnRewardedAdClosed += end;
    m->OnInterstitialAdFailedToShow += [&](const std::string&) { end(); };
    m->OnRewardedAdFailedToShow += [&](const std::string&) { end(); };

    for (int frame = 0; frame < 200; ++frame) {
      inCall = true;
      const AdFormat format = chance(0.5) ? AdFormat::Interstitial : AdFormat::Rewarded;
      // Two of the nine values request a show, so shows come up more often than any other single
      // call.
      switch (pick(9)) {
        case 0:
        case 1:
          m->ShowAd(format);
          break;
        case 2:
          net->Close();
          break;
        case 3:
          net->CompleteReward();
          break;
        case 4:
          m->SetEnableAd(AdFormat(pick(3)), chance(0.7));
          break;
        case 5:
          net->SetReady(format, chance(0.6));
          break;
        case 6:
          if (chance(0.3)) net->FailNextShow(format);
          break;
        case 7:
          banner->SetActive(chance(0.5));
          break;
        default:
          net->BannerImpression();
      }
      inCall = false;
      // Checked in every frame, because a show that ended twice could otherwise be masked by a
      // later one that had not ended yet.
      EXPECT_LE(ends, net->acceptedShows());
      // The flag is down here: handlers are allowed to run while a frame is stepped.
      step();
    }
    while (net->Close()) step();
    // Gives the last ends time to be delivered before the totals are compared.
    step(2);
    EXPECT_EQ(insideCalls, 0);
    // The handlers' count and the network's own count are each held against the accepted shows, so
    // a lost event differs from a miscounted one.
    EXPECT_EQ(ends, net->acceptedShows());
    EXPECT_EQ(net->endedShows(), net->acceptedShows());
    shows += net->acceptedShows();
  }
  // The sequences did show ads, not only refuse them.
  EXPECT_GT(opened, 100);
  // Some accepted shows fail without opening, so over all seeds there must be more shows than
  // openings. Equality would mean that the failure path was not reached.
  EXPECT_GT(shows, opened);
}

}  // namespace
}  // namespace Quarn
