/*
 * Checks two parts of the ads framework against a scripted ad network: the revenue milestones that
 * turn impressions into analytics events, and the offers that show an interstitial between scenes.
 * The milestone tests supply a remote JSON table, call Init, feed impressions to Collect and
 * compare the recorded event names. The offer tests set preferences and network settings first,
 * then call CreateReady and ask TryShow for a reply.
 */
#include "ads_fixture.h"
#include "quarn/ads/interstitial_offers.h"

namespace Quarn {
namespace {

using Mediation::AdFormat;
using Strings = std::vector<std::string>;

// ---- revenue milestones -----------------------------------------------------------------------

class RevenueMilestones : public testing::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // The field pointer may be null, so an event without fields adds a name but no entry to
    // `fields`. The two lists match by index only while all events carry fields.
    AnalyticsManager::OnLogEvent += [this](const std::string& name, const AnalyticsFields* f) {
      sent.push_back(name);
      if (f) fields.push_back(*f);
    };
  }
  static Mediation::ImpressionData Impression(int32_t depth, double revenue = 0.75) {
    Mediation::ImpressionData d;
    d.impressionDepth = depth;
    d.lifetimeRevenue = revenue;
    return d;
  }
  Strings sent;
  std::vector<AnalyticsFields> fields;
};

TEST_F(RevenueMilestones, TheHighestReachedIsSentFirstAndLowerOnesFollow) {
  // A depth of 25 passes m20 and m10 but not m50. One Collect call sends at most one milestone:
  // the first 25 sends m20, the second sends m10, and 26 finds just m50 left.
  UseRemoteValues({{"QuarnAdsDepthLevel", R"({"m50": 50, "m20": 20, "m10": 10})"}});
  RevenueLevelAnalytics::Init();
  RevenueLevelAnalytics::Collect(Impression(5));
  EXPECT_TRUE(sent.empty());
  RevenueLevelAnalytics::Collect(Impression(25));
  RevenueLevelAnalytics::Collect(Impression(25));
  RevenueLevelAnalytics::Collect(Impression(26));
  EXPECT_EQ(sent, (Strings{"m20", "m10"}));  // "m50" waits
  // A sent milestone leaves the table, so one of the three entries remains. The preference carries
  // the fact over to later runs.
  ASSERT_EQ(RevenueLevelAnalytics::config()->size(), 1u);
  EXPECT_EQ(Host::prefs().getInt("quarnAdsAnalyticm20"), 1);
  ASSERT_EQ(fields.size(), 2u);
  EXPECT_DOUBLE_EQ(fields[0].Find("value")->asDouble(), 0.75);  // the revenue, not the depth
  EXPECT_EQ(fields[0].Find("currency")->text(), "USD");
}

TEST_F(RevenueMilestones, AMilestoneSentInAnEarlierRunIsRemovedUnsent) {
  UseRemoteValues({{"QuarnAdsDepthLevel", R"({"m20": 20, "m10": 10})"}});
  // The stored 1 marks m20 as sent. It is still the highest milestone reached at 25, so the first
  // call is spent on removing it and m10 has to wait for the second.
  Host::prefs().setInt("quarnAdsAnalyticm20", 1);
  RevenueLevelAnalytics::Init();
  RevenueLevelAnalytics::Collect(Impression(25));
  EXPECT_TRUE(sent.empty());
  RevenueLevelAnalytics::Collect(Impression(25));
  EXPECT_EQ(sent, (Strings{"m10"}));
}

TEST_F(RevenueMilestones, OnlyNumericMembersOfAnObjectCount) {
  struct Case {
    const char* name;
    engine::RuntimePlatform platform;
    std::string key, value;
    std::optional<RevenueLevelAnalytics::Config> config;
  };
  // In the last column `{}` means no table at all. The first row keeps 3 and 2.5, while the text
  // "10" is not converted and true does not count as 1.
  const Case cases[] = {
      {"numbers of both kinds among others", engine::RuntimePlatform::Android, "QuarnAdsDepthLevel",
       R"({"text": "10", "int": 3, "real": 2.5, "flag": true, "none": null, "list": [1],
           "object": {"x": 1}})",
       RevenueLevelAnalytics::Config{{"int", 3}, {"real", 2.5}}},
      {"not an object", engine::RuntimePlatform::Android, "QuarnAdsDepthLevel", "[10, 20]", {}},
      {"not JSON", engine::RuntimePlatform::Android, "QuarnAdsDepthLevel", "{10", {}},
      {"iOS reads the revenue key", engine::RuntimePlatform::IPhonePlayer, "QuarnAdsRevenueLevel",
       R"({"r": 1.5})", RevenueLevelAnalytics::Config{{"r", 1.5}}},
      {"the other platform's key is not read",
       engine::RuntimePlatform::IPhonePlayer,
       "QuarnAdsDepthLevel",
       R"({"d": 1})",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both statics would otherwise carry over from the row before. The platform is set before Init
    // because it decides which key is read.
    RevenueLevelAnalytics::Reset();
    RemoteConfig::Reset();
    engine::Application::setPlatform(c.platform);
    UseRemoteValues({{c.key, c.value}});
    RevenueLevelAnalytics::Init();
    EXPECT_EQ(RevenueLevelAnalytics::config(), c.config);
  }
  // On iOS the revenue is measured: 1.4 dollars is short of 1.5 even at a depth of 100.
  RevenueLevelAnalytics::Collect(Impression(100, 1.4));
  RevenueLevelAnalytics::Collect(Impression(1, 1.6));
  EXPECT_TRUE(sent.empty());  // the last case read no table
}

TEST_F(RevenueMilestones, ImpressionsBeforeTheValuesAreReadyCountForNothing) {
  // Both thresholds lie below 5, so an early impression that was counted or queued would put a
  // second name in `sent`.
  UseRemoteValues({{"QuarnAdsDepthLevel", R"({"m1": 1, "../m2/": 2})"}}, /*ready=*/false);
  RevenueLevelAnalytics::Init();
  RevenueLevelAnalytics::Collect(Impression(5));
  EXPECT_FALSE(RevenueLevelAnalytics::config());
  config->Release();
  RevenueLevelAnalytics::Collect(Impression(5));
  // A name is only an event name and an opaque preference key.
  EXPECT_EQ(sent, (Strings{"../m2/"}));
  EXPECT_EQ(Host::prefs().getInt("quarnAdsAnalytic../m2/"), 1);
}

TEST_F(RevenueMilestones, TheAdsManagerFeedsEveryImpression) {
  // Depth runs across ad formats: the banner's first impression is 1, its next is 2 and the
  // interstitial's is 3. Reaching a threshold exactly is enough, so "third" goes out on the last
  // one.
  UseRemoteValues({{"QuarnAdsDepthLevel", R"({"first": 1, "third": 3})"}});
  CreateReady();  // the banner showed once on creation
  step();
  network->BannerImpression();
  step();
  AdsManager::ShowInterstitial();
  step();
  EXPECT_EQ(sent, (Strings{"first", "third"}));
}

// ---- offers -----------------------------------------------------------------------------------

struct TestInterstitialOffer : InterstitialAdsBaseOffer {
  // Here the list names scenes after which the offer is skipped. PremiumInterAdBaseOffer uses the
  // same method the other way round, for the scenes after which it may show.
  std::vector<std::string> ScenesList() const override { return {"RateMeScene"}; }
  void OnShow(const std::string& scene) override { shownAfter.push_back(scene); }
  Strings shownAfter;
};

struct TestPremiumOffer : PremiumInterAdBaseOffer {
  std::vector<std::string> ScenesList() const override { return scenes; }
  Strings scenes;
};

using AdsManagerOffers = testing::AdsTest;

TEST_F(AdsManagerOffers, InterstitialOfferReplies) {
  struct Case {
    const char* leaving;
    bool ready, visible;
    OfferReply reply;
    bool handed;
  };
  // InitScene is skipped although ScenesList does not name it. In the last row an ad is already
  // visible, so the reply is ShowWithAds while nothing new reaches the network.
  const Case cases[] = {
      {"InitScene", true, false, OfferReply::Skipped, false},
      {"RateMeScene", true, false, OfferReply::Skipped, false},
      {"Shop", true, false, OfferReply::ShowWithAds, true},
      {"Shop", false, false, OfferReply::Skipped, false},    // refused
      {"Shop", true, true, OfferReply::ShowWithAds, false},  // the visible one closes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.leaving << " ready " << c.ready << " visible " << c.visible);
    // The test framework has already run SetUp and will run TearDown after the body, so this order
    // keeps the calls paired. The row starts with a new network, and `fill` is set before
    // CreateReady needs it.
    TearDown();
    SetUp();
    settings.of(AdFormat::Interstitial).fill = c.ready;
    CreateReady();
    if (c.visible) AdsInterop::isFullscreenAdVisible(true);
    TestInterstitialOffer offer;
    EXPECT_EQ(offer.priority(), -300);
    EXPECT_FALSE(offer.IsEmpty());
    EXPECT_EQ(offer.TryShow(c.leaving, "Shop"), c.reply);
    EXPECT_EQ(network->acceptedShows(), c.handed ? 1 : 0);
    EXPECT_EQ(offer.shownAfter.size(), c.reply == OfferReply::ShowWithAds ? 1u : 0u);
  }
}

TEST_F(AdsManagerOffers, PremiumOfferOnlyForPlayersWithoutAds) {
  TestPremiumOffer offer;
  EXPECT_TRUE(offer.IsEmpty());
  EXPECT_EQ(offer.priority(), -290);
  offer.scenes = {"Shop"};
  EXPECT_FALSE(offer.IsEmpty());

  // Ads enabled on a phone: never.
  CreateReady();
  EXPECT_EQ(offer.TryShow("Shop", "Level"), OfferReply::Skipped);

  // Ads disabled, two managers: on the promotional one, after its scenes only.
  TearDown();
  SetUp();
  Host::prefs().setInt("typesadsavailable", 0);
  settings.manager_count = 2;
  CreateReady();
  EXPECT_EQ(offer.TryShow("InitScene", "Shop"), OfferReply::Skipped);
  EXPECT_EQ(offer.TryShow("Level", "Shop"), OfferReply::Skipped);
  EXPECT_EQ(offer.TryShow("Shop", "Level"), OfferReply::ShowWithAds);
  EXPECT_EQ(network->visibleAd(), AdFormat::Interstitial);
  step();
  network->Close();
  step();

  // Without a promotional manager the request is refused with the bridge error.
  TearDown();
  SetUp();
  Host::prefs().setInt("typesadsavailable", 0);
  CreateReady();
  // Capture starts after CreateReady, so the message comes from TryShow. With no second manager
  // the offer is skipped and does not fall back to the ordinary one.
  engine::LogCapture log;
  EXPECT_EQ(offer.TryShow("Shop", "Level"), OfferReply::Skipped);
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Ads Manager bridge not created"));
}

}  // namespace
}  // namespace Quarn
