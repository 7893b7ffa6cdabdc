#pragma once
// The framework fixture with the shell's types registered, the input frames running and a
// pointer to tap with.

#include "engine/input/input.h"
#include "engine/input/input_system.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_types.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/hidden_menu_extension.h"
#include "quarn/shell/orientation_monitor.h"
#include "quarn/shell/shell_types.h"
#include "quarn_fixture.h"

namespace Quarn::testing {

class ShellTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    engine::ui::registerTypes();
    RegisterShellTypes();
    engine::Input::reset();
    engine().addSystem(&input_);
    OrientationMonitor::Reset();
    HiddenMenuExtensions::Reset();
  }
  void TearDown() override {
    OrientationMonitor::Reset();
    HiddenMenuExtensions::Reset();
    engine().removeSystem(&input_);
    engine::Input::reset();
    QuarnTest::TearDown();
  }
  // A press and a release at a screen point, one frame each.
  void Tap(engine::Vec2 pixels) {
    engine::Input::setPointer(0, pixels, true);
    step();
    engine::Input::setPointer(0, pixels, false);
    step();
  }
  // The centre of a laid-out rectangle in screen pixels.
  engine::Vec2 CenterOf(engine::ui::RectTransform& rt) {
    if (engine::ui::Canvas* c = engine::ui::rootCanvasOf(rt.object())) c->updateLayout();
    return rt.localToScreen(rt.rect().center());
  }

 private:
  engine::InputSystem input_;
};

}  // namespace Quarn::testing
