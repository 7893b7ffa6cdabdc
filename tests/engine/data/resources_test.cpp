/*
 * Checks loading resources by name, as text, bytes or JSON, from a Resources folder under a
 * configurable root. The fixture builds a small tree on disk and points the shared root at it for
 * each test, so loads read real files. Names that find nothing or step out of the folder give an
 * empty result in silence, while a file that does not parse as JSON also logs an error.
 */
#include "engine/data/resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"

namespace fs = std::filesystem;
using engine::Resources;

namespace {

// A throw-away assets folder with a few resources.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root is static state that outlives the test, so the old value is kept for TearDown to
    // put back.
    saved_ = Resources::root();
    dir_ =
        fs::temp_directory_path() /
        ("petshop-resources-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder of the same name behind.
    fs::remove_all(dir_);
    write("Resources/ProjectSettings.json", R"({"first_scene_name": "Shop", "b": 1})");
    write("Resources/Texts/Hello.txt", "hello");
    write("Resources/Texts/Hello.bytes", "raw");
    write("Resources/Broken.json", "{ nope");
    write("Secret.txt", "outside the resource folder");
    Resources::setRoot(dir_);
  }
  void TearDown() override {
    Resources::setRoot(saved_);
    fs::remove_all(dir_);
  }
  void write(const std::string& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // load; binary mode prevents newline translation.
    std::ofstream(dir_ / rel, std::ios::binary) << text;
  }
  fs::path dir_, saved_;
};

TEST_F(ResourcesTest, LoadsByNameWithOrWithoutExtension) {
  auto settings = Resources::loadJson("ProjectSettings");
  ASSERT_TRUE(settings);
  EXPECT_EQ((*settings)["first_scene_name"], "Shop");
  // An object sorted by key would give b first.
  EXPECT_EQ(settings->begin().key(), "first_scene_name");  // file order kept

  EXPECT_EQ(Resources::loadText("Texts/Hello"), "hello");  // text wins over .bytes
  EXPECT_EQ(Resources::loadText("Texts/Hello.bytes"), "raw");
  auto bytes = Resources::loadBytes("Texts/Hello.bytes");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "raw");
}

TEST_F(ResourcesTest, MissingOrUnsafeNamesAreEmptyWithoutLogging) {
  engine::LogCapture log;
  // The name ../Secret points at the Secret.txt that SetUp puts beside Resources. Since
  // ./Texts/Hello points at a file that exists, it is the form of the name that is refused.
  for (const char* name : {"Nothing", "Texts/Nothing", "", "../Secret", "/etc/passwd",
                           "Texts/../../Secret", "Texts\\Hello", "./Texts/Hello"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Resources::loadText(name));
    EXPECT_FALSE(Resources::loadJson(name));
  }
  EXPECT_EQ(log.entries().size(), 0u);
}

TEST_F(ResourcesTest, BrokenJsonIsEmptyAndLogsTheFile) {
  engine::LogCapture log;
  EXPECT_FALSE(Resources::loadJson("Broken"));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error, "Broken.json: not valid JSON"));
  EXPECT_EQ(Resources::loadText("Broken"), "{ nope");  // as text it is fine

  // Numbers beyond a double and deep nesting are the same kind of problem, with a position.
  write("Resources/Huge.json", R"({"volume": 1e400})");
  // The 257th bracket is the first beyond 256 levels, hence column 257 in the message below.
  write("Resources/Deep.json", std::string(5000, '[') + std::string(5000, ']'));
  EXPECT_FALSE(Resources::loadJson("Huge"));
  EXPECT_FALSE(Resources::loadJson("Deep"));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                           "Huge.json: not valid JSON (line 1, column 12: number overflow parsing "
                           "'1e400')"));
  EXPECT_TRUE(log.contains(engine::LogLevel::Error,
                           "Deep.json: not valid JSON (line 1, column 257: nested deeper than "
                           "256 levels)"));
}

}  // namespace
