// Preferences: values survive a save and a reopen exactly, saves survive crashes, and
// unreadable files are kept aside instead of being lost.

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <system_error>

#include "platform_test_support.h"

namespace engine::testing {
namespace {

// Checks Preferences against real files in a scratch folder, mostly by writing through one store
// and reading through a second one opened on the same path, so that only what reached the disk
// counts. Platform singletons are reset before and after each test, which also clears the write
// hook some tests install to fail or kill a save just before its rename. Opening a store does work
// of its own, clearing leftover temporary files and moving unreadable ones aside, so the tests
// plant files and start the log capture before they open it.
class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetPlatform(); }
  void TearDown() override { resetPlatform(); }
  std::string file() const { return dir / "prefs.json"; }
  // Built before SetUp and destroyed after TearDown, so the shared store is closed before its
  // folder is deleted.
  ScratchDir dir;
};

TEST_F(PreferencesTest, ValuesReadBackExactlyAfterReopen) {
  // Values that a decimal round trip easily loses: the sign of zero, the smallest denormal,
  // infinity and NaN. The last literal is 2^24 + 1, which a float cannot hold, so it is already
  // rounded when it is stored.
  const float floats[] = {0.1f,
                          1.0f / 3.0f,
                          -0.0f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::max(),
                          -std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          16777217.0f};
  const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  // Text that needs escaping inside JSON, bytes outside ASCII, and a string that is itself JSON
  // with escapes of its own.
  const std::string strings[] = {"", "plain", "quote \" backslash \\ tab \t newline \n",
                                 "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe2\x98\x85",
                                 R"({"PlayerData":"{\"Balance\":\"12\"}"})"};
  {
    // The inner scope destroys the writing store before the file is opened again.
    Preferences prefs(file());
    for (size_t i = 0; i < std::size(floats); ++i)
      prefs.setFloat("f" + std::to_string(i), floats[i]);
    for (size_t i = 0; i < std::size(ints); ++i) prefs.setInt("i" + std::to_string(i), ints[i]);
    for (size_t i = 0; i < std::size(strings); ++i)
      prefs.setString("s" + std::to_string(i), strings[i]);
    ASSERT_TRUE(prefs.save());
    EXPECT_FALSE(prefs.unsaved());
  }
  Preferences back(file());
  for (size_t i = 0; i < std::size(floats); ++i) {
    const float f = back.getFloat("f" + std::to_string(i), 42.0f);
    // Compared as bits because NaN is unequal to itself and -0.0 equals 0.0, so a plain comparison
    // would fail on the first and miss a lost sign on the second.
    EXPECT_EQ(std::bit_cast<uint32_t>(f), std::bit_cast<uint32_t>(floats[i])) << "float #" << i;
  }
  for (size_t i = 0; i < std::size(ints); ++i)
    EXPECT_EQ(back.getInt("i" + std::to_string(i), 42), ints[i]) << "int #" << i;
  // The default "?" tells a missing key from the stored empty string.
  for (size_t i = 0; i < std::size(strings); ++i)
    EXPECT_EQ(back.getString("s" + std::to_string(i), "?"), strings[i]) << "string #" << i;
  // A finished save has renamed its temporary file, so none is left.
  EXPECT_FALSE(exists(temporaryPathFor(file())));
}

TEST_F(PreferencesTest, OneKeyOneKindDeletesPersist) {
  Preferences prefs(file());
  prefs.setInt("volume", 3);
  prefs.setFloat("volume", 0.5f);  // replaces the int
  // The key still exists but now holds a float, so asking for another kind gives the caller's
  // default, with no conversion.
  EXPECT_EQ(prefs.getInt("volume", -1), -1);
  EXPECT_EQ(prefs.getFloat("volume", -1), 0.5f);
  EXPECT_EQ(prefs.getString("volume", "none"), "none");
  EXPECT_EQ(prefs.getInt("missing", 7), 7);

  prefs.setString("lang", "English");
  prefs.setInt("keep", 1);
  prefs.deleteKey("lang");
  // Deleting an absent key is harmless and does not disturb the save below.
  prefs.deleteKey("never-there");
  EXPECT_FALSE(prefs.hasKey("lang"));
  ASSERT_TRUE(prefs.save());
  {
    Preferences back(file());
    // "volume" was set first, yet "keep" is expected first: keys() gives names in sorted order.
    EXPECT_EQ(back.keys(), (std::vector<std::string>{"keep", "volume"}));
    back.deleteAll();
    ASSERT_TRUE(back.save());
  }
  EXPECT_TRUE(Preferences(file()).keys().empty());
}

// A real crash: a forked child dies between writing the new file and the rename. (The
// default "fast" death-test style forks, so the child works in this test's folder.)
TEST_F(PreferencesTest, CrashBeforeRenameKeepsThePreviousSave) {
  {
    Preferences prefs(file());
    prefs.setInt("coins", 100);
    ASSERT_TRUE(prefs.save());
  }
  // Exit code 3 can come only from the hook, while 0 would mean that save() ran to its end. _exit
  // skips destructors, so the child gets no chance to tidy up or save again.
  EXPECT_EXIT(
      {
        Preferences prefs(file());
        prefs.setInt("coins", 250);
        setAtomicWriteInterruptHook([](const std::string&) { _exit(3); });
        prefs.save();
        _exit(0);
      },
      ::testing::ExitedWithCode(3), "");

  // The new content reached only the temporary file.
  ASSERT_TRUE(exists(temporaryPathFor(file())));
  EXPECT_NE(readFile(temporaryPathFor(file())).find("250"), std::string::npos);

  LogCapture log;
  Preferences after(file());
  // The temporary file holds a complete 250, but without the rename it does not count: opening
  // reads 100 from the real file, warns and removes the leftover.
  EXPECT_EQ(after.getInt("coins"), 100);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "interrupted save"));
  EXPECT_FALSE(exists(temporaryPathFor(file())));
}

TEST_F(PreferencesTest, TornTemporaryFileIsIgnored) {
  {
    Preferences prefs(file());
    prefs.setString("name", "Rex");
    ASSERT_TRUE(prefs.save());
  }
  // Cut off in the middle of a key, as when a crash comes during the write itself. The real file
  // is intact, so opening must not log an error.
  writeFile(temporaryPathFor(file()), "{\"format\":1,\"values\":{\"name\":{\"str");
  LogCapture log;
  EXPECT_EQ(Preferences(file()).getString("name"), "Rex");
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(PreferencesTest, FailedSaveKeepsValuesAndRetries) {
  Preferences prefs(file());
  prefs.setInt("level", 2);
  ASSERT_TRUE(prefs.save());
  prefs.setInt("level", 3);

  // The throw stands in for a failing disk. save() has to catch it, return false and log both the
  // reason and the path.
  setAtomicWriteInterruptHook([](const std::string&) { throw std::runtime_error("disk gone"); });
  {
    LogCapture log;
    EXPECT_FALSE(prefs.save());
    EXPECT_TRUE(log.contains(LogLevel::Error, "disk gone"));
    EXPECT_TRUE(log.contains(LogLevel::Error, file()));
  }
  EXPECT_TRUE(prefs.unsaved());
  // A second store reads the disk, where the earlier save still stands, while prefs keeps 3 in
  // memory.
  EXPECT_EQ(Preferences(file()).getInt("level"), 2);

  setAtomicWriteInterruptHook(nullptr);
  // Nothing is set again before this retry, so a 3 on disk proves that the failed save kept its
  // values.
  EXPECT_TRUE(prefs.save());
  EXPECT_EQ(Preferences(file()).getInt("level"), 3);
}

TEST_F(PreferencesTest, SaveIntoAnUnusableFolderReportsTheFile) {
  // A plain file stands where the path needs a folder, so the store's file cannot be created below
  // it.
  writeFile(dir / "not-a-folder", "x");
  Preferences prefs(dir / "not-a-folder/prefs.json");
  prefs.setInt("a", 1);
  LogCapture log;
  EXPECT_FALSE(prefs.save());
  EXPECT_TRUE(log.contains(LogLevel::Error, "not-a-folder/prefs.json"));
}

TEST_F(PreferencesTest, UnparsableFileIsMovedAsideNotDeleted) {
  struct Case {
    const char* name;
    std::string content;
  };
  // The binary case passes its length because it begins with a zero byte, at which a plain C
  // string would end. Its 12 bytes are 3 raw ones, 8 of text and the terminating zero.
  const Case cases[] = {
      {"truncated json", "{\"format\":1,\"values\":{\"a\":{\"int\":"},
      {"binary", std::string("\x00\xff\xfe garbage", 12)},
      {"array at the top", "[1,2,3]"},
      {"values not an object", "{\"format\":1,\"values\":3}"},
      {"unknown format", "{\"format\":99,\"values\":{}}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the plain ".corrupt" name for this case; otherwise the file would be put aside under a
    // numbered name and the check below would read an older copy.
    std::filesystem::remove(file() + ".corrupt");
    writeFile(file(), c.content);
    LogCapture log;
    Preferences prefs(file());
    EXPECT_TRUE(prefs.keys().empty());
    EXPECT_FALSE(exists(file()));
    EXPECT_EQ(readFile(file() + ".corrupt"), c.content);
    EXPECT_TRUE(log.contains(LogLevel::Warning, file() + ".corrupt"));
    // The empty store is usable and saves over the old name.
    prefs.setInt("fresh", 1);
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(Preferences(file()).getInt("fresh"), 1);
    std::filesystem::remove(file());
  }
  // A second broken file does not overwrite the first one kept aside.
  writeFile(file(), "{oops");
  Preferences again(file());
  EXPECT_EQ(readFile(file() + ".corrupt.1"), "{oops");
  // The loop clears this name only at the start of a case, so the last case's copy is still there.
  EXPECT_EQ(readFile(file() + ".corrupt"), cases[std::size(cases) - 1].content);
}

TEST_F(PreferencesTest, AsideCopiesAreNeverOverwrittenHoweverMany) {
  writeFile(file() + ".corrupt", "copy 0");
  // With the unnumbered copy this takes 1000 names, up to ".corrupt.999", so the first free one is
  // ".corrupt.1000".
  for (int i = 1; i < 1000; ++i) writeFile(file() + ".corrupt." + std::to_string(i), "copy");
  writeFile(file(), "{broken 1000");
  Preferences prefs(file());
  EXPECT_EQ(readFile(file() + ".corrupt.999"), "copy");
  EXPECT_EQ(readFile(file() + ".corrupt.1000"), "{broken 1000");
  EXPECT_EQ(readFile(file() + ".corrupt"), "copy 0");
}

TEST_F(PreferencesTest, BackgroundSavesLandInOrderAndASyncSaveWaitsForThem) {
  Preferences prefs(file());
  // Rising values make the order visible: if an older save landed last, the file would hold less
  // than 50.
  for (int i = 1; i <= 50; ++i) {
    prefs.setInt("coins", i);
    prefs.saveInBackground();
  }
  // Handing the values to the background save already counts as saved, before flush() has waited
  // for the write. A failed write takes that back, as the next test shows.
  EXPECT_FALSE(prefs.unsaved());
  ASSERT_TRUE(prefs.flush());
  EXPECT_EQ(Preferences(file()).getInt("coins"), 50);
  EXPECT_FALSE(exists(temporaryPathFor(file())));

  // A synchronous save right after a background one is the one that stays.
  prefs.setInt("coins", 51);
  prefs.saveInBackground();
  // If the queued write finished after the synchronous one, the file would fall back to 51.
  prefs.setInt("coins", 52);
  ASSERT_TRUE(prefs.save());
  EXPECT_EQ(Preferences(file()).getInt("coins"), 52);
}

TEST_F(PreferencesTest, FailedBackgroundSaveIsReportedAndRetried) {
  Preferences prefs(file());
  prefs.setInt("level", 2);
  // Installed before the save is queued, since the write may run as soon as it is.
  setAtomicWriteInterruptHook([](const std::string&) { throw std::runtime_error("disk gone"); });
  prefs.saveInBackground();
  {
    LogCapture log;
    EXPECT_FALSE(prefs.flush());
    EXPECT_TRUE(log.contains(LogLevel::Error, "disk gone"));
  }
  EXPECT_TRUE(prefs.unsaved());
  // Cleared only after flush() has returned, so the queued write has surely met the failure.
  setAtomicWriteInterruptHook(nullptr);
  EXPECT_TRUE(prefs.save());
  EXPECT_EQ(Preferences(file()).getInt("level"), 2);
}

TEST_F(PreferencesTest, PauseAndFocusLossWriteTheSharedStore) {
  // Must come before the first use of shared(), so that the shared store opens in the scratch
  // folder.
  Folders::setDataDir(dir.path());
  Engine eng;
  PreferencesSystem system;
  eng.addSystem(&system);
  const std::string path = Preferences::shared().path();
  struct Case {
    const char* what;
    std::function<void()> event;
    bool saves;
  };
  const Case cases[] = {
      {"pause", [&] { eng.broadcastPause(true); }, true},
      {"resume", [&] { eng.broadcastPause(false); }, false},
      {"focus lost", [&] { eng.broadcastFocus(false); }, true},
      {"focus gained", [&] { eng.broadcastFocus(true); }, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Preferences::shared().setInt("n", ++n);
    c.event();
    // Read straight after the event, without a flush. Pause writes 1; resume then sets 2 but must
    // not write, so the file still shows n - 1 = 1.
    EXPECT_EQ(Preferences(path).getInt("n"), c.saves ? n : n - 1);
    // Brings the file level with memory, so that n - 1 is the right expectation if the next event
    // does not save.
    Preferences::shared().save();
  }
  // The system is destroyed before the engine, being declared later, so it is taken out while both
  // are alive.
  eng.removeSystem(&system);
}

TEST_F(PreferencesTest, BadEntriesCostOnlyThemselves) {
  // Two good entries among four bad ones: text under "int", 2^32, which is one past the largest
  // unsigned 32-bit value, a kind the store does not know, and an array in place of an object.
  writeFile(file(), R"({"format":1,"values":{
      "good": {"int": 5},
      "text": {"string": "ok"},
      "wrongKind": {"int": "five"},
      "tooBig": {"int": 4294967296},
      "unknown": {"double": 1.0},
      "shape": [1]
  }})");
  LogCapture log;
  Preferences prefs(file());
  EXPECT_EQ(prefs.keys(), (std::vector<std::string>{"good", "text"}));
  for (const char* key : {"'wrongKind'", "'tooBig'", "'unknown'", "'shape'"})
    EXPECT_TRUE(log.contains(LogLevel::Warning, key)) << key;
  EXPECT_TRUE(exists(file()));  // not moved aside
}

// The longest line the log heard.
size_t longestLine(const LogCapture& log) {
  // Stays 0 for an empty log, so callers check separately that a warning was logged.
  size_t longest = 0;
  for (const auto& entry : log.entries()) longest = std::max(longest, entry.message.size());
  return longest;
}

// Files an attacker can leave: each is moved aside (never read into the store, never deleted)
// with one short warning, and play goes on with an empty store.
TEST_F(PreferencesTest, HostileFilesAreMovedAsideWithAShortWarning) {
  struct Case {
    const char* name;
    std::string content;
  };
  // The long format value is 1 MiB, below the 2 MiB limit set in the loop, so it is refused for
  // its format and not its size. The last file is a little over 4096 bytes and valid, so only its
  // lowered limit of 1024 can refuse it.
  const Case cases[] = {
      // Nested far deeper than any stack could walk.
      {"100,000 levels deep", std::string(100'000, '[') + std::string(100'000, ']')},
      {"deep inside a value", R"({"format":1,"values":{"a":{"int":)" + std::string(100'000, '[') +
                                  std::string(100'000, ']') + "}}}"},
      {"a long bad format", R"({"format":")" + std::string(1 << 20, 'x') + R"(","values":{}})"},
      {"larger than the limit",
       R"({"format":1,"values":{"a":{"string":")" + std::string(4096, 'y') + R"("}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file() + ".corrupt");
    writeFile(file(), c.content);
    LogCapture log;
    PreferencesOptions options;
    options.maxFileBytes = 2u << 20;
    // Wrapped in a string to compare the text; two C strings would be compared by address.
    if (std::string(c.name) == "larger than the limit") options.maxFileBytes = 1024;
    Preferences prefs(file(), options);
    EXPECT_TRUE(prefs.keys().empty());
    EXPECT_FALSE(exists(file()));
    EXPECT_EQ(readFile(file() + ".corrupt"), c.content);
    EXPECT_TRUE(log.contains(LogLevel::Warning, file() + ".corrupt"));
    // Leaves room for the paths in the message, but not for a quoted megabyte of content.
    EXPECT_LT(longestLine(log), 600u);
  }
}

// A bad entry is skipped, and its warning quotes a short excerpt of it, not the whole value.
TEST_F(PreferencesTest, SkippedEntriesAreQuotedShort) {
  // "long" puts a megabyte of text under "int"; "nested" puts arrays ten deep under "float". That
  // depth costs only the entry, whereas 100,000 levels cost the whole file.
  writeFile(file(), R"({"format":1,"values":{"good":{"int":1},"long":{"int":")" +
                        std::string(1 << 20, 'z') + R"("},"nested":{"float":)" +
                        std::string(10, '[') + std::string(10, ']') + "}}}");
  LogCapture log;
  Preferences prefs(file());
  EXPECT_EQ(prefs.keys(), (std::vector<std::string>{"good"}));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'long' skipped"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'nested' skipped"));
  EXPECT_LT(longestLine(log), 600u);
}

// Something that is not a file standing at the temporary name (left there by hand or by an
// attacker) is moved out of the way; it is never written through, and every save succeeds.
TEST_F(PreferencesTest, ALeftoverTemporaryThatIsNotAFileIsMovedAsideAndSavesGoOn) {
  const std::string tmp = temporaryPathFor(file());
  const std::string outside = dir / "system-file";
  // The links point here; a save written through one would replace this text, which is compared
  // again at the end.
  writeFile(outside, "root:x:0:0\n");
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const Case cases[] = {
      {"a folder",
       [&] {
         // A folder with something in it cannot simply be replaced by a rename, and the inner file
         // shows later that its contents moved along with it.
         std::filesystem::create_directories(tmp + "/inside");
         writeFile(tmp + "/inside/kept", "kept");
       }},
      {"a link to another file", [&] { std::filesystem::create_symlink(outside, tmp); }},
      {"a dangling link", [&] { std::filesystem::create_symlink(dir / "nowhere", tmp); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all copes with a filled folder and removes a link itself, not its target.
    for (const char* aside : {".corrupt", ".corrupt.1"}) std::filesystem::remove_all(tmp + aside);
    // Planted before the store opens...
    c.plant();
    LogCapture log;
    Preferences prefs(file());
    EXPECT_TRUE(log.contains(LogLevel::Warning, tmp + ".corrupt"));
    prefs.setInt("coins", 10);
    // A successful save also leaves the temporary name free, which the second planting needs:
    // create_symlink throws if the name is taken.
    EXPECT_TRUE(prefs.save());
    // ... and again while it runs.
    c.plant();
    prefs.setInt("coins", 20);
    EXPECT_TRUE(prefs.save());
    prefs.setInt("coins", 30);
    prefs.saveInBackground();
    EXPECT_TRUE(prefs.flush());
    EXPECT_EQ(Preferences(file()).getInt("coins"), 30);
    EXPECT_EQ(readFile(outside), "root:x:0:0\n");
    // is_symlink looks at the link itself, so it also holds for the dangling one, where an
    // existence check would say no.
    EXPECT_TRUE(std::filesystem::is_symlink(tmp + ".corrupt") ||
                std::filesystem::is_directory(tmp + ".corrupt"));
    EXPECT_TRUE(std::filesystem::is_symlink(tmp + ".corrupt.1") ||
                std::filesystem::is_directory(tmp + ".corrupt.1"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    // True only for the folder case, since neither link leads to a folder.
    if (std::filesystem::is_directory(tmp + ".corrupt")) {
      EXPECT_EQ(readFile(tmp + ".corrupt/inside/kept"), "kept");
    }
  }
}

TEST_F(PreferencesTest, ASaveWithoutAWriterThreadIsWrittenOnTheCallingThread) {
  PreferencesOptions options;
  int starts = 0;
  // Fails the first start with the error std::thread gives when the system has no thread to spare,
  // and really starts one from the second call on.
  options.startThread = [&](std::function<void()> loop) -> std::thread {
    if (++starts == 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(loop));
  };
  Preferences prefs(file(), options);
  prefs.setInt("coins", 5);
  LogCapture log;
  prefs.saveInBackground();
  EXPECT_TRUE(log.contains(LogLevel::Warning, "writer thread"));
  EXPECT_FALSE(prefs.unsaved());
  // Readable without a flush, because the write was already done when saveInBackground() returned.
  EXPECT_EQ(Preferences(file()).getInt("coins"), 5);
  EXPECT_TRUE(prefs.flush());  // nothing waits on a writer that never started
  // The next background save gets its thread.
  prefs.setInt("coins", 6);
  prefs.saveInBackground();
  EXPECT_TRUE(prefs.flush());
  // One failed start and one that worked: the failure did not turn background saving off for good.
  EXPECT_EQ(starts, 2);
  EXPECT_EQ(Preferences(file()).getInt("coins"), 6);
}

}  // namespace
}  // namespace engine::testing
