// A headless run mixes its sound through the loopback device: the report's audio_peak shows
// the music, and a stored master volume of 0 silences it.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace petshop {
namespace {

namespace fs = std::filesystem;

double runAndReadPeak(const fs::path& dir) {
  const fs::path report = dir / "r.json";
  const std::string cmd = std::string(PETSHOP_EXE) + " --headless --seconds 3 --data-dir " +
                          dir.string() + " --report " + report.string() + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(report);
  return nlohmann::json::parse(in).at("audio_peak").get<double>();
}

TEST(PetshopAudioTest, ReportPeakFollowsTheStoredMasterVolume) {
  const fs::path dir = fs::temp_directory_path() / ("petshop_audio_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  EXPECT_GT(runAndReadPeak(dir), 0.01) << "the music plays from the start";

  fs::remove_all(dir / "data");
  fs::create_directories(dir / "data");
  std::ofstream(dir / "data" / "prefs.json")
      << R"({"format": 1, "values": {"QuarnMainVolume": {"float": 0.0}}})";
  EXPECT_EQ(runAndReadPeak(dir), 0.0);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace petshop
