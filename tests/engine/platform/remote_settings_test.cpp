// Remote settings: values by key with defaults, the updated event, and broken files.

#include "platform_test_support.h"

namespace engine::testing {
namespace {

// Exercises the static RemoteSettings store against a scratch JSON file: a test writes the file,
// calls reload() and reads values back through typed getters that fall back to a default. The
// store is shared state, so the platform is reset before and after a test. The listener counts
// update events, which tells a reload that took effect from one that was rejected.
class RemoteSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetPlatform();
    RemoteSettings::setFile(dir / "remote.json");
    RemoteSettings::updated().add([this] { ++updates; });
  }
  void TearDown() override { resetPlatform(); }
  ScratchDir dir;
  int updates = 0;
};

TEST_F(RemoteSettingsTest, ReloadReplacesValuesAndRaisesTheEvent) {
  EXPECT_EQ(RemoteSettings::getInt("sampling", 7), 7);  // nothing loaded yet
  writeFile(
      dir / "remote.json",
      R"({"sampling": 25, "ratio": 0.5, "on": true, "name": "b", "big": 9999999999, "huge": 1e300})");
  ASSERT_TRUE(RemoteSettings::reload());
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(RemoteSettings::getInt("sampling", 100), 25);
  EXPECT_EQ(RemoteSettings::getInt("missing", 100), 100);
  EXPECT_EQ(RemoteSettings::getInt("name", 100), 100);  // wrong kind
  EXPECT_EQ(RemoteSettings::getInt("ratio", 100), 100);
  EXPECT_EQ(RemoteSettings::getInt("big", 100), 100);  // does not fit
  EXPECT_EQ(RemoteSettings::getFloat("ratio"), 0.5f);
  EXPECT_EQ(RemoteSettings::getFloat("huge", 2.0f), 2.0f);  // no float holds it
  EXPECT_TRUE(RemoteSettings::getBool("on"));
  EXPECT_EQ(RemoteSettings::getString("name"), "b");

  writeFile(dir / "remote.json", R"({"sampling": 50})");
  ASSERT_TRUE(RemoteSettings::reload());
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(RemoteSettings::getInt("sampling", 100), 50);
  EXPECT_FALSE(RemoteSettings::hasKey("on"));  // a reload replaces, it does not merge
}

TEST_F(RemoteSettingsTest, BrokenOrMissingFileKeepsTheLastValues) {
  writeFile(dir / "remote.json", R"({"sampling": 25})");
  ASSERT_TRUE(RemoteSettings::reload());
  // The object is level 1 and opens with six characters, so the first bracket, at column 7, is
  // level 2. Level 257 is the 256th bracket, at column 6 + 256 = 262.
  const std::string deep = R"({"a": )" + std::string(300, '[') + std::string(300, ']') + "}";
  // Fragments of the expected warning. The first content is 13 characters long, so its error sits
  // at column 14, just past the end.
  const std::pair<std::string, std::string> cases[] = {
      {"{\"sampling\": ", "not valid JSON (line 1, column 14: "},
      {"[1, 2]", "not a JSON object"},
      {"", "not valid JSON (line 1, column 1: "},
      {deep, "line 1, column 262: nested deeper than 256 levels"},
  };
  for (const auto& [content, why] : cases) {
    SCOPED_TRACE(content.substr(0, 20));
    writeFile(dir / "remote.json", content);
    LogCapture log;
    EXPECT_FALSE(RemoteSettings::reload());
    EXPECT_TRUE(log.contains(LogLevel::Warning, dir / "remote.json"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, why))
        << ::testing::PrintToString(log.messages(LogLevel::Warning));
  }
  std::filesystem::remove(dir / "remote.json");
  EXPECT_FALSE(RemoteSettings::reload());
  EXPECT_EQ(RemoteSettings::getInt("sampling", 100), 25);
  // Still 1 from the first load: four broken files and a missing one raised no event.
  EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace engine::testing
