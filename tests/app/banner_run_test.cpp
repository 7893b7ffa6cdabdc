// The small banner in whole runs on an emulated phone: headless, through the report's
// banner state, off while the level loads, on in the level, off under the quit question and
// back once it closes; in a window under a virtual display, the local network's strip at the
// bottom centre of the level.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "png_picture.h"

namespace {

namespace fs = std::filesystem;

class BannerLifecycleRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() /
          ("petshop_banner_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // A fresh headless run; the report, or null when the run failed.
  nlohmann::json Run(const std::string& args) {
    const fs::path file = dir / "r.json";
    fs::remove(file);
    fs::remove_all(dir / "data");
    const std::string cmd = std::string(PETSHOP_EXE) + " --headless --data-dir " +
                            (dir / "data").string() + " --report " + file.string() + " " + args +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !fs::exists(file)) return nullptr;
    return nlohmann::json::parse(std::ifstream(file));
  }
  fs::path dir;
};

TEST_F(BannerLifecycleRun, PhoneShowsTheBannerInTheLevelAndYieldsToTheQuitQuestion) {
  struct Step {
    const char* what;
    std::string args;
    bool banner, question;
  };
  const std::string phone = "--device android ";
  const Step steps[] = {
      {"the level's loading screen", phone + "--seconds 1", false, false},
      {"the level", phone + "--seconds 8", true, false},
      {"the quit question open", phone + "--seconds 8 --press Escape@6.5", false, true},
      {"the quit question closed", phone + "--seconds 9 --press Escape@6.5 --press Escape@7.5",
       true, false},
      {"a desktop player", "--seconds 8", false, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const nlohmann::json report = Run(s.args);
    ASSERT_TRUE(report.is_object()) << s.args;
    EXPECT_EQ(report["scene"], "Shop");
    EXPECT_EQ(report["banner_visible"], s.banner);
    EXPECT_EQ(report["warning_shown"], s.question);
  }
}

bool IsBannerBlue(const uint8_t* p) {
  const int want[3] = {41, 115, 199};  // the local network's strip
  for (int i = 0; i < 3; ++i)
    if (std::abs(int(p[i]) - want[i]) > 8) return false;
  return true;
}

TEST_F(BannerLifecycleRun, ScreenshotShowsTheStripAtTheBottomCentre) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const fs::path out = dir / "banner.png";
  // Leak checking would report the system's GL driver, which is not ours to fix.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 bash '") + PETSHOP_SOURCE_DIR +
                          "/tools/screenshot.sh' '" + PETSHOP_EXE + "' '" + out.string() +
                          "' --device android --seconds 12 --data-dir '" + (dir / "data").string() +
                          "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;
  const petshop::testing::Picture pic = petshop::testing::loadPicture(out.string());
  ASSERT_GT(pic.width, 0);

  // The strip's box among the lower third of the picture (rows from the top).
  int left = pic.width, right = -1, top = pic.height, bottom = -1, count = 0;
  for (int y = pic.height * 2 / 3; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x)
      if (IsBannerBlue(pic.at(x, y))) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
        ++count;
      }
  ASSERT_GE(right, 0) << "no banner in the picture";
  // A standard banner, 320 x 50 points: most of a phone's width, in its proportions.
  const int w = right - left + 1, h = bottom - top + 1;
  EXPECT_GT(w, pic.width * 7 / 10);
  EXPECT_LT(w, pic.width * 95 / 100);
  EXPECT_NEAR(h, w * 50.0 / 320.0, 2);
  EXPECT_EQ(bottom, pic.height - 1);                       // on the bottom edge
  EXPECT_LE(std::abs(left - (pic.width - 1 - right)), 2);  // centred
  EXPECT_GT(count, w * h * 8 / 10);                        // filled, but for its label
}

}  // namespace
