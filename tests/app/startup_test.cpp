// Starting the game: through InitScene and the loading screen into the first scene of the
// settings, or straight into a scene named on the command line.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

class PetshopStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("petshop_start_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs petshop headless with `args`; returns the exit status and reads the report.
  int Run(const std::string& args, nlohmann::json* report = nullptr) {
    const fs::path file = dir / "r.json";
    fs::remove(file);
    const std::string cmd = std::string(PETSHOP_EXE) + " --headless --data-dir " +
                            (dir / "data").string() + " --report " + file.string() + " " + args +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    if (report && fs::exists(file)) *report = nlohmann::json::parse(std::ifstream(file));
    return WEXITSTATUS(status);
  }
  fs::path dir;
};

TEST_F(PetshopStartTest, StartsInInitSceneAndArrivesInTheLevel) {
  nlohmann::json first, later;
  ASSERT_EQ(Run("--frames 1", &first), 0);
  EXPECT_EQ(first["scene"], "InitScene");
  ASSERT_EQ(Run("--seconds 5", &later), 0);
  EXPECT_EQ(later["scene"], "Shop");
  EXPECT_FALSE(later["balance"].is_null());  // the level's hero is there
}

TEST_F(PetshopStartTest, NamedSceneStartsThereAtOnce) {
  nlohmann::json report;
  ASSERT_EQ(Run("--frames 1 --scene Shop", &report), 0);
  EXPECT_EQ(report["scene"], "Shop");
  EXPECT_EQ(Run("--frames 1 --scene Nowhere"), 2);
}

}  // namespace
