// A headless run mixes its sound through the loopback device: the report's audio_peak shows
// the music, and a stored master volume of 0 silences it. Button clicks vibrate on phones.

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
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

// The built-in player presses the well-done panel's button, which carries the click sound: on
// an emulated phone the vibrator stand-in logs the click's 20 ms.
TEST(PetshopAudioTest, ButtonClickVibratesOnAPhone) {
  const fs::path dir = fs::temp_directory_path() / ("petshop_vibro_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const std::string cmd = std::string(PETSHOP_EXE) +
                          " --headless --device android --autoplay --seconds 30 --data-dir " +
                          dir.string() + " 2>&1";
  FILE* out = ::popen(cmd.c_str(), "r");
  ASSERT_TRUE(out);
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
  EXPECT_EQ(::pclose(out), 0);
  EXPECT_NE(text.find("Vibrator: vibrate 20 ms"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace petshop
