// The last-page ad's content: the chain through the developer page to the target's record,
// the destination per platform, the cache and its age, the default content, and every failed
// step falling back to the cache. The stores are an https server on the loopback interface.

#include <filesystem>
#include <fstream>

#include "quarn/ads/ads_manager.h"
#include "quarn/ads/local_ad_network.h"
#include "quarn/core/utils.h"
#include "store_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;
using P = RuntimePlatform;

// Relative to the server's root. The referrer is one query parameter, so its own = and & are
// escaped as %3D and %26. The id names the target application, while utm_campaign names the
// running one.
const char* kAndroidDestination =
    "store/apps/details?id=com.quarn.farm&referrer=utm_source%3DQuarnTargetAd%26utm_medium%3D"
    "quarn_lastpage%26utm_campaign%3Dcom.petshop.game";

// Both platforms get a store record and good answers for their two requests, so a case picks the
// platform and replaces only the answer it wants to break.
class LastPageAdTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, true);
    // Contents are kept in the order they are handed over. Cases read the front for what Init
    // gives at once and the back for how the chain ended.
    LastPageAd::SetContentSink([this](const LastPageAdContent& c) { handed.push_back(c); });
    Resource("AndroidAppStoreInfo",
             R"({"bundleId": "com.petshop.game", "artistId": "store/apps/dev?id=57"})");
    Resource("iOSAppStoreInfo",
             R"({"bundleId": "com.petshop.game", "trackId": 1500000001, "artistId": 1000000001})");
    // Answers are set by path alone, although the account id in the record carries a query
    // (?id=57).
    server->Set("/store/apps/dev",
                {200, AndroidDeveloperPage(Fixture("android_developer_page.html"))});
    server->Set("/store/apps/details", {200, Fixture("android_app_page.html")});
    server->Set("/us/developer/id1000000001",
                {200, iOSDeveloperPage(Fixture("ios_developer_page.html"))});
    server->Set("/us/lookup", {200, Fixture("ios_lookup.json")});
  }
  // Runs Init and every request it starts.
  void InitAndWait() {
    LastPageAd::Init();
    // StepUntilIdle waits for the requests, and the two further frames let the last answer be
    // dealt with. A failed ASSERT leaves only this helper, so the calling case still runs on.
    ASSERT_TRUE(StepUntilIdle());
    step(2);
  }
  // Writes the file but not its update time. Each case decides separately whether the cache counts
  // as fresh or old.
  void WriteCache(const LastPageAdContent& c) {
    std::filesystem::create_directories(engine::Folders::temporaryCache());
    std::ofstream(LastPageAd::CachePath()) << LastPageAd::ContentToJson(c);
  }
  // Reads with the same parser as the ad itself, so cases compare contents and not the text of the
  // JSON.
  static std::optional<LastPageAdContent> ReadCache() {
    std::ifstream in(LastPageAd::CachePath());
    std::stringstream text;
    text << in.rdbuf();
    return LastPageAd::ContentFromJson(text.str(), nullptr);
  }
  // With the cache written and its update time cleared, the chain runs with `first` and
  // `second` answering its two requests, fails with `line`, and hands the cached content.
  void ExpectTheCacheAfterAFailedChain(const char* name, const char* firstPath,
                                       const TlsServer::Answer& first, const char* secondPath,
                                       const TlsServer::Answer& second, const char* line) {
    // A capture for each call, so that a line logged by an earlier failing step cannot satisfy
    // this one.
    engine::LogCapture log;
    WriteCache(cached);
    // Without an update time the cache counts as old. Otherwise Init would take the cache straight
    // away and never reach the failing step.
    engine::Preferences::shared().deleteKey(LastPageAd::updateTimePref);
    server->Set(firstPath, first);
    server->Set(secondPath, second);
    handed.clear();
    InitAndWait();
    ASSERT_FALSE(handed.empty()) << name;
    // Only the last content counts, since others may be handed over before the chain fails.
    EXPECT_EQ(handed.back(), cached) << name;
    // Steps report at different levels, so either a warning or an error with the text is accepted.
    EXPECT_TRUE(log.contains(LogLevel::Warning, line) || log.contains(LogLevel::Error, line))
        << name;
  }
  // Covers both requests of both platforms, so 0 means that no part of either chain reached the
  // stores.
  int StoreHits() {
    return server->Hits("/store/apps/dev") + server->Hits("/store/apps/details") +
           server->Hits("/us/developer/id1000000001") + server->Hits("/us/lookup");
  }

  std::vector<LastPageAdContent> handed;
  // Differs from the default and from the pages' content, so a match can only come from the cache.
  // The two empty image addresses are valid: an image may be missing, but one that is given must
  // be https.
  const LastPageAdContent cached{"Cached", "text", "https://store.example.net/cached", "", ""};
};

TEST_F(LastPageAdTest, AndroidChainGivesTheTargetsContent) {
  engine::Application::setPlatform(P::Android);
  engine::Application::setDeviceLanguage(engine::DeviceLanguage::German);
  InitAndWait();
  // With no cache there are two contents: the default, so that the ad has something from the
  // start, and then the result of the chain.
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[0], LastPageAd::DefaultContent(P::Android)) << "the default comes first";
  const LastPageAdContent& c = handed[1];
  EXPECT_EQ(c.headline, "Farm Story");
  EXPECT_EQ(c.destinationURL, server->Root() + kAndroidDestination);
  EXPECT_EQ(c.iconURL, "https://img.example.net/farm-icon=w240-h480");
  EXPECT_EQ(c.imageURL, "https://img.example.net/farm-shot1=w526");
  EXPECT_EQ(c.adText.size(), 98u);
  // The cache must hold exactly what was handed over, since a later start may use it without
  // asking the stores.
  EXPECT_EQ(ReadCache(), c);
  // A successful chain also stamps the update time. Without the stamp the new cache would count as
  // old and the next Init would make the requests again.
  EXPECT_FALSE(Utils::HasTimePassed(LastPageAd::updateTimePref, 1.0, true));
  EXPECT_EQ(server->UserAgent("/store/apps/dev"), kStoreUserAgent);
  EXPECT_EQ(server->UserAgent("/store/apps/details"), kStoreUserAgent);
}

TEST_F(LastPageAdTest, iOSDestinations) {
  engine::Application::setPlatform(P::IPhonePlayer);
  const std::string page = server->Root() + "us/app/id1500000002";
  InitAndWait();
  ASSERT_EQ(handed.size(), 2u);
  // The store page is wrapped in a link that also carries the target's bundle id (ibi) and store
  // id (isi). The campaign is the running application's store id, not the target's.
  EXPECT_EQ(handed[1].destinationURL,
            "https://quarnpromo.links.quarn.example.com/?link=" + page +
                "&ibi=com.quarn.farm&isi=1500000002&utm_source=QuarnTargetAd&utm_medium=quarn_"
                "lastpage&utm_campaign=1500000001&efr=1");
  EXPECT_EQ(handed[1].iconURL, "https://img.example.net/farm-icon-100.png");
  EXPECT_EQ(handed[1].imageURL, "https://img.example.net/farm-ipad1.png");

  // Without the running application's store id, and without the target's bundle id.
  ApplicationInfo::current->trackId.clear();
  // From here Destination is called directly, with less known each time. Without the running
  // application's store id only utm_campaign is empty, without the target's bundle id the plain
  // store page is left, and without the target's store id there is no address at all.
  ApplicationInfo target;
  target.trackId = "1500000002";
  target.bundleId = "com.quarn.farm";
  EXPECT_EQ(LastPageAd::Destination(target, P::IPhonePlayer),
            "https://quarnpromo.links.quarn.example.com/?link=" + page +
                "&ibi=com.quarn.farm&isi=1500000002&utm_source=QuarnTargetAd&utm_medium=quarn_"
                "lastpage&utm_campaign=&efr=1");
  target.bundleId.clear();
  EXPECT_EQ(LastPageAd::Destination(target, P::IPhonePlayer), page);
  target.trackId.clear();
  EXPECT_EQ(LastPageAd::Destination(target, P::IPhonePlayer), "");
}

TEST_F(LastPageAdTest, FreshCacheMakesNoRequest) {
  engine::LogCapture log(true);
  engine::Application::setPlatform(P::Android);
  WriteCache(cached);
  // The stamp makes the cache fresh. Cases that leave it out, or delete it, get the chain instead.
  Utils::SetCurrentTimeToPref(LastPageAd::updateTimePref);
  InitAndWait();
  // A single content: with a usable cache the default is not handed over first.
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], cached);
  EXPECT_EQ(StoreHits(), 0);
  EXPECT_TRUE(log.contains(LogLevel::Info, "Last Page Ad init from cache"));
}

TEST_F(LastPageAdTest, OfflineWithoutCacheKeepsTheDefault) {
  engine::LogCapture log;
  engine::Application::setPlatform(P::Android);
  engine::Application::setInternetReachability(engine::NetworkReachability::NotReachable);
  InitAndWait();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], LastPageAd::DefaultContent(P::Android));
  EXPECT_EQ(handed[0].destinationURL, StoreSettings::Get().maker_android_developer_page);
  // The failed request does not end the chain at once. The missing page then yields no target id,
  // which gives the second warning.
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Load Account page error:"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Target Application ID not found"));
  // The default must not be written to the cache, where it would later pass for content loaded
  // from the store.
  EXPECT_FALSE(std::filesystem::exists(LastPageAd::CachePath()));

  // Offline with a cache (even an old one): the cache, and no request.
  WriteCache(cached);
  handed.clear();
  InitAndWait();
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0], cached);
}

// Every failed step ends with the cached content (the cache is older than two days here, so
// the chain runs and fails first).
TEST_F(LastPageAdTest, EveryFailedStepFallsBackToTheCache) {
  engine::Application::setPlatform(P::Android);
  const std::string devPage = AndroidDeveloperPage(Fixture("android_developer_page.html"));
  const std::string appPage = Fixture("android_app_page.html");
  // A page with a single link, so that the id in it is the only thing that can be refused.
  auto devWith = [](const std::string& id) {
    return AndroidDeveloperPage("<a href=\"/store/apps/details?id=" + id + "\">x</a>");
  };
  struct Case {
    const char* name;
    TlsServer::Answer developer, app;
    const char* line;
  };
  // Each case breaks one answer and leaves the other good. The first five stop at the developer
  // page and the last four at the application's page. The id "com.x&redirect=evil" would add a
  // parameter of its own to the next request, so it must fail the check on ids.
  const Case cases[] = {
      {"developer page not found", {404, "no"}, {200, appPage}, "Load Account page error:"},
      {"developer page empty", {200, ""}, {200, appPage}, "Target Application ID not found"},
      {"developer page over 400000 bytes without a link",
       {200, StoreFiller(450000)},
       {200, appPage},
       "Target Application ID not found"},
      {"developer page truncated",
       {200, devPage.substr(0, 200000)},
       {200, appPage},
       "Target Application ID not found"},
      {"id failing its check",
       {200, devWith("com.x&redirect=evil")},
       {200, appPage},
       "Target Application ID not found"},
      {"app page not found", {200, devPage}, {500, "oops"}, "Load Application Page error:"},
      {"app page empty", {200, devPage}, {200, ""}, "Application info loaded empty data"},
      {"app page without =w240",
       {200, devPage},
       {200, "<html><img src=\"https://a/b\"></html>"},
       "Parse wrong Applciation page"},
      {"app page not UTF-8",
       {200, devPage},
       {200, "\xFF\xFE<img src=\"\xC3\x28"},
       "Parse wrong Applciation page"},
  };
  for (const Case& c : cases) {
    // The helper writes the cache and clears the update time anew for each case, so the cases do
    // not depend on their order.
    ExpectTheCacheAfterAFailedChain(c.name, "/store/apps/dev", c.developer, "/store/apps/details",
                                    c.app, c.line);
    // A failed chain neither overwrites nor removes a good cache, which is what the next start
    // falls back to.
    EXPECT_EQ(ReadCache(), cached) << c.name << ": the cache is kept";
  }
  // The page that could not be read is kept for a look, in the temporary cache folder.
  EXPECT_TRUE(
      std::filesystem::exists(engine::Folders::temporaryCache() + "/LastPageAdContent.data"));
}

TEST_F(LastPageAdTest, iOSFailedStepsFallBackToTheCache) {
  engine::Application::setPlatform(P::IPhonePlayer);
  struct Case {
    const char* name;
    TlsServer::Answer developer, lookup;
    const char* line;
  };
  const TlsServer::Answer devPage{200, iOSDeveloperPage(Fixture("ios_developer_page.html"))};
  // One case fails at the developer page and four at the lookup. There, "results" may be absent,
  // hold an entry without a trackId, be an object where a list is expected, or be cut off after
  // 120 characters so that the JSON does not parse.
  const Case cases[] = {
      {"developer page without a link",
       {200, iOSDeveloperPage("no apps")},
       {200, "{}"},
       "Target Application ID not found"},
      {"no results", devPage, {200, R"({"resultCount": 0})"}, "AppiOSLookup is empty"},
      {"a result without its store id",
       devPage,
       {200, R"({"results": [{"bundleId": "a.b"}]})"},
       "Target Application iTunes ID is empty"},
      {"a result of the wrong shape",
       devPage,
       {200, R"({"results": {"trackId": 1}})"},
       "Target Application Info not loaded"},
      {"truncated lookup",
       devPage,
       {200, Fixture("ios_lookup.json").substr(0, 120)},
       "Target Application Info not loaded"},
  };
  for (const Case& c : cases)
    ExpectTheCacheAfterAFailedChain(c.name, "/us/developer/id1000000001", c.developer, "/us/lookup",
                                    c.lookup, c.line);
  // Images from the lookup that are not absolute https are left out of the content.
  std::string lookup = Fixture("ios_lookup.json");
  lookup.replace(lookup.find("https://img.example.net/farm-icon-100"), 8, "http://");
  server->Set("/us/developer/id1000000001", devPage);
  server->Set("/us/lookup", {200, lookup});
  engine::Preferences::shared().deleteKey(LastPageAd::updateTimePref);
  handed.clear();
  InitAndWait();
  ASSERT_EQ(handed.size(), 2u);
  // An unsuitable image costs only that image; the headline and the other image still arrive.
  EXPECT_EQ(handed[1].headline, "Farm Story");
  EXPECT_EQ(handed[1].iconURL, "");
  EXPECT_EQ(handed[1].imageURL, "https://img.example.net/farm-ipad1.png");
}

TEST_F(LastPageAdTest, AnUnwritableDiagnosticPageStillEndsInTheCache) {
  engine::LogCapture log;
  engine::Application::setPlatform(P::Android);
  WriteCache(cached);
  server->Set("/store/apps/details", {200, "<html>no icon</html>"});
  // A folder with something in it stands where the diagnostic page would be written, so opening
  // that file fails. The failure may only add a warning and must not keep the chain from ending in
  // the cache.
  std::filesystem::create_directories(ApplicationInfoLoader::DumpPath() + "/x");
  InitAndWait();
  EXPECT_EQ(handed.back(), cached);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "LastPageAdContent.data not written"));
}

TEST_F(LastPageAdTest, MissingRecordsAndBadCaches) {
  engine::Application::setPlatform(P::Android);
  struct Case {
    const char* name;
    const char* resource;
    const char* line;
  };
  // All three stop before the first request, which the hit count after the loop confirms. The last
  // id begins like a developer page but climbs out of it with "..", so it must not be turned into
  // an address.
  const Case cases[] = {
      {"no record", "", "AppStore info of current Application not found"},
      {"no account", R"({"bundleId": "com.petshop.game"})",
       "Acount ID for current Application not found"},
      {"an account id that is not one", R"({"artistId": "store/apps/dev/../../x"})",
       "Target Application ID not found"},
  };
  for (const Case& c : cases) {
    engine::LogCapture log;
    // The record of the running application is held statically, so it is dropped before each case
    // puts a different one in place.
    ApplicationInfo::Reset();
    Resource("AndroidAppStoreInfo", c.resource);
    handed.clear();
    InitAndWait();
    ASSERT_EQ(handed.size(), 1u) << c.name;
    EXPECT_EQ(handed[0], LastPageAd::DefaultContent(P::Android)) << c.name;
    EXPECT_TRUE(log.contains(LogLevel::Warning, c.line)) << c.name;
  }
  EXPECT_EQ(StoreHits(), 0);

  // A corrupt cache, or one whose destination is not a web address, is replaced by the
  // default content and removed.
  for (const char* bad : {"{\"headline\": ", "[]", "{\"destinationURL\": \"file:///etc/passwd\"}",
                          "{\"destinationURL\": \"https://a\", \"iconURL\": \"http://x\"}"}) {
    engine::LogCapture log;
    std::ofstream(LastPageAd::CachePath()) << bad;
    // The time is stamped as current, so the cache is refused for what it holds and not for its
    // age. The last text has a good destination but an http icon: in a cache that spoils the whole
    // content, while in a lookup only the image is dropped.
    Utils::SetCurrentTimeToPref(LastPageAd::updateTimePref);
    handed.clear();
    // Init is called alone and checked before any frame runs, because replacing and removing a bad
    // cache has to happen inside Init itself.
    LastPageAd::Init();
    ASSERT_FALSE(handed.empty()) << bad;
    EXPECT_EQ(handed[0], LastPageAd::DefaultContent(P::Android)) << bad;
    EXPECT_TRUE(log.contains(LogLevel::Exception, "Read Last Page Ad Content from Cache")) << bad;
    EXPECT_FALSE(std::filesystem::exists(LastPageAd::CachePath())) << bad;
    // Whatever Init started is finished before the next bad file is written.
    ASSERT_TRUE(StepUntilIdle());
  }
}

TEST_F(LastPageAdTest, FailedCacheWriteIsReported) {
  engine::LogCapture log;
  engine::Application::setPlatform(P::Android);
  // A folder where the cache file should be: the write fails.
  std::filesystem::create_directories(LastPageAd::CachePath() + "/x");
  InitAndWait();
  // A failed write does not count as a failed chain: the new content still follows the default and
  // there is no fallback.
  ASSERT_EQ(handed.size(), 2u);
  EXPECT_EQ(handed[1].headline, "Farm Story") << "the content is handed on all the same";
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Save Last Page Ad Content to cache"));
}

TEST_F(LastPageAdTest, AThrowingSinkFallsBackToTheCache) {
  engine::LogCapture log;
  engine::Application::setPlatform(P::Android);
  WriteCache(cached);
  // Throws only for the content from the store, so the cached one gets through afterwards. It
  // records before it throws, which is why the last entry is the one to compare.
  LastPageAd::SetContentSink([&](const LastPageAdContent& c) {
    handed.push_back(c);
    if (c.headline == "Farm Story") throw std::runtime_error("mediation refused");
  });
  InitAndWait();
  EXPECT_EQ(handed.back(), cached);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "mediation refused"));
}

TEST_F(LastPageAdTest, TheAdsManagerRunsItAtCreation) {
  engine::Application::setPlatform(P::Android);
  // Here the content goes to the installed ad network, not to the list the other cases read.
  LastPageAd::Install();
  auto network = std::make_shared<Mediation::LocalAdNetwork>(Mediation::LocalAdNetworkSettings{});
  Mediation::Service::Install(network);
  AdsManager::CreateManager();
  ASSERT_TRUE(AdsManager::current());
  // The default is already there when CreateManager returns, before any frame has run; the store's
  // content replaces it once the requests are done.
  EXPECT_EQ(network->LastPageContent(), LastPageAd::DefaultContent(P::Android));
  ASSERT_TRUE(StepUntilIdle());
  step(2);
  ASSERT_TRUE(network->LastPageContent());
  EXPECT_EQ(network->LastPageContent()->destinationURL, server->Root() + kAndroidDestination);
  // The manager and the service are static and this case set them up itself, so it also takes them
  // down, the manager before the service it uses.
  AdsManager::Reset();
  Mediation::Service::Reset();
}

}  // namespace
}  // namespace Quarn::testing
