// The overlay runs its panels headless, takes the clicks that land on it from the canvas
// below, and survives panels that fail or change the panel list.

#include <imgui.h>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/render/overlay.h"
#include "engine/ui.h"
#include "engine_fixture.h"

namespace engine {
namespace {

class OverlayTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::reset();
    Screen::setSize(800, 600);
    Input::reset();
    engine().addSystem(&input_);
    create("EventSystem")->addComponent<ui::EventSystem>();
    // A full-screen canvas button under the overlay.
    SceneObject* canvas = create("Canvas");
    canvas->addComponent<ui::Canvas>();
    canvas->addComponent<ui::GraphicRaycaster>();
    SceneObject* back = create("Back", canvas);
    back->addComponent<ui::RectTransform>()->stretchToParent();
    back->addComponent<ui::Image>();
    back->addComponent<ui::Button>()->onClick.add([this] { ++canvasClicks; });
  }
  void TearDown() override {
    engine().removeSystem(&input_);
    Input::reset();
    EngineTest::TearDown();
  }
  // One press frame and one release frame at a point given from the top-left, as ImGui
  // counts (the engine's pointers count from the bottom-left).
  void tapTopLeft(float x, float y) {
    const Vec2 p(x, float(Screen::height()) - y);
    Input::setPointer(0, p, true);
    step();
    Input::setPointer(0, p, false);
    step();
  }
  // A window with one button at (100, 100) to (300, 160) from the top-left.
  uint64_t addButtonPanel(Overlay& overlay) {
    return overlay.addPanel([this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::SetNextWindowSize(ImVec2(200, 60));
      ImGui::Begin("Tools", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::SetCursorScreenPos(ImVec2(100, 100));
      if (ImGui::Button("Press", ImVec2(200, 60))) ++overlayClicks;
      ImGui::End();
    });
  }

  int canvasClicks = 0;
  int overlayClicks = 0;

 private:
  InputSystem input_;
};

TEST_F(OverlayTest, AClickOnTheOverlayDoesNotReachTheCanvas) {
  Overlay& overlay = Overlay::of(engine());
  addButtonPanel(overlay);
  step(2);  // a new window takes pointers from its second frame on
  tapTopLeft(200, 130);
  EXPECT_EQ(overlayClicks, 1);
  EXPECT_EQ(canvasClicks, 0);
  // Beside the overlay the canvas gets its click and the overlay nothing.
  tapTopLeft(600, 450);
  EXPECT_EQ(overlayClicks, 1);
  EXPECT_EQ(canvasClicks, 1);
  EXPECT_FALSE(overlay.tookPointer());
  EXPECT_FALSE(overlay.drawing());  // headless
}

TEST_F(OverlayTest, PanelsComeAndGoAndAFailingOneIsLoggedAndRecovered) {
  Overlay& overlay = Overlay::of(engine());
  LogCapture log;
  int calls = 0;
  uint64_t self = 0;
  // Leaves a window open and throws: the overlay closes it and logs.
  const uint64_t thrower = overlay.addPanel([] {
    ImGui::Begin("Broken");
    throw std::runtime_error("half drawn");
  });
  self = overlay.addPanel([&] {
    ++calls;
    overlay.removePanel(self);
  });
  step(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.count(LogLevel::Exception), 2u);
  EXPECT_TRUE(log.contains(LogLevel::Exception, "half drawn"));
  overlay.removePanel(thrower);
  EXPECT_EQ(overlay.panelCount(), 0u);
  // The overlay still works after the failures.
  addButtonPanel(overlay);
  step(2);
  tapTopLeft(150, 120);
  EXPECT_EQ(overlayClicks, 1);
}

}  // namespace
}  // namespace engine
