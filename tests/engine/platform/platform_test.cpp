// The platform wired to an engine: command-line choices, folders, and saving at quit.

#include "engine_fixture.h"
#include "platform_test_support.h"

namespace engine::testing {
namespace {

// Builds a platform on top of a test engine and checks what its options change, what reaches disk
// at quit and where the folders lie. A test calls start with its options, then steps or quits the
// engine and reads the results back through static accessors or the files themselves. Each fixture
// works in a scratch folder and resets the process-wide state around the test. The folder tests
// need no engine and also put back the environment variables they change.
class PlatformTest : public EngineTest {
 protected:
  void SetUp() override {
    resetPlatform();
    EngineTest::SetUp();
  }
  void TearDown() override {
    // The platform was built with a reference to the engine, so it goes first, while the engine's
    // fixture is still set up.
    platform.reset();
    EngineTest::TearDown();
    resetPlatform();
  }
  static PlatformOptions device(std::string name, bool offline = false) {
    PlatformOptions o;
    o.device = std::move(name);
    o.offline = offline;
    return o;
  }
  void start(PlatformOptions options) {
    // Tests that name no folder get the scratch one, which keeps their files out of the user's
    // real data.
    if (options.dataDir.empty()) options.dataDir = dir.path();
    platform = std::make_unique<Platform>(engine(), options);
  }
  ScratchDir dir;
  std::unique_ptr<Platform> platform;
};

// Stores its score only when told the application quits.
struct ScoreKeeper : Component {
  int score = 0;
  void update() override { ++score; }
  // This writes to the shared preferences in memory and does not save, so the value reaches disk
  // only if saving comes after the components have heard the quit.
  void onApplicationQuit() override { Preferences::shared().setInt("score", score); }
};

TEST_F(PlatformTest, WhatComponentsStoreAtQuitIsOnDiskAfterQuit) {
  start({});
  create("Keeper")->addComponent<ScoreKeeper>();
  Preferences::shared().setString("early", "yes");  // stored, never saved explicitly
  step(5);
  engine().quit();

  const std::string path = dir / "data/prefs.json";
  ASSERT_EQ(Preferences::shared().path(), path);
  // A second object reads the file afresh, so values held just in the shared one's memory would
  // not pass. Five steps give a score of 5, and the default of -1 would reveal a missing key.
  Preferences disk(path);
  EXPECT_EQ(disk.getInt("score", -1), 5);
  EXPECT_EQ(disk.getString("early"), "yes");
}

TEST_F(PlatformTest, QuitWithoutPreferencesWritesNothing) {
  start({});
  engine().quit();
  // Nothing here has touched the shared preferences, so quitting must neither open them nor leave
  // an empty file behind.
  EXPECT_FALSE(Preferences::sharedOpen());
  EXPECT_FALSE(exists(dir / "data/prefs.json"));
}

TEST_F(PlatformTest, OptionsSetDeviceReachabilityAndFolders) {
  start(device("android", true));
  EXPECT_EQ(Application::platform(), RuntimePlatform::Android);
  EXPECT_TRUE(Application::isMobile());
  EXPECT_EQ(Screen::width(), deviceProfile(RuntimePlatform::Android).width);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(Folders::persistentData(), dir / "data");
  EXPECT_EQ(Folders::temporaryCache(), dir / "cache");

  // Offline: a request fails without touching the network, delivered on the next frame.
  std::string error;
  auto request =
      platform->web().get("http://127.0.0.1:9/", [&](const WebResponse& r) { error = r.error; });
  // The failure is already certain, yet the request stays pending and the callback waits for the
  // next step, so callers never hear back from inside get.
  EXPECT_FALSE(request->isDone());
  step();
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(error, "no internet connection");
}

TEST_F(PlatformTest, UnknownDeviceFallsBackToDesktopWithAnError) {
  LogCapture log;
  start(device("toaster"));
  EXPECT_EQ(Application::platform(), RuntimePlatform::DesktopPlayer);
  EXPECT_TRUE(log.contains(LogLevel::Error, "'toaster'"));
}

// ---- folders ------------------------------------------------------------------------------

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlatform();
    for (const char* v : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
      const char* old = std::getenv(v);
      // An empty optional marks a variable that was unset, so that TearDown removes it again
      // instead of leaving it set to an empty string.
      saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
    }
  }
  void TearDown() override {
    for (auto& [name, value] : saved)
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    resetPlatform();
  }
  ScratchDir dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(FoldersTest, XdgFoldersWithHomeFallbacks) {
  struct Case {
    const char* name;
    const char* dataHome;  // nullptr: unset
    const char* cacheHome;
    std::string data, cache;  // relative to the scratch folder
  };
  const std::string abs = dir.path();
  const Case cases[] = {
      {"xdg set", "xdg-data", "xdg-cache", "xdg-data/petshop", "xdg-cache/petshop"},
      {"xdg unset", nullptr, nullptr, "home/.local/share/petshop", "home/.cache/petshop"},
      {"relative xdg ignored", "rel", "rel", "home/.local/share/petshop", "home/.cache/petshop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // HOME points into the scratch folder, so the fallback paths are created there and not in the
    // user's own home.
    setenv("HOME", (dir / "home").c_str(), 1);
    // The value "rel" is a marker that sets a truly relative path; other values are made absolute
    // under the scratch folder. A relative path must act like an unset variable, so the third row
    // expects the same folders as the second.
    auto set = [&](const char* var, const char* value) {
      if (!value)
        unsetenv(var);
      else if (std::string(value) == "rel")
        setenv(var, "relative/path", 1);
      else
        setenv(var, (dir / value).c_str(), 1);
    };
    set("XDG_DATA_HOME", c.dataHome);
    set("XDG_CACHE_HOME", c.cacheHome);
    EXPECT_EQ(Folders::persistentData(), dir / c.data);
    EXPECT_EQ(Folders::temporaryCache(), dir / c.cache);
    EXPECT_TRUE(std::filesystem::is_directory(dir / c.data));
    EXPECT_TRUE(std::filesystem::is_directory(dir / c.cache));
  }
}

TEST_F(FoldersTest, DataDirFoldersAreCreatedOnFirstUse) {
  Folders::setDataDir(dir / "run");
  EXPECT_FALSE(exists(dir / "run"));  // choosing the folder creates nothing
  EXPECT_EQ(Folders::temporaryCache(), dir / "run/cache");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "run/cache"));
  // Asking for the cache created that folder alone; the data folder waits for its own first use.
  EXPECT_FALSE(exists(dir / "run/data"));
  EXPECT_EQ(Folders::persistentData(), dir / "run/data");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "run/data"));

  // Removed while running: created again on the next use.
  std::filesystem::remove_all(dir / "run");
  EXPECT_EQ(Folders::persistentData(), dir / "run/data");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "run/data"));

  Folders::setAssetsDir(dir / "assets");
  EXPECT_EQ(Folders::streamingAssets(), dir / "assets/StreamingAssets");
  EXPECT_FALSE(exists(dir / "assets"));  // read-only content is never created
}

TEST_F(FoldersTest, UncreatableFolderIsReportedOnce) {
  // A plain file stands where the data folder should be, so no folder can be made beneath it. The
  // second call fails the same way but must not repeat the error.
  writeFile(dir / "file", "x");
  Folders::setDataDir(dir / "file");
  LogCapture log;
  Folders::persistentData();
  Folders::persistentData();
  EXPECT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Error, dir / "file/data"));
}

}  // namespace
}  // namespace engine::testing
