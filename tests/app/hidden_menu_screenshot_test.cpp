// The hidden menu with the testers' overlay in a window under a virtual display: the picture
// has the phone's shape, the menu's background, and the overlay's toggle button drawn over it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/application.h"
#include "engine/render/window.h"
#include "png_picture.h"

namespace {

TEST(HiddenMenuScreenshotTest, MenuWithTheOverlayToggleButton) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const std::filesystem::path out = std::filesystem::path(PETSHOP_BINARY_DIR) /
                                    ("hidden_menu_" + std::to_string(getpid()) + ".png");
  std::filesystem::remove(out);
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 bash '") + PETSHOP_SOURCE_DIR +
                          "/tools/screenshot.sh' '" + HIDDEN_MENU_SHOT + "' '" + out.string() +
                          "' --device android 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;
  const petshop::testing::Picture pic = petshop::testing::loadPicture(out.string());
  if (!std::getenv("KEEP_SCREENSHOT")) std::filesystem::remove(out);

  const engine::DeviceProfile& phone = engine::deviceProfile(engine::RuntimePlatform::Android);
  // The picture has the phone's own pixels, whatever the window's size.
  ASSERT_EQ(pic.width, phone.width);
  ASSERT_EQ(pic.height, phone.height);
  // The toggle button sits at 1 % of the width and half the height, 6.5 % of the longer side
  // wide: its middle is the overlay's button colour, not the menu's dark background beside it.
  const int longer = std::max(pic.width, pic.height), shorter = std::min(pic.width, pic.height);
  const int bx = int(pic.width * 0.01 + longer * 0.065 / 2);
  const int by = int(pic.height * 0.5 + shorter * 0.06 / 4);
  const uint8_t* button = pic.at(bx, by);
  const uint8_t* beside = pic.at(pic.width - 10, by);
  int diff = 0;
  for (int i = 0; i < 3; ++i) diff += std::abs(int(button[i]) - int(beside[i]));
  EXPECT_GT(diff, 30) << "button " << int(button[0]) << "," << int(button[1]) << ","
                      << int(button[2]);
}

}  // namespace
