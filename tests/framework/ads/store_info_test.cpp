// Reading the stores' pages and records: the developer pages' windows, the Android app page,
// the lookup result, the checks on everything cut from a page, and the running
// application's record.

#include <filesystem>

#include "store_fixture.h"

namespace Quarn::testing {
namespace {

using engine::LogLevel;
using P = RuntimePlatform;

// ---- developer pages ------------------------------------------------------------------------

TEST(StoreInfoPages, AndroidDeveloperPageIsSearchedOnlyInsideItsWindow) {
  // The search leaves out the first 190000 and the last 20000 bytes, so a page must be longer than
  // 210000 bytes to have a window at all. The filler holds tags and quotes but not the marker, so
  // it cannot produce a match by itself.
  const std::string link = Fixture("android_developer_page.html");
  const std::string marker = "<a href=\"/store/apps/details?id=";
  struct Case {
    const char* name;
    std::string page;
    std::optional<std::string> id;
  };
  // Worked offsets: in the row for the skipped end the page is 319000 bytes long, so the window
  // stops at 299000 and the link at 300000 lies past it. In the row with the cut marker exactly 20
  // of its characters fit before the window ends, and the quotes behind them must not be taken for
  // the end of an id. In the row with the split character its second byte is at offset 190000, the
  // first byte that is searched.
  const Case cases[] = {
      {"the fixture", AndroidDeveloperPage(link), "com.quarn.farm"},
      {"empty", "", std::nullopt},
      {"short page, link in the middle", StoreFiller(100000) + link + StoreFiller(100000),
       std::nullopt},
      {"exactly the skipped size", StoreFiller(210000 - link.size()) + link, std::nullopt},
      {"link only in the skipped start", StoreFiller(1000) + link + StoreFiller(300000),
       std::nullopt},
      {"link only in the skipped end",
       StoreFiller(300000) + link + StoreFiller(19000 - link.size()), std::nullopt},
      // The id runs up to the closing quote, which must be inside the window.
      {"no closing quote in the window",
       StoreFiller(200000) + marker + "com.quarn.farm" + StoreFiller(1) + std::string(20000, 'x') +
           "\"",
       std::nullopt},
      {"id up to the quote", StoreFiller(200000) + marker + "com.a.b\" x" + StoreFiller(20000),
       "com.a.b"},
      {"marker cut by the window's end",
       StoreFiller(200000) + marker.substr(0, 20) + std::string(20000, '"'), std::nullopt},
      // A two-byte character across the window's first byte reads as U+FFFD.
      {"window starts inside a character",
       StoreFiller(189999) + "\xC3\xA9" + link + StoreFiller(20000), "com.quarn.farm"},
      {"not UTF-8", StoreFiller(190500) + "\xFF\xFE\x80" + link + StoreFiller(20000),
       "com.quarn.farm"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StorePages::AndroidDeveloperFirstApp(c.page), c.id) << c.name;
}

TEST(StoreInfoPages, AndroidDeveloperPageIdsAreChecked) {
  const std::string marker = "<a href=\"/store/apps/details?id=";
  // The id is everything up to the closing quote and is judged as a whole. "com.quarn.farm&hl=ru"
  // is therefore refused and not shortened to its valid beginning, and an empty id is refused too.
  for (const char* id : {"com.quarn.farm&hl=ru", "../../evil", "javascript:alert(1)", "com",
                         "1com.quarn", "com..quarn", "com.quarn.", "com.quarn/x", ""}) {
    // The link is well formed and inside the window, so the check on the id is the one thing left
    // that can give nullopt.
    const std::string page = AndroidDeveloperPage(marker + std::string(id) + "\">link</a>");
    EXPECT_EQ(StorePages::AndroidDeveloperFirstApp(page), std::nullopt) << id;
  }
}

TEST(StoreInfoPages, iOSDeveloperPageIsSearchedOnlyInsideItsWindow) {
  // This window leaves out 15000 bytes at the start and 85000 at the end. The search has two
  // stages, first the app link and then the id marker after it, and both have to succeed inside
  // the window.
  const std::string core = Fixture("ios_developer_page.html");
  const std::string target = "&quot;targetId&quot;:&quot;";
  struct Case {
    const char* name;
    std::string page;
    std::optional<std::string> id;
  };
  // The short page is exactly 100000 bytes, which leaves an empty window. In the row with the id
  // too close, the 27-character marker follows the 8-character link directly, so a search that
  // begins 30 characters on has already passed the marker's start. In the row with the link at the
  // window's end, those 30 characters reach beyond the window, and the search must give up without
  // reading past it.
  const Case cases[] = {
      {"the fixture", iOSDeveloperPage(core), "1500000002"},
      {"short page", StoreFiller(50000) + core + StoreFiller(50000 - core.size()), std::nullopt},
      {"link only in the skipped start", StoreFiller(100) + core + StoreFiller(200000),
       std::nullopt},
      {"no link", iOSDeveloperPage(target + "123&quot;"), std::nullopt},
      // The id is searched from 30 characters after the link on.
      {"id within the link's 30 characters",
       iOSDeveloperPage("/us/app/" + target + "1&quot;" + std::string(40, ' ')), std::nullopt},
      {"link at the window's end", StoreFiller(20000) + "/us/app/x" + StoreFiller(85000),
       std::nullopt},
      {"id without its closing quote",
       iOSDeveloperPage("/us/app/" + std::string(30, ' ') + target + "123"), std::nullopt},
      {"id not digits", iOSDeveloperPage("/us/app/" + std::string(30, ' ') + target + "12a&quot;"),
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StorePages::iOSDeveloperFirstApp(c.page), c.id) << c.name;
}

// ---- the Android app page -----------------------------------------------------------------

TEST(StoreInfoPages, AndroidAppPageGivesTheRecord) {
  // The reader fills in a record that the caller has begun. The bundle id is set here beforehand
  // because the caller knows it already, and the last check shows that reading the page leaves it
  // alone.
  ApplicationInfo info;
  info.bundleId = "com.quarn.farm";
  ASSERT_TRUE(StorePages::ReadAndroidAppPage(Fixture("android_app_page.html"), info));
  // The icon is the first "=w240" image; the name is searched after it, so the decoy before
  // the icon is not taken; character references are dropped from the name.
  EXPECT_EQ(info.artworkUrl100, "https://img.example.net/farm-icon=w240-h480");
  EXPECT_EQ(info.trackName, "Farm Story");
  // The account id keeps the path and the query of the developer link, not just the number. This
  // is the form that IsAndroidAccountId accepts.
  EXPECT_EQ(info.artistId, "store/apps/dev?id=5700313618786177705");
  EXPECT_EQ(info.imageURL(), "https://img.example.net/farm-shot1=w526");
  // 120 characters: the first 95 and "...".
  EXPECT_EQ(info.description,
            "Grow wheat, feed the cows and run the market stall of a small farm that becomes the "
            "biggest in ...");
  EXPECT_EQ(info.version, "2.4.1");
  EXPECT_EQ(info.bundleId, "com.quarn.farm");  // kept from the loader's record
}

TEST(StoreInfoPages, AndroidAppPageBoundsAndAddresses) {
  // A page is cut only when it is longer than 400000 bytes, and the icon decides whether it can be
  // read at all. The two blocks below test both sides of that limit.
  const std::string page = Fixture("android_app_page.html");
  const std::string icon = "<img src=\"https://img.example.net/real=w240\">";
  {
    // Over 400000 bytes: read from 350000 on, so an icon before that is not seen.
    const std::string big = "<img src=\"https://img.example.net/early=w240\">" +
                            StoreFiller(360000) + icon + StoreFiller(50000);
    ApplicationInfo info;
    ASSERT_TRUE(StorePages::ReadAndroidAppPage(big, info));
    EXPECT_EQ(info.artworkUrl100, "https://img.example.net/real=w240");
  }
  {
    // Exactly 400000 bytes is not long: read from the start.
    std::string edge = "<img src=\"https://img.example.net/early=w240\">";
    // The image counts towards the total, so the page is 400000 bytes to the byte. If this were
    // treated as long, reading would start at 350000, where there is only filler, and the call
    // would fail.
    edge += StoreFiller(400000 - edge.size());
    ApplicationInfo info;
    ASSERT_TRUE(StorePages::ReadAndroidAppPage(edge, info));
    EXPECT_EQ(info.artworkUrl100, "https://img.example.net/early=w240");
  }
  struct Case {
    const char* name;
    std::string page;
    bool read;
  };
  // The result depends on the icon alone: it is false without a complete "=w240" address and true
  // once there is one, even if the other fields are broken. The truncated fixture ends in "=w",
  // two characters into the marker. The rows that end right at a marker check that nothing is read
  // beyond the end of the page.
  const Case cases[] = {
      {"empty", "", false},
      {"no =w240 image", "<img src=\"https://a.example/x.png\"><img src=\"https://b/y\">", false},
      {"icon without its closing quote", "<img src=\"https://a.example/x=w240", false},
      {"truncated fixture", page.substr(0, page.find("=w240") + 2), false},
      {"markers at the very end", icon + "itemprop=\"name\">", true},
      {"name without '<'", icon + "itemprop=\"name\"><span>Farm", true},
      {"version without '.'", icon + ">Current Version<2", true},
      {"version marker at the end", icon + ">Current Version<", true},
      {"not UTF-8", icon + "itemprop=\"name\">\xFF<b>\xC3(</b>", true},
  };
  for (const Case& c : cases) {
    ApplicationInfo info;
    // A value set beforehand tells a field that was left alone from one that was overwritten with
    // an empty text. The row whose version is "2" without a dot must also leave "1.0" in place.
    info.version = "1.0";
    EXPECT_EQ(StorePages::ReadAndroidAppPage(c.page, info), c.read) << c.name;
    if (c.read) {
      EXPECT_EQ(info.version, "1.0") << c.name << ": a field without its value stays";
    }
  }
  // Addresses that are not absolute https are not kept.
  ApplicationInfo info;
  std::string plain = page;
  plain.replace(plain.find("https://img.example.net/farm-icon"), 8, "http://");
  plain.replace(plain.find("https://img.example.net/farm-shot1"), 8, "//");
  ASSERT_TRUE(StorePages::ReadAndroidAppPage(plain, info));
  EXPECT_EQ(info.artworkUrl100, "");
  EXPECT_EQ(info.imageURL(), "");
  EXPECT_EQ(info.trackName, "Farm Story");
}

TEST(StoreInfoPages, ShortDescriptionCountsCharacters) {
  // The limit is counted in characters, not bytes. One hundred of these letters take 200 bytes and
  // must still pass uncut, and 190 bytes make the 95 letters that remain of a longer text.
  const std::string ru = "\xD0\xB6";  // one two-byte character
  std::string ru100, ru120, ru95;
  for (int i = 0; i < 100; ++i) ru100 += ru;
  ru120 = ru100 + ru100.substr(0, 40);
  ru95 = ru100.substr(0, 190);
  struct Case {
    std::string text, expected;
  };
  // Up to 100 characters stay as they are; from 101 on the first 95 are kept and "..." is added.
  // The last row has 94 + 1 + 10 = 105 characters, and its four-byte character is the 95th, so a
  // cut by bytes would split it.
  const Case cases[] = {
      {std::string(100, 'a'), std::string(100, 'a')},
      {std::string(101, 'a'), std::string(95, 'a') + "..."},
      {std::string(120, 'a'), std::string(95, 'a') + "..."},
      {ru100, ru100},
      {ru120, ru95 + "..."},
      {std::string(94, 'a') + "\xF0\x9F\x90\xB1" + std::string(10, 'b'),
       std::string(94, 'a') + "\xF0\x9F\x90\xB1..."},
  };
  for (const Case& c : cases) EXPECT_EQ(StorePages::ShortDescription(c.text), c.expected);
}

TEST(StoreInfoPages, IdAndAddressChecks) {
  // A package name needs at least two parts joined by dots. A part starts with a letter and goes
  // on with letters, digits or underscores, so a hyphen, a leading underscore or an empty part is
  // refused.
  for (const char* ok : {"com.a", "com.quarn.farm", "a_b.c9.D_1"})
    EXPECT_TRUE(StorePages::IsAndroidPackage(ok)) << ok;
  for (const char* bad : {"", "com", "_a.b", "9a.b", "a..b", "a.b.", "a.b c", "a.b&c=d", "a-b.c"})
    EXPECT_FALSE(StorePages::IsAndroidPackage(bad)) << bad;
  for (const char* ok : {"1", "1500000002"}) EXPECT_TRUE(StorePages::IsiOSStoreId(ok)) << ok;
  // Digits alone are not enough: the last text has 21 of them and is refused for its length.
  for (const char* bad : {"", "12a", "-1", "1 2", "123456789012345678901"})
    EXPECT_FALSE(StorePages::IsiOSStoreId(bad)) << bad;
  // An account id is a store path with an optional query, where "+" and a complete percent escape
  // are allowed. "%2" lacks its second hex digit, and a quote, a space, "#" or further path parts
  // are refused.
  for (const char* ok : {"store/apps/dev?id=5700313618786177705",
                         "store/apps/developer?id=Quarn+Games", "store/apps/dev?id=A%20B"})
    EXPECT_TRUE(StorePages::IsAndroidAccountId(ok)) << ok;
  for (const char* bad :
       {"", "store/apps/de", "apps/dev?id=1", "store/apps/dev/../../x", "store/apps/dev?id=\"x",
        "store/apps/dev?id=%2", "store/apps/dev#x", "store/apps/dev?id=a b"})
    EXPECT_FALSE(StorePages::IsAndroidAccountId(bad)) << bad;
  for (const char* ok : {"https://a.example/x.png", "https://a"})
    EXPECT_TRUE(StorePages::IsHttpsAddress(ok)) << ok;
  for (const char* bad : {"", "https://", "http://a.example/x", "//a.example/x", "/x.png",
                          "javascript:x", "https:///x", "https://a/\"x", "https://a/x y"})
    EXPECT_FALSE(StorePages::IsHttpsAddress(bad)) << bad;
  // Letters, ".", "_", "-" and "~" pass unchanged. Other bytes are escaped one by one with capital
  // hex digits, so the two-byte character gives two escapes, and a space becomes %20 and not "+".
  EXPECT_EQ(StorePages::EncodeQueryValue("com.a_b-c~d"), "com.a_b-c~d");
  EXPECT_EQ(StorePages::EncodeQueryValue("a&b=c d/\xC3\xA9"), "a%26b%3Dc%20d%2F%C3%A9");
}

// ---- records ----------------------------------------------------------------------------------

TEST(StoreInfoRecord, JsonAcceptsNumbersForTexts) {
  std::string why;
  // The ids and the version arrive as JSON numbers but are kept as text, without an exponent or
  // added decimals. Unknown members are ignored.
  auto info = ApplicationInfo::FromJson(
      R"({"trackId": 1500000002, "artistId": 1000000001, "version": 2.5, "trackName": "Farm",
          "ipadScreenshotUrls": ["https://a/1", "https://a/2"], "unknown": {"x": 1}})",
      &why);
  ASSERT_TRUE(info) << why;
  EXPECT_EQ(info->trackId, "1500000002");
  EXPECT_EQ(info->artistId, "1000000001");
  EXPECT_EQ(info->version, "2.5");
  EXPECT_EQ(info->imageURL(), "https://a/1");
  EXPECT_EQ(info->bundleId, "");  // missing: the default
  // The round trip compares whole records, so a field that ToJson left out or wrote in another
  // form would show up here.
  EXPECT_EQ(ApplicationInfo::FromJson(info->ToJson(), &why), info);

  struct Case {
    const char* text;
    const char* error;
  };
  // A value of the wrong type fails the whole record, and the message names its field. 1e999 is
  // too large for a double, so it fails as invalid JSON before any field is looked at.
  const Case bad[] = {
      {"", "not valid JSON"},
      {"[1]", "not a JSON object"},
      {R"({"trackName": ["x"]})", "'trackName'"},
      {R"({"ipadScreenshotUrls": "x"})", "'ipadScreenshotUrls'"},
      {R"({"ipadScreenshotUrls": [1]})", "'ipadScreenshotUrls'"},
      {R"({"updateDisabled": "yes"})", "'updateDisabled'"},
      {R"({"trackId": 1e999})", "not valid JSON"},
  };
  for (const Case& c : bad) {
    // Without clearing, a message left by the row before could satisfy the search below.
    why.clear();
    EXPECT_FALSE(ApplicationInfo::FromJson(c.text, &why)) << c.text;
    EXPECT_NE(why.find(c.error), std::string::npos) << c.text << ": " << why;
  }
  auto lookup = AppiOSLookup::FromJson(Fixture("ios_lookup.json"), &why);
  ASSERT_TRUE(lookup) << why;
  ASSERT_EQ(lookup->results.size(), 1u);
  EXPECT_EQ(lookup->results[0].trackId, "1500000002");
  EXPECT_EQ(lookup->results[0].bundleId, "com.quarn.farm");
  // A missing list is an empty result and not an error. A bad entry, however, fails the whole
  // lookup, and the message gives its index.
  EXPECT_TRUE(AppiOSLookup::FromJson("{}", &why)->results.empty());
  EXPECT_FALSE(AppiOSLookup::FromJson(R"({"results": [{"trackId": {}}]})", &why));
  EXPECT_NE(why.find("results[0]"), std::string::npos) << why;
}

TEST(StoreInfoRecord, LanguageCodes) {
  using L = engine::DeviceLanguage;
  struct Case {
    L language;
    const char* android;
    const char* ios;
  };
  // The Android column holds language codes and the iOS column store country codes, which is why
  // Czech is "cs" in one and "cz" in the other. A language that has no entry of its own, such as
  // Ukrainian, gets "en" and "us".
  const Case cases[] = {
      {L::Arabic, "ar", "bh"},    {L::Chinese, "zh", "hk"},   {L::Czech, "cs", "cz"},
      {L::Danish, "da", "dk"},    {L::Dutch, "nl", "nl"},     {L::Finnish, "fi", "fi"},
      {L::French, "fr", "fr"},    {L::German, "de", "de"},    {L::Greek, "el", "gr"},
      {L::Italian, "it", "it"},   {L::Japanese, "ja", "jp"},  {L::Korean, "ko", "kr"},
      {L::Norwegian, "no", "no"}, {L::Polish, "pl", "pl"},    {L::Portuguese, "pt", "pt"},
      {L::Romanian, "ro", "ro"},  {L::Russian, "ru", "ru"},   {L::Spanish, "es", "es"},
      {L::Swedish, "sv", "se"},   {L::Thai, "th", "th"},      {L::Turkish, "tr", "tr"},
      {L::English, "en", "us"},   {L::Ukrainian, "en", "us"}, {L::Unknown, "en", "us"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(c.language, P::Android), c.android);
    EXPECT_EQ(ApplicationInfoLoader::GetLanguageISO2(c.language, P::IPhonePlayer), c.ios);
  }
}

// The tests on this fixture need frames, files or the loopback server, while the page and record
// tests above call plain functions and need no engine.
class StoreInfo : public StoreTest {};

TEST_F(StoreInfo, CurrentRecordPrecedence) {
  engine::LogCapture log;
  Resource("AndroidAppStoreInfo", R"({"bundleId": "com.petshop.game", "trackName": "Shipped"})");
  Resource("iOSAppStoreInfo", R"({"bundleId": "com.petshop.game", "trackId": 42})");

  // Both resources exist by now, so the empty answer comes from the platform and not from a
  // missing file. The iOS record is read right after it without a Reset.
  engine::Application::setPlatform(P::DesktopPlayer);
  EXPECT_EQ(ApplicationInfo::GetCurrent(), std::nullopt) << "a desktop ships no record";

  engine::Application::setPlatform(P::IPhonePlayer);
  ApplicationInfo::InstallStoreInfoSource();
  EXPECT_EQ(ConstSettings::GetApplicationAlias(), "42") << "the iOS alias reads the record";
  // The record that was found is held in a static. Without this Reset the Android check would get
  // the iOS record again.
  ApplicationInfo::Reset();

  engine::Application::setPlatform(P::Android);
  EXPECT_EQ(ApplicationInfo::GetCurrent()->trackName, "Shipped");
  // The cache file wins over the resource; the known record over both.
  ApplicationInfo::Reset();
  std::filesystem::create_directories(engine::Folders::temporaryCache());
  std::ofstream(ApplicationInfo::CachePath()) << R"({"trackName": "Cached"})";
  EXPECT_EQ(ApplicationInfo::GetCurrent()->trackName, "Cached");
  // The file changes but the answer does not, because the cache is read once and the record is
  // then kept until Reset.
  std::ofstream(ApplicationInfo::CachePath()) << R"({"trackName": "Changed"})";
  EXPECT_EQ(ApplicationInfo::GetCurrent()->trackName, "Cached");

  // A corrupt cache is reported and the resource is used; a corrupt resource gives nothing.
  ApplicationInfo::Reset();
  std::ofstream(ApplicationInfo::CachePath()) << "{\"trackName\": ";
  EXPECT_EQ(ApplicationInfo::GetCurrent()->trackName, "Shipped");
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Read AppStore Info from Cache"));
  ApplicationInfo::Reset();
  // The cache file has to go first, since a readable or broken one would be tried before the
  // resource that this step is about.
  std::filesystem::remove(ApplicationInfo::CachePath());
  Resource("AndroidAppStoreInfo", R"({"trackName": 7.5e})");
  EXPECT_EQ(ApplicationInfo::GetCurrent(), std::nullopt);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "Read AppStore Info from Resources"));
  Resource("AndroidAppStoreInfo", "");
  EXPECT_EQ(ApplicationInfo::GetCurrent(), std::nullopt);
}

TEST_F(StoreInfo, LoaderAnswersOnceWithTheUserAgent) {
  engine::LogCapture log;
  engine::Application::setPlatform(P::IPhonePlayer);
  struct Case {
    const char* name;
    TlsServer::Answer answer;
    bool record;
    const char* line;
  };
  // A failure also calls the listener, with no record, so that a caller waiting for an answer is
  // released. `line` is the text expected in the log; the successful row has none.
  const Case cases[] = {
      {"the lookup", {200, Fixture("ios_lookup.json")}, true, nullptr},
      {"empty data", {200, ""}, false, "Application info loaded empty data"},
      {"not found", {404, "none"}, false, "Load Application Page error:"},
      {"no results", {200, "{\"resultCount\": 0}"}, false, "AppiOSLookup is empty"},
      {"a result of the wrong shape", {200, "{\"results\": [[]]}"}, false, "AppiOSLookup"},
  };
  for (const Case& c : cases) {
    // English maps to "us" on iOS, which is where the first part of this path comes from.
    server->Set("/us/lookup", c.answer);
    log.clear();
    auto loader = std::make_shared<ApplicationInfoLoader>(P::IPhonePlayer);
    int calls = 0;
    std::optional<ApplicationInfo> got;
    loader->onLoaded.push_back([&](std::optional<ApplicationInfo> info) {
      ++calls;
      got = std::move(info);
    });
    ASSERT_TRUE(loader->LoadAppInfo(ApplicationInfoLoader::GetiOSAppInfoURLByiTunesId(
        "1500000002", engine::DeviceLanguage::English)));
    ASSERT_TRUE(StepUntilIdle()) << c.name;
    // The extra frames leave time for a second call of the listener, which the count below would
    // reveal. After the answer the loader must have dropped its operation and its listeners.
    step(2);
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(got.has_value(), c.record) << c.name;
    if (c.line) {
      EXPECT_TRUE(log.contains(LogLevel::Warning, c.line) || log.contains(LogLevel::Error, c.line))
          << c.name;
    }
    EXPECT_EQ(loader->operation, nullptr) << c.name;
    EXPECT_TRUE(loader->onLoaded.empty()) << c.name;
  }
  EXPECT_EQ(server->UserAgent("/us/lookup"), kStoreUserAgent);
}

TEST_F(StoreInfo, UpdateCurrentRefreshesAtMostEveryTwoDays) {
  engine::Application::setPlatform(P::IPhonePlayer);
  Resource("iOSAppStoreInfo", R"({"bundleId": "com.petshop.game", "trackId": "1"})");
  // The shipped record has the id "1" and the server answers with another one, so the checks can
  // tell which of the two was returned.
  server->Set("/us/lookup",
              {200, R"({"results": [{"bundleId": "com.petshop.game", "trackId": 1500000001}]})"});
  std::optional<ApplicationInfo> got;
  auto request = ApplicationInfo::UpdateCurrent([&](auto info) { got = info; });
  ASSERT_TRUE(request);
  // A second caller joins the refresh under way.
  std::optional<ApplicationInfo> second;
  // The same pointer comes back, so there is one request for both callers: both get the same
  // record and the server counts one hit.
  EXPECT_EQ(ApplicationInfo::UpdateCurrent([&](auto info) { second = info; }), request);
  ASSERT_TRUE(StepUntil([&] { return got.has_value(); }));
  EXPECT_EQ(got->trackId, "1500000001");
  EXPECT_EQ(second, got);
  EXPECT_EQ(ApplicationInfo::loader, nullptr);
  EXPECT_EQ(ApplicationInfo::GetCurrent()->trackId, "1500000001");
  EXPECT_TRUE(std::filesystem::exists(ApplicationInfo::CachePath()));
  EXPECT_EQ(server->Hits("/us/lookup"), 1);

  // Within two days: answered at once from the record, no request.
  got.reset();
  // A null result means that no request was started. The callback has run before UpdateCurrent
  // returns, so `got` can be read on the next line without stepping a frame.
  EXPECT_EQ(ApplicationInfo::UpdateCurrent([&](auto info) { got = info; }), nullptr);
  EXPECT_EQ(got->trackId, "1500000001");
  EXPECT_EQ(server->Hits("/us/lookup"), 1);

  // Forced, and answered with empty data: the listeners hear nothing, the refresh ends.
  server->Set("/us/lookup", {200, ""});
  // The callback still runs, but with no record. The failed refresh leaves the earlier record in
  // place, so the id is still 1500000001 at the end.
  bool answered = false;
  ASSERT_TRUE(ApplicationInfo::UpdateCurrent(
      [&](auto info) {
        answered = true;
        EXPECT_FALSE(info);
      },
      true));
  ASSERT_TRUE(StepUntil([&] { return answered; }));
  EXPECT_EQ(ApplicationInfo::loader, nullptr);
  EXPECT_EQ(ApplicationInfo::GetCurrent()->trackId, "1500000001");
}

}  // namespace
}  // namespace Quarn::testing

namespace Quarn::testing {
namespace {

TEST(StoreInfoSettings, AddressesMustBeWebAddresses) {
  engine::LogCapture log;
  std::vector<std::string> problems;
  // Fields are judged one at a time: a refused one falls back to its built-in value and adds one
  // problem, while the others are still taken. Plain http is accepted here, unlike in
  // IsHttpsAddress, and a number is not turned into text as it is in ApplicationInfo::FromJson.
  const StoreSettings s = StoreSettings::FromJson(
      R"json({"android_store_url": "http://127.0.0.1:8080/", "ios_store_url": "file:///etc",
          "maker_site_url": "javascript:alert(1)", "default_headline": 7,
          "default_ad_text": "Play!", "dynamic_link_suffix": ".links.example"})json",
      "Resources/StoreSettings.json", &problems);
  EXPECT_EQ(s.android_store_url, "http://127.0.0.1:8080/");
  EXPECT_EQ(s.ios_store_url, StoreSettings{}.ios_store_url) << "refused: the built-in value";
  EXPECT_EQ(s.maker_site_url, StoreSettings{}.maker_site_url);
  EXPECT_EQ(s.default_headline, StoreSettings{}.default_headline);
  EXPECT_EQ(s.default_ad_text, "Play!");
  EXPECT_EQ(s.dynamic_link_suffix, ".links.example");
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_NE(problems[0].find("Resources/StoreSettings.json: field 'ios_store_url'"),
            std::string::npos);
  EXPECT_NE(problems[1].find("'maker_site_url'"), std::string::npos);
  EXPECT_NE(problems[2].find("'default_headline'"), std::string::npos);
  EXPECT_EQ(StoreSettings::FromJson("[]", "x", &problems).android_store_url,
            StoreSettings{}.android_store_url);

  // The shipped resource holds the built-in values.
  problems.clear();
  const StoreSettings shipped = StoreSettings::FromJson(
      StoreFixture(PETSHOP_SOURCE_DIR "/assets/Resources", "StoreSettings.json"), "shipped",
      &problems);
  EXPECT_TRUE(problems.empty());
  // A default-constructed object holds the built-in values. Changing one of the values compared
  // below means changing the resource file as well, or this test fails.
  const StoreSettings built;
  EXPECT_EQ(shipped.android_store_url, built.android_store_url);
  EXPECT_EQ(shipped.ios_store_url, built.ios_store_url);
  EXPECT_EQ(shipped.dynamic_link_prefix, built.dynamic_link_prefix);
  EXPECT_EQ(shipped.dynamic_link_suffix, built.dynamic_link_suffix);
  EXPECT_EQ(shipped.quarn_data_url, built.quarn_data_url);
  EXPECT_EQ(shipped.maker_android_developer_page, built.maker_android_developer_page);
  EXPECT_EQ(shipped.default_image_url, built.default_image_url);
}

}  // namespace
}  // namespace Quarn::testing
