// The game killed with SIGKILL at random moments of play, again and again on the same data
// folder, as a phone kills a paused application or a machine loses power: after every restart
// the store reads, no progress that reached the disk is ever lost, no temporary file is left,
// and the progress keeps growing although no run ever got to quit.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "petshop_process.h"

namespace petshop {
namespace {

namespace fs = std::filesystem;

// What only grows in play: coins owned (balance, which counts the coins on the desk, plus what
// is paid into build places), pets delivered to the collection displays, a finished tutorial.
struct Progress {
  int64_t coins = 0;
  int64_t delivered = 0;
  bool tutorialDone = false;
};

// Reads the store the way the game does; nullopt when the file is missing. A file that does
// not parse fails the test where it is read.
std::optional<Progress> readProgress(const fs::path& prefs, std::string* problem) {
  std::ifstream in(prefs);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  Progress p;
  try {
    const auto file = nlohmann::json::parse(text.str());
    const auto& values = file.at("values");
    if (!values.contains("PlayerData")) return p;
    const auto store =
        nlohmann::json::parse(values.at("PlayerData").at("string").get<std::string>());
    const auto& keys = store.at("Vars").at("_keys");
    const auto& vals = store.at("Vars").at("_values");
    for (size_t i = 0; i < std::min(keys.size(), vals.size()); ++i) {
      const std::string key = keys[i].get<std::string>();
      const std::string value = vals[i].get<std::string>();
      // The level's save keys: the hero's balance, "aviary-*" and "bed-*" payments,
      // "display-*" counts.
      if (key == "PlayerController.Balance" || key.rfind("aviary-", 0) == 0 ||
          key.rfind("bed-", 0) == 0)
        p.coins += std::stoll(value);
      else if (key.rfind("display-", 0) == 0)
        p.delivered += std::stoll(value);
      else if (key == "Tutor.isDone")
        p.tutorialDone = value == "1";
    }
  } catch (const std::exception& e) {
    *problem = std::string(e.what()) + " in: " + text.str();
    return std::nullopt;
  }
  return p;
}

bool ahead(const Progress& p, const Progress& than) {
  return p.coins > than.coins || p.delivered > than.delivered ||
         (p.tutorialDone && !than.tutorialDone);
}

// Every other run is killed at a random moment from the start-up (loading, before any save) to
// well into play; the others a random moment after their own progress reached the disk, so
// that each of those proves a save during play however slowly the machine runs. Seconds of
// wall time; a sanitized run plays some twenty times slower and gets fewer, longer runs.
// A run whose progress does not come by the deadline is killed then: the built-in player can
// get stuck in some places, and the end of the test asks only that progress was saved at all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKills = 4;
constexpr double kLongestPlay = 20, kProgressDeadline = 240;
#else
constexpr int kKills = 30;
constexpr double kLongestPlay = 1.5, kProgressDeadline = 30;
#endif

TEST(PetshopCrashTest, KilledAtRandomMomentsItNeverLosesWhatWasSaved) {
  using Clock = std::chrono::steady_clock;
  const fs::path dir = fs::temp_directory_path() / ("petshop_kill_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path prefs = dir / "data" / "prefs.json";
  const fs::path temporary = dir / "data" / "prefs.json.tmp";
  const auto t0 = Clock::now();
  ASSERT_EQ(testing::runPetshop({"--headless", "--frames", "1", "--data-dir", dir.string()}).status,
            0);
  const double startUp = std::chrono::duration<double>(Clock::now() - t0).count();
  std::mt19937 random(20261224);
  std::uniform_real_distribution<double> anyMoment(0.5 * startUp, startUp + kLongestPlay);
  std::uniform_real_distribution<double> afterProgress(0, kLongestPlay);
  auto later = [](double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  };

  Progress high;  // the most seen on the disk so far
  auto expectNoLoss = [&](const Progress& p, const std::string& when) {
    EXPECT_GE(p.coins, high.coins) << when;
    EXPECT_GE(p.delivered, high.delivered) << when;
    EXPECT_TRUE(p.tutorialDone || !high.tutorialDone) << when;
    high = p;
  };
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill #" + std::to_string(kill + 1));
    const bool waitForProgress = kill % 2 == 1;
    const Progress atStart = high;
    const pid_t pid = testing::startPetshop({"--headless", "--autoplay", "--seed",
                                             std::to_string(kill + 1), "--data-dir", dir.string()});
    ASSERT_GT(pid, 0);
    // A failed assertion below must not leave the game playing on.
    struct Reaper {
      pid_t pid;
      bool reaped = false;
      ~Reaper() {
        if (!reaped && ::kill(pid, SIGKILL) == 0) testing::waitForExit(pid);
      }
    } reaper{pid};
    auto end = later(waitForProgress ? kProgressDeadline : anyMoment(random));
    bool progressed = false;  // a run waiting for progress saw it
    while (Clock::now() < end) {
      std::string problem;
      if (auto p = readProgress(prefs, &problem)) expectNoLoss(*p, "while playing");
      ASSERT_TRUE(problem.empty()) << "the store on disk does not read: " << problem;
      if (waitForProgress && !progressed && ahead(high, atStart)) {
        progressed = true;
        end = later(afterProgress(random));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    reaper.reaped = true;
    ASSERT_EQ(testing::waitForExit(pid), -1);

    // Restart: the game starts from the store, cleans what the kill left, and quits normally.
    const testing::PetshopRun restart =
        testing::runPetshop({"--headless", "--frames", "2", "--data-dir", dir.string()});
    ASSERT_EQ(restart.status, 0) << restart.errors;
    EXPECT_FALSE(fs::exists(temporary));
    std::string problem;
    const auto p = readProgress(prefs, &problem);
    ASSERT_TRUE(problem.empty()) << problem;
    if (p) expectNoLoss(*p, "after the restart");
  }
  // Every run ended in a kill, so only the saves during play can have kept any progress.
  EXPECT_TRUE(ahead(high, Progress{150, 0, false})) << "no progress was ever saved";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace petshop
