// Application facts, the emulated devices and their screens, and opening links.

#include <sys/stat.h>

#include "platform_test_support.h"

namespace engine::testing {
namespace {

// Exercises the process-wide application state: the emulated device and its screen, link opening,
// quality, sleep, clipboard and language. Settings go in through static setters and come back
// through getters, change events or captured log lines. Since that state outlives a test, the
// fixture resets it on both sides of each one. Tests that alter environment variables put those
// back themselves, as the fixture's own code does nothing but call the reset.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override { resetPlatform(); }
  void TearDown() override { resetPlatform(); }
};

TEST_F(ApplicationTest, EmulatedDevices) {
  struct Case {
    const char* device;
    RuntimePlatform platform;
    bool mobile;
    bool landscape;
    bool insets;
    bool turnsToLandscape;  // autorotation
  };
  // Desktop comes twice so that the last row shows a switch from a phone back to desktop undoing
  // the insets, the portrait shape and the autorotation limit.
  const Case cases[] = {
      {"desktop", RuntimePlatform::DesktopPlayer, false, true, false, true},
      {"android", RuntimePlatform::Android, true, false, true, false},
      {"ios", RuntimePlatform::IPhonePlayer, true, false, true, false},
      {"desktop", RuntimePlatform::DesktopPlayer, false, true, false, true},  // back again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto p = parseDevice(c.device);
    ASSERT_TRUE(p);
    Application::setPlatform(*p);
    EXPECT_EQ(Application::platform(), c.platform);
    EXPECT_EQ(Application::isMobile(), c.mobile);
    EXPECT_EQ(Screen::landscape(), c.landscape);
    EXPECT_EQ(Screen::autorotation().allowsLandscape(), c.turnsToLandscape);
    EXPECT_TRUE(Screen::autorotation().portrait);
    const ScreenRect safe = Screen::safeArea();
    const ScreenRect full{0, 0, float(Screen::width()), float(Screen::height())};
    // A device without insets must report a safe area equal to the full screen; one with insets
    // must differ from it and, by the checks below, still lie inside it.
    EXPECT_EQ(safe != full, c.insets);
    EXPECT_GE(safe.x, 0);
    EXPECT_GE(safe.y, 0);
    EXPECT_LE(safe.xMax(), Screen::width());
    EXPECT_LE(safe.yMax(), Screen::height());
    EXPECT_EQ(Application::backKey(), Key::Escape);
    const SystemInfo info = SystemInfo::get();
    if (c.mobile) {
      EXPECT_EQ(info.deviceModel, deviceProfile(c.platform).model);
    }
    EXPECT_FALSE(info.deviceModel.empty());
  }
  // Device names are case-sensitive: "android" parses above, "Android" does not.
  EXPECT_FALSE(parseDevice("Android"));
  EXPECT_FALSE(Application::isEditor());
  static_assert(!Application::kIsEditor);
}

TEST_F(ApplicationTest, TurningThePhoneTurnsTheSafeArea) {
  Application::setPlatform(RuntimePlatform::Android);
  const int w = Screen::width(), h = Screen::height();
  const ScreenRect portrait = Screen::safeArea();
  // The rectangle's y counts up from the bottom edge, so y itself is the bottom inset and the top
  // inset is what remains above yMax.
  const float bottom = portrait.y, top = float(h) - portrait.yMax();
  ASSERT_GT(top, bottom);  // the camera cut-out is at the top

  int changes = 0;
  Screen::changed().add([&] { ++changes; });
  // Width and height swap, and the insets move to the sides. With a height of 2000, a top inset of
  // 100 and a bottom inset of 50, the safe area starts at x = 100 and is 1850 wide.
  Screen::setOrientation(ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(Screen::width(), h);
  EXPECT_EQ(Screen::height(), w);
  EXPECT_TRUE(Screen::landscape());
  // Turned counter-clockwise: the top edge is now on the left.
  EXPECT_EQ(Screen::safeArea(), (ScreenRect{top, 0, float(h) - top - bottom, float(w)}));

  // Turned the other way, the bottom edge is on the left, so the same width now starts at the
  // bottom inset (50 in the example above).
  Screen::setOrientation(ScreenOrientation::LandscapeRight);
  EXPECT_EQ(Screen::safeArea(), (ScreenRect{bottom, 0, float(h) - top - bottom, float(w)}));

  Screen::setOrientation(ScreenOrientation::Portrait);
  EXPECT_EQ(Screen::safeArea(), portrait);
  // One event for each of the three turns; going from one landscape to the other counts although
  // the size stays the same.
  EXPECT_EQ(changes, 3);

  // A window resize replaces the shape; the safe area is clipped to the screen.
  Screen::setSize(800, 600);
  // 800 by 600 is wider than tall, so the orientation follows the new shape although Portrait was
  // set last.
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
  // Horizontally, -10 to 1990 is cut to 0 to 800. Vertically, 50 to 150 already fits in 600 and is
  // kept.
  Screen::setSafeArea({-10, 50, 2000, 100});
  EXPECT_EQ(Screen::safeArea(), (ScreenRect{0, 50, 800, 100}));
}

TEST_F(ApplicationTest, OnlyAllowedLinksAreOpened) {
  std::vector<std::string> opened;
  // The opener stands in for the system's handler, so the list holds exactly the links that passed
  // the check.
  Application::setUrlOpener([&](const std::string& url) { opened.push_back(url); });
  struct Case {
    std::string url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://example.org/privacy?a=1&b=2", true},
      {"HTTP://example.org", true},
      {"mailto:help@example.org", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"intent://scan#Intent;end", false},
      {"https://example.org/a b", false},
      {"https://example.org/\nInjected log line", false},
      {"https:///no-host", false},
      {"--help", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    LogCapture log;
    EXPECT_EQ(Application::openURL(c.url), c.allowed);
    // A refusal logs one error and an accepted link none. The message must not carry a raw line
    // break from the URL, or one refusal could look like two log lines.
    EXPECT_EQ(log.count(LogLevel::Error), c.allowed ? 0u : 1u);
    if (!c.allowed) {
      EXPECT_TRUE(log.contains(LogLevel::Error, "Open URL refused"));
      EXPECT_EQ(log.entries()[0].message.find('\n'), std::string::npos);
    }
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/privacy?a=1&b=2",
                                              "HTTP://example.org", "mailto:help@example.org"}));
}

TEST_F(ApplicationTest, HeadlessRunsOnlyLogLinks) {
  // No opener is set here: a headless run reports success to the caller and leaves just the log
  // line.
  Application::setHeadless(true);
  LogCapture log;
  EXPECT_TRUE(Application::openURL("https://example.org/terms"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "Open URL: https://example.org/terms"));
}

// The desktop handler gets the URL as one argument, with no shell to interpret it.
TEST_F(ApplicationTest, DesktopHandlerReceivesTheUrlVerbatim) {
  // A fake xdg-open is put first on PATH, so the real launch path runs but ends in a script that
  // records its arguments.
  ScratchDir dir;
  const std::string out = dir / "args.txt";
  const std::string script = dir / "xdg-open";
  // printf repeats its format per argument, giving the count and then each argument, closed by a
  // bar. The text goes to a .part file and is renamed when complete, so the wait below cannot see
  // a half-written file.
  writeFile(script, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + out + ".part'\nmv '" + out +
                        ".part' '" + out + "'\n");
  ASSERT_EQ(chmod(script.c_str(), 0755), 0);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  setenv("PATH", (dir.path() + ":" + saved).c_str(), 1);

  // Substitution, backticks, quotes, a semicolon and an ampersand would each mean something to a
  // shell. If one ran the substitution, a file named pwned would appear.
  const std::string url = "https://example.org/?q=$(touch${IFS}pwned);echo&x='\"`id`\"'";
  EXPECT_TRUE(Application::openURL(url));
  // The handler is a separate process that may finish after openURL returns, so poll for its
  // output for about two seconds (200 waits of 10 ms).
  for (int i = 0; i < 200 && !exists(out); ++i) usleep(10000);
  setenv("PATH", saved.c_str(), 1);

  EXPECT_EQ(readFile(out), "1|" + url + "|");
  EXPECT_FALSE(exists(dir / "pwned"));
  EXPECT_FALSE(exists("pwned"));
}

TEST_F(ApplicationTest, QualitySleepAndClipboard) {
  std::vector<std::pair<int, bool>> changes;
  Application::qualityChanged().add(
      [&](int level, bool expensive) { changes.emplace_back(level, expensive); });
  const int last = int(Application::qualityNames().size()) - 1;
  Application::setQualityLevel(0, false);
  // The level is already 0, so the list must not grow. The one-argument call further down is
  // reported with expensive set to true.
  Application::setQualityLevel(0);  // unchanged: no event
  {
    LogCapture log;
    Application::setQualityLevel(last + 5);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "clamped"));
  }
  EXPECT_EQ(Application::qualityLevel(), last);
  EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {last, true}}));
  // Two names leave 1 as the highest index, and the level in force must be that one.
  Application::setQualityNames({"Low", "High"});
  EXPECT_EQ(Application::qualityLevel(), 1);

  Application::setSleepTimeout(Application::kNeverSleep);
  EXPECT_EQ(Application::sleepTimeout(), Application::kNeverSleep);
  Application::setSleepTimeout(60);
  {
    LogCapture log;
    // An invalid timeout is refused with one warning, and the 60 set before stays in force.
    Application::setSleepTimeout(-7);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  }
  EXPECT_EQ(Application::sleepTimeout(), 60);

  Application::setClipboard("copied");
  EXPECT_EQ(Application::clipboard(), "copied");
  std::string system = "from the system";
  // Once hooks are installed, reads and writes go through them, so the text stored earlier is no
  // longer what a read returns.
  Application::setClipboardHooks([&] { return system; }, [&](const std::string& s) { system = s; });
  EXPECT_EQ(Application::clipboard(), "from the system");
  Application::setClipboard("id 42");
  EXPECT_EQ(system, "id 42");
}

TEST_F(ApplicationTest, DeviceLanguageFromTheLocale) {
  // Encoding and modifier suffixes do not affect the result. The territory matters for Chinese,
  // where CN and TW select different scripts. Unlisted languages, the C and POSIX locales and an
  // empty string give Unknown.
  const std::pair<const char*, DeviceLanguage> cases[] = {
      {"de_DE.UTF-8", DeviceLanguage::German},
      {"pt_BR", DeviceLanguage::Portuguese},
      {"ca_ES@valencia", DeviceLanguage::Catalan},
      {"zh_CN.GB18030", DeviceLanguage::ChineseSimplified},
      {"zh_TW.UTF-8", DeviceLanguage::ChineseTraditional},
      {"nb_NO", DeviceLanguage::Norwegian},
      {"sr_RS@latin", DeviceLanguage::SerboCroatian},
      {"af_ZA", DeviceLanguage::Afrikaans},
      {"kk_KZ", DeviceLanguage::Unknown},
      {"C.UTF-8", DeviceLanguage::Unknown},
      {"POSIX", DeviceLanguage::Unknown},
      {"", DeviceLanguage::Unknown},
  };
  for (auto [locale, language] : cases)
    EXPECT_EQ(deviceLanguageFromLocale(locale), language) << locale;
  // The numbering is stored by the localization code: it must never move.
  EXPECT_EQ(int(DeviceLanguage::Catalan), 5);
  EXPECT_EQ(int(DeviceLanguage::Vietnamese), 39);
  EXPECT_EQ(int(DeviceLanguage::Unknown), 42);
  EXPECT_STREQ(toString(DeviceLanguage::ChineseTraditional), "ChineseTraditional");

  const char* old = std::getenv("LC_ALL");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards the pointer is just
  // tested for null, to tell a variable that was unset from one that was empty.
  const std::string saved = old ? old : "";
  setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(Application::deviceLanguage(), DeviceLanguage::Russian);
  // A language set explicitly wins over the locale, which still says Russian here.
  Application::setDeviceLanguage(DeviceLanguage::Hungarian);
  EXPECT_EQ(Application::deviceLanguage(), DeviceLanguage::Hungarian);
  old ? setenv("LC_ALL", saved.c_str(), 1) : unsetenv("LC_ALL");
}

TEST(SystemInfoTest, DescribesThisMachine) {
  const SystemInfo info = SystemInfo::get();
  EXPECT_GE(info.processorCount, 1);
  EXPECT_GT(info.systemMemoryMB, 0);
  EXPECT_NE(info.operatingSystem.find("Linux"), std::string::npos);
}

}  // namespace
}  // namespace engine::testing
