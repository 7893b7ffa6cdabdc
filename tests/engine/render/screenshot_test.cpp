// Runs the game on a virtual display with the render test scene and checks the picture it
// saved: the window's size, a sky on top and a lit scene below it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "png_picture.h"

namespace {

using petshop::testing::Picture;

TEST(ScreenshotTest, RenderTestSceneUnderAVirtualDisplay) {
  if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
  const std::filesystem::path out = std::filesystem::path(PETSHOP_BINARY_DIR) /
                                    ("render_test_" + std::to_string(getpid()) + ".png");
  std::filesystem::remove(out);
  // Leak checking would report the system's GL driver, which is not ours to fix.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 bash '") + PETSHOP_SOURCE_DIR +
                          "/tools/screenshot.sh' '" + PETSHOP_BINARY_DIR + "/app/petshop' '" +
                          out.string() + "' --scene RenderTest --frames 20 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << cmd;
  ASSERT_EQ(WEXITSTATUS(status), 0) << cmd;

  const Picture pic = petshop::testing::loadPicture(out.string());
  std::filesystem::remove(out);
  ASSERT_EQ(pic.width, 1280);
  ASSERT_EQ(pic.height, 720);

  // The top row is the camera's clear colour (a light blue sky); the bottom row is ground.
  const uint8_t* sky = pic.at(640, 2);
  EXPECT_NEAR(sky[0], 140, 3);
  EXPECT_NEAR(sky[1], 191, 3);
  EXPECT_NEAR(sky[2], 242, 3);
  const uint8_t* ground = pic.at(640, 715);
  EXPECT_GT(ground[1], ground[0]);
  EXPECT_GT(ground[1], ground[2]);

  // The canvas over the scene: the balance plate (dark, translucent over the sky) in the
  // top-left corner and the joystick's handle (near white) in the lower left.
  const uint8_t* plate = pic.at(34, 30);
  EXPECT_NEAR(plate[0], 60, 8);
  EXPECT_NEAR(plate[1], 79, 8);
  EXPECT_NEAR(plate[2], 108, 8);
  const uint8_t* handle = pic.at(210, 530);
  EXPECT_GT(std::min({int(handle[0]), int(handle[1]), int(handle[2])}), 220);

  // Not blank: many colours (shading, textures, blending), most pixels not the sky.
  std::set<uint32_t> colours;
  size_t notSky = 0;
  for (int y = 0; y < pic.height; y += 2)
    for (int x = 0; x < pic.width; x += 2) {
      const uint8_t* p = pic.at(x, y);
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      if (std::abs(int(p[0]) - sky[0]) + std::abs(int(p[1]) - sky[1]) +
              std::abs(int(p[2]) - sky[2]) >
          12)
        ++notSky;
    }
  EXPECT_GT(colours.size(), 200u);
  EXPECT_GT(notSky, size_t(pic.width / 2) * size_t(pic.height / 2) / 2);
}

}  // namespace
