// The OpenGL renderer in a real window on a virtual display (started by the fixture): the
// blend modes, textures and their re-upload, sub-mesh materials, canvas clipping and the
// draws that are joined into one, read back as pixels.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/window.h"
#include "engine/ui/draw_list.h"
#include "engine_fixture.h"

// Under AddressSanitizer, the system's GL driver keeps allocations until the process ends;
// leak reports about them would say nothing about this code.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace engine {
namespace {

// Starts Xvfb on a display it picks itself; empty when it cannot.
std::string startXvfb(pid_t& pid) {
  // The pipe carries the display number back from Xvfb; its write end stays open across exec
  // because pipe() sets no close-on-exec flag.
  int fds[2];
  if (pipe(fds) != 0) return {};
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    // With -displayfd, Xvfb chooses a free display and writes its number and a newline to that
    // descriptor once it accepts connections, so the parent needs no fixed number and no sleep.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten",
           "tcp", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit ends the child without running the exit handlers or
    // flushing the buffers it inherited from the test process.
    _exit(127);
  }
  // The parent must drop its own write end: otherwise a child that dies early would never give end
  // of file, and the loop below would sit out its full timeout.
  close(fds[1]);
  std::string display;
  // The 10 second limit applies to each byte, not to the whole number. A timeout, end of file or
  // newline ends the loop; "99" and a newline give ":99".
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') display += c;
  close(fds[0]);
  return display.empty() ? std::string() : ":" + display;
}

class GlRendererTest : public testing::EngineTest {
 protected:
  static void SetUpTestSuite() {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) return;
    const std::string display = startXvfb(xvfb_);
    if (display.empty()) return;
    // Both variables must be in the environment before the first window opens. The second makes
    // Mesa draw in software, so no GPU is needed.
    setenv("DISPLAY", display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  }
  static void TearDownTestSuite() {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      // Collects the ended server so that it does not stay behind as a zombie.
      waitpid(xvfb_, nullptr, 0);
    }
  }

  void SetUp() override {
    EngineTest::SetUp();
    if (xvfb_ <= 0) GTEST_SKIP() << "Xvfb is not available";
    WindowConfig config;
    config.width = 320;
    config.height = 240;
    config.vsync = false;
    open(config);

    // Looking straight down at the xz plane; a white ambient light shows colours as they are.
    SceneObject* cam = create("Camera");
    cam->transform().setPosition({0, 10, 0});
    cam->transform().setEulerAngles({90, 0, 0});
    camera = cam->addComponent<Camera>();
    camera->projection = Camera::Projection::Orthographic;
    camera->orthographicSize = 5;
    camera->clearColor = Color(0, 0, 1, 1);
    auto* light = create("Light")->addComponent<DirectionalLight>();
    light->color = Color::black();
    light->ambient = Color::white();
  }
  void TearDown() override {
    if (renderer_) engine().removeSystem(renderer_.get());
    if (window_) engine().removeSystem(window_.get());
    EngineTest::TearDown();  // the components go before the GL context
    renderer_.reset();
    window_.reset();
    Screen::reset();
  }

  // (Re)opens the window with its renderer.
  void open(const WindowConfig& config) {
    if (renderer_) engine().removeSystem(renderer_.get());
    if (window_) engine().removeSystem(window_.get());
    renderer_.reset();
    window_.reset();
    std::string error;
    window_ = Window::open(config, &error);
    ASSERT_TRUE(window_) << error;
    renderer_ = window_->createRenderer();
    engine().addSystem(window_.get());
    engine().addSystem(renderer_.get());
  }
  Window* window() { return window_.get(); }
  Vec2 frameSize() {
    pixel(0, 0);
    return {float(frame_.width), float(frame_.height)};
  }

  MeshRenderer* quad(Vec3 at, std::shared_ptr<Material> m, float size = 2) {
    SceneObject* o = create("Quad");
    o->transform().setPosition(at);
    return o->addComponent<MeshRenderer>(Mesh::plane({size, size}), std::move(m));
  }
  // The colour drawn where a world point lands on the screen.
  Color pixelAt(Vec3 world) {
    const Vec3 s = camera->worldToScreenPoint(world);
    return pixel(int(s.x), int(s.y));
  }
  Color pixel(int x, int yFromBottom) {
    if (frame_.empty()) {
      EXPECT_TRUE(renderer_->readPixels(frame_));
    }
    return frame_.getPixel(x, frame_.height - 1 - yFromBottom);
  }
  void render() {
    step();
    frame_ = {};
  }
  const RenderStats& stats() const { return renderer_->stats(); }

  Camera* camera = nullptr;
  static inline pid_t xvfb_ = -1;

 private:
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  Image frame_;
};

// The tolerance of 0.02 is about 5 steps of an 8-bit channel, which covers rounding in the frame
// buffer. Alpha is not compared.
void expectColor(Color got, Color want, const char* what) {
  EXPECT_NEAR(got.r, want.r, 0.02f) << what;
  EXPECT_NEAR(got.g, want.g, 0.02f) << what;
  EXPECT_NEAR(got.b, want.b, 0.02f) << what;
}

// Fade and Transparent follow the same formula on screen: red times alpha plus blue times one
// minus alpha, so alpha 0.25 gives (0.25, 0, 0.75). The cutout rows lie on either side of the
// cutoff and show all or nothing.
TEST_F(GlRendererTest, BlendModesOverTheClearColour) {
  struct Case {
    const char* name;
    BlendMode mode;
    float alpha;
    Color expected;  // red at `alpha` over the blue background
  } cases[] = {
      {"opaque ignores alpha", BlendMode::Opaque, 0.5f, {1, 0, 0}},
      {"cutout above the cutoff", BlendMode::Cutout, 0.6f, {1, 0, 0}},
      {"cutout below the cutoff", BlendMode::Cutout, 0.4f, {0, 0, 1}},
      {"fade mixes", BlendMode::Fade, 0.25f, {0.25f, 0, 0.75f}},
      {"transparent mixes", BlendMode::Transparent, 0.5f, {0.5f, 0, 0.5f}},
  };
  // x grows before each use, so the quads are centred at -3.5, -1.5, 0.5, 2.5 and 4.5; at 1.5 wide
  // they leave gaps of 0.5.
  float x = -5.5f;
  for (const Case& c : cases) {
    auto m = std::make_shared<Material>(Color(1, 0, 0, c.alpha));
    m->setBlendMode(c.mode);
    quad({x += 2, 0, 0}, m, 1.5f);
  }
  render();
  // Starting over from the same value makes the samples hit the same centres in the same order.
  x = -5.5f;
  for (const Case& c : cases) expectColor(pixelAt({x += 2, 0, 0}), c.expected, c.name);
  expectColor(pixelAt({0, 0, 4}), {0, 0, 1}, "clear colour");
}

TEST_F(GlRendererTest, TexturesUploadAgainWhenTheirVersionChanges) {
  auto image = std::make_shared<Image>(2, 1);
  image->setPixel(0, 0, Color(1, 0, 0));
  image->setPixel(1, 0, Color(0, 1, 0));
  auto m = std::make_shared<Material>();
  m->texture = image;
  // The quad spans x from -2 to 2, one texel per half, so samples at -1.5 and 1.5 stay well away
  // from the border at 0.
  quad({0, 0, 0}, m, 4);
  render();
  expectColor(pixelAt({-1.5f, 0, 0}), {1, 0, 0}, "left texel");
  expectColor(pixelAt({1.5f, 0, 0}), {0, 1, 0}, "right texel");

  image->setPixel(0, 0, Color(1, 1, 0));
  render();
  expectColor(pixelAt({-1.5f, 0, 0}), {1, 0, 0}, "cached until the version changes");
  // Writing pixels does not touch the version; whoever edits an image must raise it for the change
  // to show.
  ++image->version;
  render();
  expectColor(pixelAt({-1.5f, 0, 0}), {1, 1, 0}, "uploaded again");
}

TEST_F(GlRendererTest, EachSubMeshDrawsWithItsMaterial) {
  auto mesh = std::make_shared<Mesh>("two quads");
  // Two quads side by side, facing up, one sub-mesh each.
  mesh->setVertices({{-3, 0, -1},
                     {-1, 0, -1},
                     {-1, 0, 1},
                     {-3, 0, 1},
                     {1, 0, -1},
                     {3, 0, -1},
                     {3, 0, 1},
                     {1, 0, 1}});
  // The order 0, 2, 1 makes the cross product of the first triangle's edges point along +y,
  // towards the camera.
  mesh->setIndices({0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6});
  // Each pair is a first index and a count, so the second quad starts at index 6.
  mesh->setSubMeshes({{0, 6}, {6, 6}});
  mesh->recalculateNormals();
  // Checked before drawing, so that wrong winding is not mistaken for a fault in material
  // selection.
  ASSERT_GT(mesh->normals()[0].y, 0.99f);
  auto* mr =
      create("Fan")->addComponent<MeshRenderer>(mesh, std::make_shared<Material>(Color(1, 1, 0)));
  // Materials pair with sub-meshes by position: this one, at index 1, colours the second quad.
  mr->materials.push_back(std::make_shared<Material>(Color(0, 1, 1)));
  render();
  expectColor(pixelAt({-2, 0, 0}), {1, 1, 0}, "first sub-mesh");
  expectColor(pixelAt({2, 0, 0}), {0, 1, 1}, "second sub-mesh");
  // A mesh seen from below is culled.
  mr->object().transform().setEulerAngles({180, 0, 0});
  // Turning about x keeps each quad's x range, so the same point is covered by a back face and
  // must show the clear colour.
  render();
  expectColor(pixelAt({-2, 0, 0}), {0, 0, 1}, "back faces");
}

// Both lists cover the whole 320 by 240 window. Green is clipped to the left half, so x 80 tests
// the stacking and x 240 tests the clip.
TEST_F(GlRendererTest, ScreenCanvasListsClipAndStackBySortingOrder) {
  auto list = [](int order, Color c, ui::ClipRect clip) {
    ui::DrawList l;
    l.sortingOrder = order;
    l.vertices = {
        {{0, 0}, {0, 0}, c}, {{320, 0}, {1, 0}, c}, {{320, 240}, {1, 1}, c}, {{0, 240}, {0, 1}, c}};
    l.indices = {0, 1, 2, 0, 2, 3};
    l.commands.push_back({nullptr, 0, 6, clip});
    return l;
  };
  // Queued in reverse: the higher sorting order still ends on top.
  ui::DrawQueue::lists().push_back(list(5, Color(0, 1, 0), {0, 0, 160, 240}));
  // An empty clip means no clipping. Half-transparent white over the blue clear colour gives (0.5,
  // 0.5, 1).
  ui::DrawQueue::lists().push_back(list(1, Color(1, 1, 1, 0.5f), {}));
  render();
  EXPECT_TRUE(ui::DrawQueue::lists().empty()) << "the renderer consumes the queue";
  expectColor(pixel(80, 120), {0, 1, 0}, "inside the clip, on top");
  expectColor(pixel(240, 120), {0.5f, 0.5f, 1}, "outside the clip: the half-white list");
}

TEST_F(GlRendererTest, EqualMeshesDrawAsOneEachInItsOwnColour) {
  const Color colours[] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}};
  for (int i = 0; i < 4; ++i)  // four meshes of equal content, four materials
    quad({-4.5f + 2 * float(i), 0, -2}, std::make_shared<Material>(colours[i]), 1.5f);
  render();
  for (int i = 0; i < 4; ++i)
    expectColor(pixelAt({-4.5f + 2 * float(i), 0, -2}), colours[i], "tint");
  EXPECT_EQ(stats().drawCalls, 1);

  // Another shape or another texture draws apart.
  quad({-3, 0, 2}, std::make_shared<Material>(Color(1, 0, 1)), 1);
  auto image = std::make_shared<Image>(1, 1);
  image->setPixel(0, 0, Color(1, 1, 1));
  auto textured = std::make_shared<Material>(Color(0.5f, 0.5f, 0.5f));
  textured->texture = image;
  quad({3, 0, 2}, textured, 1.5f);
  render();
  expectColor(pixelAt({-3, 0, 2}), {1, 0, 1}, "smaller quad");
  expectColor(pixelAt({3, 0, 2}), {0.5f, 0.5f, 0.5f}, "textured quad");
  expectColor(pixelAt({-4.5f, 0, -2}), colours[0], "first tint");
  EXPECT_EQ(stats().drawCalls, 3);
}

TEST_F(GlRendererTest, AMeshThatChangesLeavesAnEqualOneAsItWas) {
  MeshRenderer* a = quad({-3, 0, 0}, std::make_shared<Material>(Color(1, 0, 0)));
  quad({3, 0, 0}, std::make_shared<Material>(Color(0, 1, 0)));
  render();
  EXPECT_EQ(stats().drawCalls, 1) << "equal content shares its buffers";
  auto reshape = [&](const Mesh& shape) {
    a->mesh->setVertices(shape.vertices());
    a->mesh->setNormals(shape.normals());
    a->mesh->setUvs(shape.uvs());
    a->mesh->setIndices(shape.indices());
  };
  // Grown past its buffers, then shrunk back within them.
  reshape(*Mesh::plane({4, 4}, 4));
  render();
  expectColor(pixelAt({-1.5f, 0, 0}), {1, 0, 0}, "grown");
  expectColor(pixelAt({3, 0, 0}), {0, 1, 0}, "the other, where it was");
  expectColor(pixelAt({4.5f, 0, 0}), {0, 0, 1}, "the other, its old size");
  EXPECT_EQ(stats().drawCalls, 2);
  reshape(*Mesh::plane({1, 1}));
  render();
  expectColor(pixelAt({-3, 0, 0}), {1, 0, 0}, "shrunk");
  expectColor(pixelAt({-2, 0, 0}), {0, 0, 1}, "shrunk, the rest gone");
  expectColor(pixelAt({3.8f, 0, 0}), {0, 1, 0}, "the other, unchanged");
}

TEST_F(GlRendererTest, TransparentMeshesStayBackToFrontWhenEqualOnesAreApart) {
  // Far to near: red and white share a mesh; green between them has another.
  auto fade = [](Color c) {
    auto m = std::make_shared<Material>(c);
    m->setBlendMode(BlendMode::Fade);
    return m;
  };
  quad({0, 0, 0}, fade({1, 0, 0, 0.5f}), 2);
  quad({0, 1, 0}, fade({0, 1, 0, 0.5f}), 3);
  quad({0, 2, 0}, fade({1, 1, 1, 0.5f}), 2);
  render();
  expectColor(pixelAt({0, 0, 0}), {0.625f, 0.75f, 0.625f}, "red, green, then white over blue");
  EXPECT_EQ(stats().drawCalls, 3);
}

TEST_F(GlRendererTest, CanvasListsInARowDrawAsOneInTheirOrder) {
  auto list = [](int order, Color c) {
    ui::DrawList l;
    l.sortingOrder = order;
    l.vertices = {
        {{0, 0}, {0, 0}, c}, {{320, 0}, {1, 0}, c}, {{320, 240}, {1, 1}, c}, {{0, 240}, {0, 1}, c}};
    l.indices = {0, 1, 2, 0, 2, 3};
    l.commands.push_back({nullptr, 0, 6, {}});
    return l;
  };
  ui::DrawQueue::lists().push_back(list(2, Color(1, 1, 1, 0.5f)));
  ui::DrawQueue::lists().push_back(list(1, Color(1, 0, 0, 0.5f)));
  render();
  expectColor(pixel(160, 120), {0.75f, 0.5f, 0.75f}, "red, then white over blue");
  EXPECT_EQ(stats().drawCalls, 1);
}

// An emulated phone: the window has the phone's points (or less, to fit the display), the
// screen and the frame read back have the phone's pixels, drawn whole into the surface.
TEST_F(GlRendererTest, AnEmulatedScreenDrawsAtItsOwnPixelsInASmallerWindow) {
  WindowConfig phone = WindowConfig::emulating(1170, 2532, 3);
  EXPECT_EQ(phone.width, 390);
  EXPECT_EQ(phone.height, 844);
  phone.vsync = false;
  open(phone);
  EXPECT_EQ(Screen::width(), 1170);
  EXPECT_EQ(Screen::height(), 2532);
  EXPECT_LE(window()->height(), 844);
  EXPECT_NEAR(float(window()->width()) / float(window()->height()), 1170.0f / 2532, 0.01f);
  const Window::ShownRect shown = window()->shownRect();
  EXPECT_NEAR(shown.width, float(window()->width()), 2);  // whole pixels of a fitted window
  EXPECT_NEAR(shown.height, float(window()->height()), 2);

  quad({0, 0, 0}, std::make_shared<Material>(Color(1, 0, 0)));
  render();
  EXPECT_EQ(frameSize(), Vec2(1170, 2532));
  // The whole surface is drawn: the clear colour at its far corners, the quad in its middle.
  expectColor(pixel(2, 2), Color(0, 0, 1, 1), "lower left");
  expectColor(pixel(1167, 2529), Color(0, 0, 1, 1), "upper right");
  expectColor(pixelAt({0, 0, 0}), Color(1, 0, 0, 1), "middle");
}

}  // namespace
}  // namespace engine
