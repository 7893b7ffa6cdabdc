/*
 * Builds a small demo scene in code: a camera, a canvas, and a safe area holding a title, two rows
 * of controls and a scroll view. Each parent is created before its children, because the
 * constructor calls take the parent's rectangle and hand back the new one for the next step. The
 * vertical positions are fixed numbers, so moving one row means checking those below it.
 */
#include "quarn/shell/ui_demo_scene.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/safe_area_container.h"

namespace Quarn {

namespace {
using engine::ui::Rect;
using engine::ui::RectTransform;
using CC = CanvasConstructor;

// Rows share their width out equally among their controls.
RectTransform* row(RectTransform* parent, float positionY) {
  RectTransform* r = CC::AddHorizontal(parent, 90, positionY);
  auto* group = r->object().getComponent<engine::ui::HorizontalLayoutGroup>();
  group->controlChildWidth = true;
  group->controlChildHeight = true;
  return r;
}
}  // namespace

void BuildUiDemoScene(engine::Engine& eng) {
  engine::SceneObject* camObject = eng.createObject("Main Camera");
  camObject->setTag("MainCamera");
  camObject->transform().setPosition({0, 0, -10});
  auto* cam = camObject->addComponent<engine::Camera>();
  cam->projection = engine::Camera::Projection::Orthographic;
  cam->clearColor = kUiDemoClearColor;

  RectTransform* canvas = nullptr;
  CC::CreateCanvas("DemoCanvas", engine::ui::RenderMode::ScreenSpaceOverlay, canvas);
  canvas->object().getComponent<engine::ui::CanvasScaler>()->referenceResolution = {700, 700};

  // Everything lives in the safe area; its plain backdrop shows where that is.
  RectTransform* safe = nullptr;
  CC::AddObject("SafeArea", canvas, safe)->addComponent<engine::ui::Image>()->color =
      engine::Color(0.93f, 0.94f, 0.96f, 1);
  safe->stretchToParent();
  safe->object().addComponent<SafeAreaContainer>();

  CC::AddText("<b>Code-built UI</b>", safe, 60, 15);

  RectTransform* buttons = row(safe, 85);
  for (const char* label : {"Rate app", "Clear data", "Close"})
    CC::AddButton(buttons, label, [] {});

  RectTransform* toggles = row(safe, 185);
  // The toggle starts from the current debug state, so it agrees with what its callback switches.
  CC::AddToggle(toggles, "Debug Quarn", QuarnDebugExtensions::HiddenMenuToggleState(),
                [](bool on) { QuarnDebugExtensions::SetAllFromHiddenMenu(on); });
  CC::AddToggle(toggles, "Music", true, {});
  CC::AddToggle(toggles, "Vibration", false, {});

  // A scroll view filling the rest, with more lines than fit.
  constexpr int kLines = 24;
  constexpr float kLine = 56;
  RectTransform* view = nullptr;
  // The content height is 24 * 56 + 10 = 1354, so changing the line count resizes the scroll range
  // too.
  RectTransform* content = CC::AddRectView(safe, kLines * kLine + 10, view);
  view->setAnchors({0, 0}, {1, 1});
  view->setOffsetMin({10, 10});
  // The second row ends at 185 + 90 = 275, so a top inset of 290 leaves a gap of 15 below it.
  view->setOffsetMax({-10, -290});
  // Each label is 46 high in a step of 56, leaving 10 between lines. The last one starts at 5 + 23
  // * 56 = 1293.
  for (int i = 0; i < kLines; ++i)
    CC::AddText("Line " + std::to_string(i + 1) + " of the scroll view", content, kLine - 10,
                5 + float(i) * kLine);
}

}  // namespace Quarn
