/*
 * Checks settings read from JSON, version numbers and store links, the icon cache, start-up
 * routines and the service container, each against exact expected values. Parsing tests hand text
 * straight to FromJson, collect its complaints in a list and compare whole settings through
 * ToJson. Other tests write a ProjectSettings resource with UseSettings, which must happen before
 * the first access, because the settings load once and stay until Reset. The start-up switch and
 * the splash path are read from those loaded settings. Platform, version and bundle identifier are
 * process-wide; tests set them freely because the fixture resets them around each test.
 */
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ui/canvas.h"
#include "engine/ui/events.h"

#include "quarn_fixture.h"

namespace Quarn {
namespace {

using testing::QuarnTest;

// ---- settings data ------------------------------------------------------------------------

TEST_F(QuarnTest, FreshSettingsHoldEveryDefault) {
  const QuarnSettingsData d;
  EXPECT_EQ(d.click_btn_sound, "Button - Click");
  EXPECT_FALSE(d.audio_controller_debug);
  EXPECT_EQ(d.audio_standard_lang, Language::Russian);
  ASSERT_EQ(d.audio_groups.size(), 3u);
  EXPECT_EQ(d.audio_groups[0], (AudioGroupSettings{false, false, 0.8f}));
  EXPECT_EQ(d.audio_groups[1], (AudioGroupSettings{false, false, 1.0f}));
  EXPECT_EQ(d.audio_groups[2], (AudioGroupSettings{true, true, 0.3f}));
  EXPECT_FALSE(d.scene_loader_debug);
  EXPECT_FLOAT_EQ(d.transition_duration, 0.5f);
  EXPECT_EQ(d.first_scene_name, "MainMenu");
  EXPECT_EQ(d.video_player_scene_name, "VideoPlayer");
  EXPECT_TRUE(d.splash_video_path.empty());
  EXPECT_EQ(d.transition_method, TransitionMethod::Tween);
  EXPECT_EQ(d.available_languages, (std::vector{Language::English, Language::Russian}));
  EXPECT_TRUE(d.localized_local_storage.empty());
  EXPECT_EQ(d.locale_text_format, TextFormat::none);
  EXPECT_EQ(d.localized_text_path, (PathInfo{"LanguageText/Text", ""}));
  EXPECT_FALSE(d.asset_bundle_storage_enabled);
  EXPECT_TRUE(d.global_bundle_storage_path.empty());
  // The largest 32-bit value stands for "no custom version": GlobalAssetsVersionTable shows it
  // giving version 1 and an empty folder name.
  EXPECT_EQ(d.custom_global_assets_version, 4294967295u);
  EXPECT_EQ(d.asset_bundle_request_timeout, 30);
  EXPECT_TRUE(d.asssetbundle_pathes.empty());
  EXPECT_FALSE(d.experimental_logic);
  EXPECT_FALSE(d.portrait_orientation_only);
  EXPECT_TRUE(d.static_awake_initialization);
  EXPECT_EQ(d.resized_capture_hotkey, engine::Key::F12);
  EXPECT_FALSE(d.locking_capture_aspects);
  EXPECT_EQ(AudioGroupSettings::GetDefaultNameGroup(2), "MUSIC");
  // An index beyond the three default groups still gets a usable name, built from the number.
  EXPECT_EQ(AudioGroupSettings::GetDefaultNameGroup(7), "Id 7");
}

// The shipped asset is the defaults, except that the game opens its level after InitScene,
// ships its texts in three languages and has a hidden-menu code (no code keeps the menu shut).
TEST_F(QuarnTest, ShippedSettingsAssetEqualsTheDefaultsButTheFirstSceneLanguagesAndMenuCode) {
  // Read from the source tree, because the fixture points the resource folder at an empty
  // temporary one.
  std::ifstream in(std::string(PETSHOP_SOURCE_DIR) + "/assets/Resources/ProjectSettings.json");
  ASSERT_TRUE(in);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> problems;
  const auto loaded = QuarnSettingsData::FromJson(text.str(), "ProjectSettings.json", &problems);
  EXPECT_TRUE(problems.empty());
  EXPECT_EQ(loaded.first_scene_name, "Shop");
  QuarnSettingsData expected;
  expected.first_scene_name = "Shop";
  expected.available_languages = {Language::English, Language::Russian, Language::German};
  expected.locale_text_format = TextFormat::JsonSingleRoot;
  // Only the length of the code is checked; the value is then copied into the expectation, so the
  // comparison below does not depend on it and the code can change without touching this test.
  EXPECT_EQ(loaded.hidden_menu_access_code.size(), 4u);
  expected.hidden_menu_access_code = loaded.hidden_menu_access_code;
  // Comparing the JSON covers every field that ToJson writes, so a change to the asset that is not
  // listed above fails here.
  EXPECT_EQ(loaded.ToJson(), expected.ToJson());
}

// One bad field costs only that field: it falls back to its default and adds one problem, while
// the good fields around it are still taken.
TEST_F(QuarnTest, SettingsJsonKeepsDefaultsForMissingAndBrokenFields) {
  std::vector<std::string> problems;
  // The language list mixes both accepted spellings, a member's name and its number; 30 is read as
  // Russian.
  const auto d = QuarnSettingsData::FromJson(
      R"({"first_scene_name": "Shop", "available_languages": ["German", 30],
          "transition_duration": "slow", "custom_global_assets_version": -4,
          "resized_capture_hotkey": "F3", "locale_text_format": "JsonSingleRoot",
          "transition_method": 300000000000, "audio_groups": [{"volume_multiplier": "loud"}],
          "localized_text_timeout": 0})",
      "Resources/ProjectSettings.json", &problems);
  EXPECT_EQ(d.first_scene_name, "Shop");
  EXPECT_EQ(d.available_languages, (std::vector{Language::German, Language::Russian}));
  EXPECT_EQ(d.resized_capture_hotkey, engine::Key::F3);
  EXPECT_EQ(d.locale_text_format, TextFormat::JsonSingleRoot);
  EXPECT_FLOAT_EQ(d.transition_duration, 0.5f);
  // The negative number is refused, not wrapped: converting -4 to 32 bits without a check would
  // give version 4294967292.
  EXPECT_EQ(d.custom_global_assets_version, 4294967295u);
  EXPECT_EQ(d.click_btn_sound, "Button - Click");
  EXPECT_EQ(d.transition_method, TransitionMethod::Tween);
  // One broken entry drops the whole list, so all three default groups come back and not a list
  // with a single half-read group.
  EXPECT_EQ(d.audio_groups, QuarnSettingsData().audio_groups);
  // Zero is a valid number but not a valid timeout, so it is reported like a value of the wrong
  // type.
  EXPECT_EQ(d.localized_text_timeout, 5.0f);
  // Stops the test here if the count is wrong, since the lines below index into the list. The
  // problems come in the order in which the fields are read, not in the order of the text:
  // audio_groups is written after transition_duration but reported first.
  ASSERT_EQ(problems.size(), 5u);
  EXPECT_NE(problems[0].find("Resources/ProjectSettings.json"), std::string::npos);
  EXPECT_NE(problems[0].find("'audio_groups'"), std::string::npos);
  EXPECT_NE(problems[1].find("'transition_duration'"), std::string::npos);
  EXPECT_NE(problems[2].find("'transition_method'"), std::string::npos);
  EXPECT_NE(problems[3].find("'localized_text_timeout'"), std::string::npos);
  EXPECT_NE(problems[4].find("'custom_global_assets_version'"), std::string::npos);

  problems.clear();
  const auto broken = QuarnSettingsData::FromJson("{ not json", "x.json", &problems);
  // Text that is no JSON at all gives one problem for the whole text and every default, with no
  // attempt to save single fields.
  EXPECT_EQ(broken.ToJson(), QuarnSettingsData().ToJson());
  EXPECT_EQ(problems.size(), 1u);
}

// An enumeration's number must name a member: any other is written back as a bare number that
// no later read takes. Numbers and texts that are no number a float holds fail the same way.
TEST_F(QuarnTest, SettingsRefuseValuesThatDoNotReadBackTheSame) {
  // Each row has a value of the right JSON type that cannot be kept: numbers that name no member,
  // and 1e300 or -1e39, which lie beyond a float's limit of about 3.4e38. In the language list the
  // valid 0 does not save the list from its bad neighbour.
  const std::pair<const char*, const char*> cases[] = {
      {"transition_method", "2147483647"},
      {"transition_method", "-1"},
      {"audio_standard_lang", "2147483647"},
      {"locale_text_format", "99"},
      {"available_languages", "[0, 2147483647]"},
      {"transition_duration", "1e300"},
      {"audio_groups", R"([{"volume_multiplier": -1e39}])"},
  };
  for (const auto& [field, value] : cases) {
    SCOPED_TRACE(field + std::string(" ") + value);
    std::vector<std::string> problems;
    const auto d = QuarnSettingsData::FromJson("{\"" + std::string(field) + "\": " + value + "}",
                                               "ProjectSettings.json", &problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(std::string("field '") + field + "'"), std::string::npos)
        << problems[0];
    EXPECT_EQ(d.ToJson(), QuarnSettingsData().ToJson()) << "the default is kept";
  }
  std::vector<std::string> problems;
  // The accepted side of the same limits: 3e38 still fits a float, and names and numbers may be
  // mixed in one list.
  const auto d = QuarnSettingsData::FromJson(
      R"({"transition_method": 2, "available_languages": [10, "German"], "transition_duration": 3e38})",
      "ProjectSettings.json", &problems);
  // problems[0] is evaluated only when the check fails, and then the list has at least one entry.
  EXPECT_TRUE(problems.empty()) << problems[0];
  EXPECT_EQ(d.transition_method, TransitionMethod::None);
  // Writing and reading again must change nothing and raise no problem; this is the round trip
  // that the refusals above protect.
  const auto again = QuarnSettingsData::FromJson(d.ToJson(), "again", &problems);
  EXPECT_TRUE(problems.empty()) << problems[0];
  EXPECT_EQ(again.ToJson(), d.ToJson());
}

// The depth limit stops the parser long before 100000 levels could use up the stack. The object is
// level 1 and its key takes 17 columns, so the first bracket is level 2 at column 18 and level
// 257, the first one too deep, is at column 273.
TEST_F(QuarnTest, SettingsTextNestedTooDeepGivesTheDefaultsWithThePosition) {
  std::vector<std::string> problems;
  const auto d = QuarnSettingsData::FromJson(
      R"({"audio_groups": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
      "Resources/ProjectSettings.json", &problems);
  EXPECT_EQ(d.ToJson(), QuarnSettingsData().ToJson());
  EXPECT_EQ(problems, (std::vector<std::string>{
                          "Resources/ProjectSettings.json: not valid JSON (line 1, column 273: "
                          "nested deeper than 256 levels); the default settings are used"}));
}

// The first access fixes the settings for the whole process, even when no resource was found and
// they are plain defaults.
TEST_F(QuarnTest, SettingsLoadOnceAndMissingResourceGivesDefaults) {
  EXPECT_EQ(QuarnSettings::settings().first_scene_name, "MainMenu");
  EXPECT_FALSE(QuarnSettings::AllowedAssetBundles());
  // Loaded once: a resource that appears later changes nothing.
  UseSettings(R"({"first_scene_name": "Shop", "asset_bundle_storage_enabled": true})");
  // Init does not read the resource again once settings are loaded; only Reset makes the next
  // access load it.
  QuarnSettings::Init();
  EXPECT_EQ(QuarnSettings::settings().first_scene_name, "MainMenu");

  QuarnSettings::Reset();
  EXPECT_EQ(QuarnSettings::settings().first_scene_name, "Shop");
  EXPECT_TRUE(QuarnSettings::AllowedAssetBundles());
}

// The custom number chooses between three cases: the largest value gives version 1 without a
// folder, 0 takes the application's version with its dots dropped (2.10.4 becomes 2104), and any
// other number such as 5 is used as it is.
TEST_F(QuarnTest, GlobalAssetsVersionTable) {
  engine::Application::setVersion("2.10.4");
  struct Case {
    uint32_t custom;
    uint32_t version;
    const char* folder;
  };
  for (const Case& c : {Case{4294967295u, 1, ""}, Case{0, 2104, "2104"}, Case{5, 5, "5"}}) {
    QuarnSettingsData d;
    d.custom_global_assets_version = c.custom;
    EXPECT_EQ(d.global_assets_version(), c.version) << c.custom;
    EXPECT_EQ(d.global_assets_version_folder(), c.folder) << c.custom;
  }
}

// ---- constants and store links --------------------------------------------------------------

TEST_F(QuarnTest, VersionNumbers) {
  // The digits are joined and everything else is skipped, so "v1.0" gives 10. Text without digits,
  // or a number above 4294967295, gives 1 instead of zero or a wrapped value.
  struct Case {
    const char* text;
    uint32_t number;
  };
  for (const Case& c :
       {Case{"", 1}, Case{"beta", 1}, Case{"v1.0", 10}, Case{"1.2.3", 123}, Case{"7.9.9", 799},
        Case{"4294967295", 4294967295u}, Case{"4294967296", 1}, Case{"99999999999999999999", 1}})
    EXPECT_EQ(ConstSettings::GetVersionNumber(c.text), c.number) << c.text;
  EXPECT_EQ(ConstSettings::GetVersionNumber(ConstSettings::version), 799u);
}

// The platform decides both the kind of link and what the alias means: a package name on Android,
// a numeric store id on iOS. The desktop player has no store, so both links are empty.
TEST_F(QuarnTest, MarketAndTrackingLinksPerPlatform) {
  using P = RuntimePlatform;
  struct Case {
    P platform;
    const char* alias;
    const char* medium;
    const char* campaign;
    const char* bundle;
    const char* market;
    const char* link;
  };
  // On Android the campaign data is the value of the single referrer parameter, so its own = and &
  // are escaped as %3D and %26; unescaped, they would split it into separate parameters. On iOS
  // they are ordinary parameters. An empty medium or campaign is left out, and without a bundle
  // both ibi and isi are missing.
  const Case cases[] = {
      {P::Android, "com.a.b", "", "c", "", "market://details?id=com.a.b",
       "market://details?id=com.a.b&referrer=utm_source%3Ds%26utm_campaign%3Dc"},
      {P::Android, "com.a.b", "m", "c", "", "market://details?id=com.a.b",
       "market://details?id=com.a.b&referrer=utm_source%3Ds%26utm_medium%3Dm%26utm_campaign%3Dc"},
      {P::IPhonePlayer, "123", "m", "", "com.a.b", "https://apps.apple.com/us/app/id123",
       "https://quarn123.links.quarn.example.com/?link=https://apps.apple.com/app/apple-store/"
       "id123&ibi=com.a.b&isi=123&utm_source=s&utm_medium=m&efr=1"},
      {P::IPhonePlayer, "123", "", "", "", "https://apps.apple.com/us/app/id123",
       "https://quarn123.links.quarn.example.com/?link=https://apps.apple.com/app/apple-store/"
       "id123&utm_source=s&efr=1"},
      {P::DesktopPlayer, "com.a.b", "m", "c", "", "", ""},
  };
  for (const Case& c : cases) {
    engine::Application::setPlatform(c.platform);
    EXPECT_EQ(ConstSettings::GetMarketURL(c.alias), c.market) << c.alias;
    EXPECT_EQ(ConstSettings::GetUTMLink(c.alias, "s", c.medium, c.campaign, c.bundle), c.link)
        << ToString(c.platform) << " " << c.medium << c.campaign;
    // No source: the plain store page.
    EXPECT_EQ(ConstSettings::GetUTMLink(c.alias, "", c.medium, c.campaign, c.bundle), c.market);
  }

  engine::LogCapture log;
  engine::Application::setPlatform(P::Android);
  // The one-letter alias is turned down as if it were empty, so no link is built and the error is
  // logged.
  EXPECT_EQ(ConstSettings::GetUTMLink("x", "s", "", "", ""), "");
  EXPECT_TRUE(
      log.contains(engine::LogLevel::Error, "ConstSettings: GetMarketURL( app_alias ) is empty"));
}

// On Android the alias is the bundle identifier itself. On iOS it is the store id, which has to
// come from the store info source, so it stays empty until a source returns an entry for this very
// bundle.
TEST_F(QuarnTest, ApplicationAliasAndSelfReferral) {
  engine::Application::setBundleIdentifier("com.quarn.shop");
  engine::Application::setPlatform(RuntimePlatform::Android);
  EXPECT_EQ(
      ConstSettings::GetApplicationMarketURL(),
      "market://"
      "details?id=com.quarn.shop&referrer=utm_source%3DOpenSelf%26utm_medium%3Dquarn_referral");

  engine::Application::setPlatform(RuntimePlatform::IPhonePlayer);
  EXPECT_EQ(ConstSettings::GetApplicationAlias(), "");
  ConstSettings::SetStoreInfoSource([] {
    return std::optional<ConstSettings::StoreAppInfo>({"com.other", "42"});
  });
  EXPECT_EQ(ConstSettings::GetApplicationAlias(), "");  // someone else's store entry
  ConstSettings::SetStoreInfoSource([] {
    return std::optional<ConstSettings::StoreAppInfo>({"com.quarn.shop", "42"});
  });
  EXPECT_EQ(ConstSettings::GetApplicationAlias(), "42");
}

// The name is cut at its first slash and what is left must be a plain file name. "abc/def" becomes
// abc.png, while "../x" leaves ".." and "/etc/passwd" leaves nothing, so both are refused.
TEST_F(QuarnTest, StorageIconPathStaysInsideTheCacheFolder) {
  const std::string data = Host::persistentDataPath();
  const std::string folder = data + "/QuarnPromo/";

  EXPECT_EQ(ConstSettings::GetStorageIconPath("abc/def"), folder + "abc.png");
  EXPECT_EQ(ConstSettings::GetStorageIconPath("com.quarn.shop"), folder + "com.quarn.shop.png");
  // Asking for a path also creates the folder, so callers can write to the result straight away.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  engine::LogCapture log;
  for (const char* bad : {"", "/etc/passwd", "../x", "..", "a\\b", "a b", "x:y", "\xC3\xA9"})
    EXPECT_EQ(ConstSettings::GetStorageIconPath(bad), std::nullopt) << bad;
  // A lower bound: eight names are refused, but the test does not insist on a log entry for each
  // of them.
  EXPECT_GE(log.count(engine::LogLevel::Error), 6u);

  // A folder that cannot be made: a file sits where it should go.
  std::filesystem::remove_all(folder);
  std::ofstream(data + "/QuarnPromo") << "x";
  // A file system failure reaches the caller as an empty result and the log as an exception entry;
  // nothing is thrown.
  EXPECT_EQ(ConstSettings::GetStorageIconPath("abc"), std::nullopt);
  EXPECT_TRUE(log.contains(engine::LogLevel::Exception, "Create storage icon"));
}

TEST_F(QuarnTest, IconCacheRoundTripAndBrokenEntryIsDeleted) {
  // Width and height differ, so an icon read back with its sides swapped would fail the size
  // check.
  engine::Image icon(3, 2, engine::Color(1, 0, 0, 1));
  Texture2DUtils::CacheLikeIconFor("com.a.b", icon);
  Sprite sprite;
  ASSERT_TRUE(Texture2DUtils::TryLoadIconFor("com.a.b", sprite));
  EXPECT_EQ(sprite.rectSize, engine::Vec2(3, 2));
  EXPECT_EQ(sprite.pivot, engine::Vec2(0.5f, 0.5f));
  EXPECT_EQ(sprite.texture->rgba, icon.rgba);

  const std::string path = *ConstSettings::GetStorageIconPath("com.a.b");
  std::ofstream(path, std::ios::trunc) << "not an image";
  engine::LogCapture log;
  // An unreadable entry is deleted as well as reported. Left in place, it would fail again on each
  // later load; once gone, it is an ordinary miss like com.missing below.
  EXPECT_FALSE(Texture2DUtils::TryLoadIconFor("com.a.b", sprite));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Can't read content at " + path));
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(Texture2DUtils::TryLoadIconFor("com.missing", sprite));
}

// ---- start-up -----------------------------------------------------------------------------

TEST_F(QuarnTest, StartupSwitchTakesEffectWithoutEarlierSettingsAccess) {
  UseSettings(R"({"static_awake_initialization": false})");
  // Makes sure that nothing has loaded the settings yet, so the call to Done has to load them
  // itself to find the switch off.
  ASSERT_FALSE(QuarnSettings::loaded());
  EXPECT_THROW(AwakeStatic::Done("AnyRoutine"), SkipAwakeStatic);
  EXPECT_FALSE(AwakeStatic::enabled());
}

TEST_F(QuarnTest, StartupSwitchReadsTrueBeforeTheSettingsLoad) {
  UseSettings(R"({"static_awake_initialization": true})");
  EXPECT_TRUE(AwakeStatic::enabled());
  EXPECT_NO_THROW(AwakeStatic::Done());
}

// A routine that throws is logged and the next one still runs. The switch works the same way: Done
// throws inside the routine that calls it, so "save load" and "analytics", which never call it,
// run even with the switch off.
TEST_F(QuarnTest, StartupTableIsolatesRoutinesAndHonoursTheSwitch) {
  UseSettings(R"({"static_awake_initialization": false})");
  std::vector<std::string> ran;
  StartupRoutines::Register("save load", StartupPhase::BeforeFirstScene,
                            [&] { ran.push_back("save"); });
  StartupRoutines::Register("loader", StartupPhase::AfterFirstScene, [&] {
    // Has to come before the routine's work: the exception leaves the routine here, so "loader" is
    // never added to the list.
    AwakeStatic::Done("loader");
    ran.push_back("loader");
  });
  StartupRoutines::Register("broken", StartupPhase::AfterFirstScene,
                            [] { throw std::runtime_error("boom"); });
  StartupRoutines::Register("analytics", StartupPhase::AfterFirstScene,
                            [&] { ran.push_back("analytics"); });
  // A second routine with the same name is refused and the first one stays, as "analytics" in the
  // list below shows.
  EXPECT_FALSE(StartupRoutines::Register("analytics", StartupPhase::AfterFirstScene, [] {}));

  engine::LogCapture log;
  StartupRoutines::Run(StartupPhase::BeforeFirstScene);
  EXPECT_EQ(ran, (std::vector<std::string>{"save"}));
  StartupRoutines::Run(StartupPhase::AfterFirstScene);
  StartupRoutines::Run(StartupPhase::AfterFirstScene);  // once per process
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "analytics"}));
  const auto exceptions = log.messages(engine::LogLevel::Exception);
  ASSERT_EQ(exceptions.size(), 2u);
  // The entry is made of the routine's name, the exception's type and its text, so a skipped
  // routine can be told from a broken one.
  EXPECT_EQ(exceptions[0], "loader SkipAwakeStatic - by Quarn Settings.");
  EXPECT_EQ(exceptions[1], "broken runtime_error - boom");
  EXPECT_TRUE(StartupRoutines::HasRun(StartupPhase::AfterFirstScene));
}

// The setters are accepted but change nothing, so the exception reads the same wherever it is
// caught.
TEST_F(QuarnTest, SkipAwakeStaticTexts) {
  SkipAwakeStatic skip;
  EXPECT_STREQ(skip.what(), "by Quarn Settings.");
  EXPECT_EQ(skip.StackTrace(), "");
  skip.HelpLink("ignored");
  skip.Source("ignored");
  EXPECT_EQ(skip.HelpLink(), "");
  EXPECT_EQ(skip.Source(), "");
}

TEST_F(QuarnTest, SplashRoutinePlaysOnlyANamedVideo) {
  RegisterCoreStartupRoutines();
  EXPECT_EQ(StartupRoutines::Names(StartupPhase::BeforeFirstScene),
            (std::vector<std::string>{SplashMovie::kRoutineName}));
  std::vector<std::string> played;
  SplashMovie::SetPlayer([&](const std::string& p) { played.push_back(p); });
  // Written after the routine is registered: the video path has to be read when the phase runs,
  // not at registration.
  UseSettings(R"({"splash_video_path": "Video/intro.webm"})");
  StartupRoutines::Run(StartupPhase::BeforeFirstScene);
  EXPECT_EQ(played, (std::vector<std::string>{"Video/intro.webm"}));
}

// ---- service container ------------------------------------------------------------------

TEST_F(QuarnTest, ContainerAndCanvasAreMadeOnceAndRemadeAfterDestruction) {
  engine::SceneObject* container = ServiceContainer::containerObject();
  EXPECT_EQ(container->name(), "ServiceContainer");
  EXPECT_TRUE(container->scene()->persistent());
  engine::SceneObject* canvas = ServiceContainer::canvas();
  EXPECT_EQ(canvas->name(), "ServiceCanvas");
  EXPECT_EQ(canvas->parent(), container);
  EXPECT_EQ(ServiceContainer::canvas(), canvas);

  // Survives a scene change.
  engine::Scene& old = engine().activeScene();
  // The new scene becomes active before the old one is unloaded, so the engine always has an
  // active scene.
  engine().setActiveScene(engine().createScene("Next"));
  engine().unloadScene(old);
  step();
  EXPECT_EQ(ServiceContainer::containerObject(), container);

  engine().destroyImmediate(container);
  // The accessor must notice that its earlier object was destroyed; handing out the old pointer
  // would let callers use a dead object.
  engine::SceneObject* again = ServiceContainer::containerObject();
  // Not compared with the old pointer, because a new object may be given the same address.
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(again->name(), "ServiceContainer");
  EXPECT_EQ(ServiceContainer::canvas()->parent(), again);
}

TEST_F(QuarnTest, ServiceCanvasIsAnOverlayJustBelowTheTop) {
  engine::SceneObject* canvas = ServiceContainer::canvas();
  auto* part = canvas->getComponent<engine::ui::Canvas>();
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(part->renderMode, engine::ui::RenderMode::ScreenSpaceOverlay);
  // One below 32767, the largest signed 16-bit number, which leaves a single sorting order free
  // above the service canvas.
  EXPECT_EQ(part->sortingOrder, 32766);
  EXPECT_NE(canvas->getComponent<engine::ui::GraphicRaycaster>(), nullptr);
  auto* scaler = canvas->getComponent<engine::ui::CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->uiScaleMode, engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->screenMatchMode, engine::ui::CanvasScaler::MatchMode::Expand);
  EXPECT_EQ(ServiceContainer::canvasRect(), canvas->getComponent<engine::ui::RectTransform>());
  // The test creates no event system itself; one must be there along with the canvas, or its
  // raycaster would have nothing to send input through.
  ASSERT_NE(engine::ui::EventSystem::current(), nullptr);
  EXPECT_EQ(engine::ui::EventSystem::current()->object().name(), "EventSystem");
}

TEST_F(QuarnTest, InstantiateUIPlacesTheCopyFirstOrLast) {
  engine::SceneObject* original = create("Panel");
  original->transform().setLocalPosition({1, 2, 3});
  original->addComponent<engine::ui::RectTransform>()->anchoredPosition = {40, -20};
  // Puts one copy in the canvas beforehand. With no sibling there, first and last place would be
  // the same and the flag would not be tested.
  ServiceContainer::InstantiateUI(*original, false);
  engine::SceneObject* first = ServiceContainer::InstantiateUI(*original, true);
  engine::SceneObject* last = ServiceContainer::InstantiateUI(*original, false);
  engine::SceneObject* canvas = ServiceContainer::canvas();
  EXPECT_EQ(canvas->child(0), first);
  EXPECT_EQ(canvas->child(canvas->childCount() - 1), last);
  // The copy keeps its local values under the new parent. Keeping the world position instead could
  // change them to make up for the canvas's own transform.
  EXPECT_EQ(first->transform().localPosition(), engine::Vec3(1, 2, 3));
  EXPECT_EQ(first->getComponent<engine::ui::RectTransform>()->anchoredPosition,
            engine::Vec2(40, -20));
}

}  // namespace
}  // namespace Quarn
