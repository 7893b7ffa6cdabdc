// The command line: accepted forms, rejected forms, and a headless run's report.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>

#include "app/cli.h"
#include "app/start_checks.h"
#include "json_file.h"
#include "petshop_process.h"

namespace petshop {
namespace {

// Calls the parser in the test's own process, without starting the game: one command line of plain
// options, then one of scripted input.
TEST(CommandLineTest, AcceptsTheDocumentedOptions) {
  auto r = parseCommandLine({"--headless", "--frames", "120", "--dt", "0.02", "--seed", "7",
                             "--data-dir", "/tmp/x", "--report", "r.json", "--device", "ios",
                             "--offline"});
  // Stops the test here on a failed parse, because the frame count below is dereferenced and must
  // hold a value.
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(*r.options.frames, 120u);
  EXPECT_FLOAT_EQ(r.options.dt, 0.02f);
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_EQ(r.options.reportFile, "r.json");
  EXPECT_EQ(r.options.device, "ios");
  EXPECT_TRUE(r.options.offline);

  // The actions keep the order of the command line and are not sorted by time: A@0 is due first
  // but given last, and index 0 still holds Escape at 6.
  r = parseCommandLine({"--press", "escape@6", "--tap", "Canvas/Pause@7.5", "--press", "A@0"});
  ASSERT_TRUE(r.ok()) << r.error;
  ASSERT_EQ(r.options.script.size(), 3u);
  EXPECT_EQ(r.options.script[0].kind, ScriptedAction::Kind::Press);
  // The script stores the key as text and KeyByName resolves it; the lower-case "escape" shows
  // that the spelling need not match in case.
  EXPECT_EQ(KeyByName(r.options.script[0].target), engine::Key::Escape);
  EXPECT_EQ(r.options.script[1].kind, ScriptedAction::Kind::Tap);
  EXPECT_EQ(r.options.script[1].target, "Canvas/Pause");
  EXPECT_DOUBLE_EQ(r.options.script[1].seconds, 7.5);
}

// Each case pairs a command line with a fragment of the expected error, so the wording around the
// fragment may change freely.
TEST(CommandLineTest, RejectsBadInputWithAReason) {
  // "nan" deserves its own case because every ordered comparison with it is false, so a check that
  // only asks for too small or too large would let it pass. "Accept@1-2" is refused because only
  // --press takes a range.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "-3"}, "whole number"},
      {{"--frames", "12x"}, "whole number"},
      {{"--seconds", "0"}, "positive number"},
      {{"--dt", "nan"}, "--dt needs"},
      {{"--dt", "5"}, "--dt needs"},
      {{"--device", "toaster"}, "--device must be"},
      {{"--frames", "1", "--seconds", "1"}, "cannot be combined"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--press", "Escape"}, "--press needs KEY@SECONDS"},
      {{"--press", "Hyperspace@1"}, "a key name such as Escape"},
      {{"--press", "Escape@-1"}, "--press needs KEY@SECONDS"},
      {{"--tap", "@3"}, "--tap needs NAME@SECONDS"},
      {{"--tap", "Accept@soon"}, "--tap needs NAME@SECONDS"},
      {{"--tap", "Accept@1-2"}, "--tap needs NAME@SECONDS"},
      {{"--press", "D@3-1"}, "an END later than START"},
      {{"--press", "D@2-2"}, "an END later than START"},
      {{"--press", "D@1-"}, "KEY@START-END"},
      {{"--press", "D@1-x"}, "KEY@START-END"},
      {{"--press", "D@x-2"}, "--press needs KEY@SECONDS or KEY@START-END"},
      {{"--offline", "--online"}, "--offline and --online cannot be combined"},
  };
  // The fragments are not empty, so an empty error fails the search too. The message prints
  // args[0], so a case here needs at least one argument.
  for (const auto& [args, fragment] : cases) {
    auto r = parseCommandLine(args);
    EXPECT_NE(r.error.find(fragment), std::string::npos) << args[0] << ": " << r.error;
  }
}

// Checks how the text after the @ splits: "D@1-3" gives a start of 1 and an end of 3, while "D@1"
// gives a start and no end.
TEST(CommandLineTest, KeysArePressedForAFrameOrHeldFromStartToEnd) {
  struct Case {
    std::string arg;
    double seconds;
    // Without a value the key is pressed for one frame; with one, this is the second at which the
    // hold ends.
    std::optional<double> until;
  } cases[] = {
      {"D@1", 1, std::nullopt},   {"D@1-3", 1, 3}, {"d@0-0.5", 0, 0.5},
      {"Space@1e-3-2", 0.001, 2},  // the exponent's sign is not the range's dash
      {"Space@1-2e1", 1, 20},
  };
  for (const Case& c : cases) {
    auto r = parseCommandLine({"--press", c.arg});
    ASSERT_TRUE(r.ok()) << c.arg << ": " << r.error;
    ASSERT_EQ(r.options.script.size(), 1u);
    EXPECT_DOUBLE_EQ(r.options.script[0].seconds, c.seconds) << c.arg;
    // Compares the optionals themselves: an empty one equals only another empty one, so a tap
    // parsed as a hold fails, and so does the reverse.
    EXPECT_EQ(r.options.script[0].until, c.until) << c.arg;
  }
}

// Trying a phone must not reach the real store pages unless asked; a desktop stays online.
TEST(CommandLineTest, AnEmulatedPhoneIsOfflineUnlessAskedOnline) {
  // The expected answer comes from runsOffline and not from the offline option alone, since the
  // device and --online count as well: android alone is offline, android with --online is not.
  struct Case {
    std::vector<std::string> args;
    bool offline;
  } cases[] = {
      {{}, false},
      {{"--offline"}, true},
      {{"--device", "android"}, true},
      {{"--device", "ios"}, true},
      {{"--device", "android", "--online"}, false},
      {{"--device", "desktop", "--online"}, false},
      {{"--device", "android", "--offline"}, true},
  };
  for (const Case& c : cases) {
    auto r = parseCommandLine(c.args);
    ASSERT_TRUE(r.ok()) << r.error;
    // Prints the whole list, because the first case has no arguments and args[0] would not exist.
    EXPECT_EQ(runsOffline(r.options), c.offline) << ::testing::PrintToString(c.args);
  }
}

// One table of command lines that cannot run: a bad option is a usage error (status 2, with
// the usage), a run that cannot work is status 1 with one line saying why. Every message is
// one line, whatever the argument holds.
TEST(PetshopExeTest, CommandLinesThatCannotRunSayWhyAndExit) {
  namespace fs = std::filesystem;
  // The process id keeps test processes that run at the same time out of each other's folders; the
  // removal below clears what an earlier process with the same id may have left.
  const fs::path dir = fs::temp_directory_path() / ("petshop_bad_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "empty");
  fs::create_directories(dir / "broken");
  // The JSON is cut off in the middle of a list. The unnamed stream closes at the end of the
  // statement, so the text is on the disk before the game starts.
  std::ofstream(dir / "broken" / "build.json") << "{\"scenes\": [";
  std::ofstream(dir / "file") << "not a folder";
  const std::string data = (dir / "data").string();
  const std::string plainFile = (dir / "file").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // a fragment of the one "petshop: " line
  };
  // The extremes aim at conversions: 18446744073709551616 is 2^64, one more than a 64-bit unsigned
  // count can hold, and 1e-320 is positive but below the normal range of a double. The path under
  // plainFile can't be created by any user, because its parent is a file. Only the last case
  // leaves out --headless, so it is the one that gets as far as needing a display.
  const std::vector<Case> cases = {
      {{"--headless", "--seconds", "1e300"}, 2, "--seconds needs a positive number"},
      {{"--headless", "--seconds", "18446744073709551616"}, 2, "at most 1e9"},
      {{"--headless", "--seconds", "0"}, 2, "--seconds needs"},
      {{"--headless", "--seconds", "-1"}, 2, "--seconds needs"},
      {{"--headless", "--dt", "1e-30"}, 2, "--dt needs a number of seconds from 0.0001 to 1"},
      {{"--headless", "--dt", "1e-320"}, 2, "--dt needs"},
      {{"--headless", "--dt", "1.5"}, 2, "--dt needs"},
      {{"--headless", "--dt", "inf"}, 2, "--dt needs"},
      {{"--headless", "--frames", "18446744073709551616"}, 2, "--frames needs a whole number"},
      {{"--headless", "--frames", "-1"}, 2, "--frames needs"},
      {{"--headless", "--seed", "1.5"}, 2, "--seed needs"},
      {{"--headless", "--frames", "1", "--seconds", "1"}, 2, "cannot be combined"},
      {{"--headless", "--dt", "0.5\nx"}, 2, "got '0.5\\nx'"},
      {{"--headless", "--bo\ngus"}, 2, "unknown option '--bo\\ngus'"},
      {{"--headless", "--data-dir", data, "--scene", "Nope"}, 2, "not in the build list"},
      {{"--headless", "--data-dir", data, "--scene", "No\n\x1b[2Jpe"},
       2,
       "--scene 'No\\n\\x1b[2Jpe': not in the build list"},
      {{"--headless", "--assets", (dir / "missing").string()}, 1, "does not exist"},
      {{"--headless", "--assets", plainFile}, 1, "is a file, not an assets folder"},
      {{"--headless", "--assets", (dir / "empty").string()}, 1, "is empty"},
      {{"--headless", "--assets", (dir / "broken").string()}, 1, "build.json: not valid JSON"},
      {{"--headless", "--data-dir", plainFile + "/sub"}, 1, "cannot use the data folder"},
      {{"--frames", "1", "--data-dir", data}, 1, petshop::kNoDisplay},
  };
  // No display, and no driver asked for: what a terminal without X or Wayland has.
  const std::vector<std::string> noDisplay = {"HOME=" + dir.string(), "PATH=/usr/bin:/bin"};
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + quoted(a);
    SCOPED_TRACE(shown);
    // All cases run in this same environment, so the headless ones also prove that they reach
    // their own error without a display.
    const testing::PetshopRun run = testing::runPetshop(c.args, &noDisplay);
    EXPECT_EQ(run.status, c.status) << run.errors;
    // Collects the lines that start with the program's prefix. If "0.5\nx" were printed raw, the
    // message would break in two and the first half would lack the escaped fragment, so the check
    // below would fail.
    std::vector<std::string> lines;
    std::istringstream in(run.errors);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("petshop: ", 0) == 0) lines.push_back(line);
    ASSERT_EQ(lines.size(), 1u) << run.errors;
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
    // Works in both directions: status 2 must come with the usage, and status 1 must come without
    // it.
    EXPECT_EQ(run.errors.find("usage:") != std::string::npos, c.status == 2) << run.errors;
  }
  fs::remove_all(dir);
}

// Takes the option names from usage() and looks each one up in helpText(), so an option added to
// the first without a description in the second fails here. The started process only has to exit
// with 0.
TEST(PetshopExeTest, HelpSaysWhatEachOptionDoesOnOneLine) {
  const testing::PetshopRun run = testing::runPetshop({"--help"});
  ASSERT_EQ(run.status, 0);
  const std::string help = helpText();
  const std::string options = usage();
  // A set, so an option that the usage mentions several times is checked once.
  std::set<std::string> named;
  const std::regex option("--[a-z-]+");
  for (auto it = std::sregex_iterator(options.begin(), options.end(), option);
       it != std::sregex_iterator(); ++it)
    named.insert(it->str());
  // Guards the loop below: if the pattern found no names, the loop would have nothing to check and
  // the test would pass.
  ASSERT_GE(named.size(), 15u);
  for (const std::string& name : named) {
    // An indent of two spaces, the name, at least one space, then a description on the same line.
    // The space after the name keeps an option from matching a longer one that starts the same
    // way.
    const std::regex line("\n  " + name + "[ ]+[^ \n][^\n]*\n");
    EXPECT_EQ(
        std::distance(std::sregex_iterator(help.begin(), help.end(), line), std::sregex_iterator()),
        1)
        << name;
  }
}

// The environment is handed in as a lookup function, so the cases neither depend on the variables
// of the machine nor change them.
TEST(StartChecksTest, AWindowNeedsADisplayOrADriverAskedFor) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    bool ok;
  };
  // A DISPLAY that is set but empty counts as no display, the same as one that is missing.
  const Case cases[] = {
      {{}, false},
      {{{"DISPLAY", ""}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"SDL_VIDEODRIVER", "offscreen"}}, true},
  };
  for (const Case& c : cases) {
    // Stands in for getenv: a pointer to the text, or null for an unknown name. The pairs must be
    // bound by reference, since the returned pointer has to outlive the loop and a copy would be
    // gone by then.
    auto env = [&](const char* name) -> const char* {
      for (const auto& [k, v] : c.env)
        if (k == name) return v.c_str();
      return nullptr;
    };
    EXPECT_EQ(displayProblem(env).empty(), c.ok) << (c.env.empty() ? "" : c.env[0].first);
  }
}

// In a window the frames have their real length; --seconds still ends at that much play.
TEST(PetshopExeTest, WindowedRunStopsAtTheSimulatedSeconds) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_win_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path report = dir / "r.json";
  // The X and GL libraries leave allocations behind at exit that are not ours to mend.
  const std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a " + std::string(PETSHOP_EXE) +
                          " --seconds 1.5 --data-dir " + (dir / "data").string() + " --report " +
                          report.string() + " >/dev/null 2>&1";
  // Without a successful run there may be no report to parse, so the test ends here.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(report);
  const auto j = nlohmann::json::parse(in);
  // A frame at 60 Hz lasts about 0.0167 s, so this tolerance is too tight for a run that merely
  // stops at the first frame past 1.5.
  EXPECT_NEAR(j["sim_seconds"].get<double>(), 1.5, 1e-4);
  fs::remove_all(dir);
}

// Every earlier save stays on the disk: each new game takes the first free name.
TEST(StartChecksTest, NewGameKeepsEveryEarlierSaveAside) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_new_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Reads a whole file as text; a file that can't be opened reads as empty.
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  std::string kept;
  // The returned text is the problem, empty on success; the name of the kept file comes back
  // through the second argument. Having no save counts as success and leaves that name empty.
  EXPECT_EQ(keepOldSaveAside(dir.string(), kept), "");
  EXPECT_EQ(kept, "") << "no save yet: nothing to keep";
  // Each save holds the name it is expected to be moved to, so the reads after the loop can tell
  // which save ended up in which file.
  for (const char* expected : {"prefs.json.old", "prefs.json.old.1", "prefs.json.old.2"}) {
    std::ofstream(dir / "prefs.json") << expected;
    ASSERT_EQ(keepOldSaveAside(dir.string(), kept), "");
    EXPECT_EQ(fs::path(kept).filename(), expected);
    // The save is moved and not copied, so the game finds none and starts afresh.
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));
  }
  EXPECT_EQ(read(dir / "prefs.json.old"), "prefs.json.old") << "the first one is untouched";
  EXPECT_EQ(read(dir / "prefs.json.old.2"), "prefs.json.old.2");

  // A folder that cannot be written keeps the save where it is and says why.
  std::ofstream(dir / "prefs.json") << "mine";
  // Renaming a file needs write permission on its folder, not on the file, so taking that from the
  // folder is enough to make the move fail.
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  const std::string why = keepOldSaveAside(dir.string(), kept);
  // Restored before the checks, so that the folder can be deleted at the end whatever they find.
  fs::permissions(dir, fs::perms::owner_all);
  if (::geteuid() != 0) {  // root writes anyway
    EXPECT_NE(why.find("cannot move"), std::string::npos) << why;
    EXPECT_EQ(read(dir / "prefs.json"), "mine");
  }
  fs::remove_all(dir);
}

// A played shop, then --new-game in the same data folder: the level starts over, and the
// played save is still there beside the fresh one.
TEST(PetshopExeTest, NewGameStartsOverAndKeepsTheOldSave) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_fresh_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // All runs share the data folder "d", so each starts from what the one before it left, and their
  // order matters. The arguments are taken by value because the common ones are appended to them.
  auto run = [&](std::vector<std::string> args) {
    const fs::path report = dir / "r.json";
    args.insert(args.end(),
                {"--headless", "--data-dir", (dir / "d").string(), "--report", report.string()});
    EXPECT_EQ(testing::runPetshop(args).status, 0);
    return ::testing::readJsonFile(report);
  };
  // Must be the first run, while the folder is still empty: it is the measure of a new game for
  // the comparisons below.
  const nlohmann::json fresh = run({"--seconds", "2"});
  const nlohmann::json played = run({"--autoplay", "--seconds", "90"});
  // If the played run had bought nothing, a resumed game and a new one would look alike and the
  // checks below would prove nothing.
  ASSERT_GT(played.value("open_aviaries", 0), fresh.value("open_aviaries", 0))
      << "the first run buys an aviary";
  const nlohmann::json again = run({"--seconds", "2"});
  EXPECT_EQ(again["open_aviaries"], played["open_aviaries"]) << "a plain start resumes";

  const nlohmann::json renewed = run({"--new-game", "--seconds", "2"});
  EXPECT_EQ(renewed["open_aviaries"], fresh["open_aviaries"]);
  EXPECT_EQ(renewed["balance"], fresh["balance"]);
  EXPECT_EQ(renewed["tutorial"], fresh["tutorial"]);
  const fs::path data = dir / "d" / "data";
  EXPECT_TRUE(fs::exists(data / "prefs.json.old"));
  // The renewed run left a save of its own; with prefs.json.old taken, that one moves to
  // prefs.json.old.1.
  run({"--new-game", "--seconds", "1"});
  EXPECT_TRUE(fs::exists(data / "prefs.json.old.1")) << "the second new game keeps both";
  fs::remove_all(dir);
}

// --press D@1-3 holds the key that steers the hero right for two seconds; a bare D@1 only
// taps it.
TEST(PetshopExeTest, AHeldKeyWalksTheHero) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_hold_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Returns the hero's x at the end of a 4 second run. --new-game gives each call the same start
  // although they share a data folder, and the run lasts a second beyond the end of the longest
  // hold.
  auto heroX = [&](const std::string& press) {
    const fs::path report = dir / "r.json";
    std::vector<std::string> args = {"--headless", "--seconds",    "4",
                                     "--new-game", "--data-dir",   (dir / "d").string(),
                                     "--report",   report.string()};
    if (!press.empty()) args.insert(args.end(), {"--press", press});
    EXPECT_EQ(testing::runPetshop(args).status, 0);
    const nlohmann::json j = ::testing::readJsonFile(report);
    // A report without a position yields NAN, which fails both the near and the greater comparison
    // below instead of passing as a position of 0.
    return j.contains("hero_position") ? j["hero_position"][0].get<double>() : NAN;
  };
  const double still = heroX("");
  EXPECT_NEAR(heroX("D@1"), still, 0.01);
  EXPECT_GT(heroX("D@1-3") - still, 1.0) << "two seconds of walking right";
  fs::remove_all(dir);
}

TEST(PetshopExeTest, HeadlessRunWritesTheReport) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_cli_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path report = dir / "r.json";
  const std::string cmd = std::string(PETSHOP_EXE) + " --headless --frames 120 --data-dir " +
                          (dir / "data").string() + " --report " + report.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(report);
  auto j = nlohmann::json::parse(in);
  EXPECT_EQ(j["frames"], 120);
  // No --dt is given, so this also fixes the default step: 120 frames in 2 seconds is 1/60 s each.
  EXPECT_NEAR(j["sim_seconds"].get<double>(), 2.0, 1e-3);
  EXPECT_TRUE(j.contains("wall_seconds"));
  // The times differ from machine to machine, so only their order is checked.
  EXPECT_GE(j["update_us_p99"].get<double>(), j["update_us_p50"].get<double>());

  const std::string bad = std::string(PETSHOP_EXE) + " --frames nope 2>/dev/null";
  int status = std::system(bad.c_str());
  // std::system returns a wait status and not the exit code itself, so the code has to be
  // extracted before it is compared.
  EXPECT_EQ(WEXITSTATUS(status), 2);
  fs::remove_all(dir);
}

// A tap whose object never appears is logged with the name escaped: a line break or a
// terminal escape in it forges no log line and clears no screen.
TEST(PetshopExeTest, ATapOnNothingQuotesTheNameInTheLog) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_tap_" + std::to_string(::getpid()));
  // The tap is due at once and the run lasts only three frames; a tap that finds nothing is logged
  // but leaves the exit status at 0.
  const testing::PetshopRun run =
      testing::runPetshop({"--headless", "--frames", "3", "--data-dir", (dir / "data").string(),
                           "--tap", "Ghost\n[error] forged\x1b[2J@0"});
  fs::remove_all(dir);
  EXPECT_EQ(run.status, 0) << run.errors;
  // The doubled backslashes stand for a visible backslash in the log: the line break must appear
  // as the two characters \n and the escape byte as \x1b.
  EXPECT_NE(run.errors.find("--tap 'Ghost\\n[error] forged\\x1b[2J': no active object"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.errors.find("\n[error] forged"), std::string::npos);
}

TEST(PetshopExeTest, OneSeedPlaysTheSameTwice) {
  // The built-in player on the shipped level, twice from an empty save: everything but the
  // clock readings matches, down to the hero's position.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_seed_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // Each run has a data folder of its own; in a shared one the second would resume the first one's
  // save and could not match it.
  auto play = [&](const std::string& run) {
    const fs::path report = dir / (run + ".json");
    const std::string cmd = std::string(PETSHOP_EXE) +
                            " --headless --autoplay --seconds 90 --seed 3 --data-dir " +
                            (dir / run).string() + " --report " + report.string() + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    nlohmann::json j = ::testing::readJsonFile(report);
    // These fields measure real time and differ on every run. A new timing field in the report has
    // to be added here, or the comparison of the two reports will fail.
    for (const char* clock :
         {"wall_seconds", "update_us_p50", "update_us_p99", "autosave_us_mean", "autosave_us_max"})
      j.erase(clock);
    return j;
  };
  const nlohmann::json first = play("a"), second = play("b");
  EXPECT_FALSE(first.is_discarded());
  // Two runs in which nothing happened would also be equal, so at least one pet must have been
  // tamed.
  EXPECT_GT(first.value("pets_tamed", 0), 0) << "the run plays: " << first.dump();
  EXPECT_EQ(first, second);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace petshop
