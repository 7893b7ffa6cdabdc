// The app shell in whole runs: the back key's quit question in the level on an emulated
// phone (opened, closed, accepted), and the no-connection warning when the first scene of
// the settings is not in the build.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

class ShellRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("petshop_shell_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  // Runs petshop headless; returns its exit status and reads the report.
  int Run(const std::string& args, nlohmann::json& report) {
    const fs::path file = dir / "r.json";
    fs::remove(file);
    const std::string cmd = std::string(PETSHOP_EXE) + " --headless --data-dir " + dir.string() +
                            " --report " + file.string() + " " + args + " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    if (fs::exists(file)) report = nlohmann::json::parse(std::ifstream(file));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  fs::path dir;
};

TEST_F(ShellRunTest, BackKeyAsksBeforeQuittingTheLevel) {
  // A Russian player: the question comes from the text tables.
  std::ofstream(dir / "data" / "prefs.json")
      << R"({"format": 1, "values": {"CurrentLanguage": {"int": 30}}})";
  const std::string phone = "--device android --seconds 12 ";
  nlohmann::json report;

  ASSERT_EQ(Run(phone + "--press Escape@6", report), 0);
  EXPECT_EQ(report["scene"], "Shop");
  EXPECT_EQ(report["warning_message"], "Вы хотите выйти из игры?");
  EXPECT_NEAR(report["sim_seconds"].get<double>(), 12, 0.05);

  ASSERT_EQ(Run(phone + "--press Escape@6 --press Escape@7", report), 0);
  EXPECT_EQ(report["warning_shown"], false);  // the second press closed it

  fs::remove(dir / "data" / "prefs.json");
  ASSERT_EQ(
      Run(phone + "--press Escape@6 --press Escape@7 --press Escape@8 --tap Accept@9", report), 0);
  EXPECT_LT(report["sim_seconds"].get<double>(), 9.5);  // the accept button ended the run
  std::ifstream prefs(dir / "data" / "prefs.json");
  ASSERT_TRUE(prefs.good());
  const nlohmann::json saved = nlohmann::json::parse(prefs);
  EXPECT_TRUE(saved["values"].contains("PlayerData"));
}

TEST_F(ShellRunTest, MissingFirstSceneStaysCoveredWithTheNoConnectionWarning) {
  const fs::path assets = dir / "assets";
  fs::copy(PETSHOP_SOURCE_DIR "/assets", assets, fs::copy_options::recursive);
  nlohmann::json settings =
      nlohmann::json::parse(std::ifstream(assets / "Resources" / "ProjectSettings.json"));
  settings["first_scene_name"] = "Elsewhere";
  std::ofstream(assets / "Resources" / "ProjectSettings.json") << settings.dump(1);

  nlohmann::json report;
  ASSERT_EQ(Run("--assets " + assets.string() + " --seconds 3", report), 0);
  EXPECT_EQ(report["scene"], "InitScene");
  EXPECT_EQ(report["warning_shown"], true);
}

}  // namespace
