// Runs the code-built UI demo as an emulated notched phone under a virtual display and checks
// the picture: the window has the phone's shape, and the bands under the notch and the home
// indicator show nothing but the camera's clear colour while the safe area is filled.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/application.h"
#include "engine/render/window.h"
#include "quarn/shell/ui_demo_scene.h"

#include "png_picture.h"

namespace {

using petshop::testing::Picture;

bool isClear(const uint8_t* p) {
  const engine::Color c = Quarn::kUiDemoClearColor;
  const float want[3] = {c.r * 255, c.g * 255, c.b * 255};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(float(p[i]) - want[i]) > 2) return false;
  return true;
}

TEST(ScreenAdaptationScreenshotTest, DemoStaysClearOfTheNotch) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const std::filesystem::path out =
      std::filesystem::path(PETSHOP_BINARY_DIR) / ("ui_demo_" + std::to_string(getpid()) + ".png");
  std::filesystem::remove(out);
  // Leak checking would report the system's GL driver, which is not ours to fix.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 bash '") + PETSHOP_SOURCE_DIR +
                          "/tools/screenshot.sh' '" + PETSHOP_EXE + "' '" + out.string() +
                          "' --device ios --scene " + Quarn::kUiDemoScene + " --frames 5 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;
  const Picture pic = petshop::testing::loadPicture(out.string());
  std::filesystem::remove(out);

  const engine::DeviceProfile& phone = engine::deviceProfile(engine::RuntimePlatform::IPhonePlayer);
  // The picture has the phone's own pixels, whatever the window's size.
  ASSERT_EQ(pic.width, phone.width);
  ASSERT_EQ(pic.height, phone.height);

  // Picture rows run from the top; the safe area is measured from the bottom.
  const float scale = float(pic.height) / float(phone.height);
  const int notch = int(std::floor((float(phone.height) - phone.safeArea.yMax()) * scale));
  const int indicator = int(std::floor(phone.safeArea.y * scale));
  ASSERT_GT(notch, 4);
  ASSERT_GT(indicator, 4);
  int stray = 0;
  for (int x = 0; x < pic.width; ++x) {
    for (int y = 0; y < notch - 1; ++y) stray += !isClear(pic.at(x, y));
    for (int y = pic.height - indicator + 1; y < pic.height; ++y) stray += !isClear(pic.at(x, y));
  }
  EXPECT_EQ(stray, 0);
  // Just inside the safe area the demo's backdrop begins, at both ends.
  EXPECT_FALSE(isClear(pic.at(pic.width / 2, notch + 2)));
  EXPECT_FALSE(isClear(pic.at(pic.width / 2, pic.height - indicator - 3)));
}

}  // namespace
