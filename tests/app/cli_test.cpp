// The command line: accepted forms, rejected forms, and a headless run's report.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/cli.h"

namespace petshop {
namespace {

TEST(CommandLineTest, AcceptsTheDocumentedOptions) {
  auto r = parseCommandLine({"--headless", "--frames", "120", "--dt", "0.02", "--seed", "7",
                             "--data-dir", "/tmp/x", "--report", "r.json", "--device", "ios",
                             "--offline"});
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(*r.options.frames, 120u);
  EXPECT_FLOAT_EQ(r.options.dt, 0.02f);
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_EQ(r.options.reportFile, "r.json");
  EXPECT_EQ(r.options.device, "ios");
  EXPECT_TRUE(r.options.offline);
}

TEST(CommandLineTest, RejectsBadInputWithAReason) {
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
  };
  for (const auto& [args, fragment] : cases) {
    auto r = parseCommandLine(args);
    EXPECT_NE(r.error.find(fragment), std::string::npos) << args[0] << ": " << r.error;
  }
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
  EXPECT_NEAR(j["sim_seconds"].get<double>(), 2.0, 1e-3);
  EXPECT_TRUE(j.contains("wall_seconds"));
  EXPECT_GE(j["update_us_p99"].get<double>(), j["update_us_p50"].get<double>());

  const std::string bad = std::string(PETSHOP_EXE) + " --frames nope 2>/dev/null";
  int status = std::system(bad.c_str());
  EXPECT_EQ(WEXITSTATUS(status), 2);
  fs::remove_all(dir);
}

TEST(PetshopExeTest, OneSeedPlaysTheSameTwice) {
  // The built-in player on the shipped level, twice from an empty save: everything but the
  // clock readings matches, down to the hero's position.
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_seed_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  auto play = [&](const std::string& run) {
    const fs::path report = dir / (run + ".json");
    const std::string cmd = std::string(PETSHOP_EXE) +
                            " --headless --autoplay --seconds 90 --seed 3 --data-dir " +
                            (dir / run).string() + " --report " + report.string() + " >/dev/null";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    for (const char* clock : {"wall_seconds", "update_us_p50", "update_us_p99"}) j.erase(clock);
    return j;
  };
  const nlohmann::json first = play("a"), second = play("b");
  EXPECT_FALSE(first.is_discarded());
  EXPECT_GT(first.value("pets_tamed", 0), 0) << "the run plays: " << first.dump();
  EXPECT_EQ(first, second);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace petshop
