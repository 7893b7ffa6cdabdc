#include "quarn/shell/access_gate_window.h"

#include "engine/core/engine.h"
#include "engine/data/scene_manager.h"
#include "engine/ui/layout_group.h"

namespace Quarn {

namespace {
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

AccessGateWindow::AccessGateWindow(std::string password, SuccessFn onSuccess,
                                   std::string sceneOnCancel, bool destroyOnSuccess)
    : CanvasConstructor("AccessGate", CreateSimpleCanvas()),
      OnSuccess(std::move(onSuccess)),
      targetValue(std::move(password)),
      destroyWindowOnSuccses(destroyOnSuccess),
      returnToSceneOnCancel(std::move(sceneOnCancel)) {
  RectTransform* rt = baseTran.get();
  canvasObject = rt->object().parent();
  // In the upper part of the screen: the testers' overlay keeps its time-scale panel at the
  // left of the middle, and it takes the presses that land on it.
  rt->setAnchors({0.2f, 0.53f}, {0.8f, 0.86f});
  rt->sizeDelta = {0, 0};
  rt->anchoredPosition = {0, 0};
  // The field and the two buttons share the column, each as wide as the column (a narrow
  // child would wrap its label).
  auto* column = rt->object().addComponent<engine::ui::VerticalLayoutGroup>();
  column->spacing = 10;
  column->controlChildWidth = true;
  column->controlChildHeight = true;

  engine::ui::InputField* field = AddInputField(rt);
  field->contentType = engine::ui::InputField::ContentType::Password;  // masked
  // Digits only: anything else typed is dropped at once.
  field->onValueChanged.add([f = field->ref<engine::ui::InputField>()](const std::string& text) {
    engine::ui::InputField* in = f.get();
    if (!in) return;
    std::string digits;
    for (char c : text)
      if (IsDigit(c)) digits += c;
    if (digits != text) in->setText(digits);
  });
  passwordInput = field;
}

void AccessGateWindow::Wire() {
  RectTransform* rt = baseTran.get();
  if (!rt) return;
  // The listeners hold the window weakly, so the buttons alone do not keep it alive; the shared
  // pointer goes to HoldWindowOn.
  std::weak_ptr<AccessGateWindow> self = shared_from_this();
  enterButton = AddButton(rt, "Enter", [self] {
    if (auto gate = self.lock()) gate->Enter();
  });
  cancelButton = AddButton(rt, "Cancel", [self] {
    if (auto gate = self.lock()) gate->CancelGate();
  });
  if (engine::SceneObject* canvas = canvasObject.get()) HoldWindowOn(*canvas, shared_from_this());
}

void AccessGateWindow::Enter() {
  engine::ui::InputField* field = passwordInput.get();
  if (!OnSuccess || !field) return;
  // Compared as text: "0415" is not "415".
  if (field->text() != targetValue) return;
  // The window may go with the destroy below: keep what the call needs.
  auto keep = shared_from_this();
  SuccessFn success = OnSuccess;
  const std::string scene = returnToSceneOnCancel;
  if (destroyWindowOnSuccses) DestroyWindow();
  success(scene);
}

void AccessGateWindow::CancelGate() {
  if (OnCancel) {
    auto keep = shared_from_this();  // the call may close this window
    std::function<void()> cancel = OnCancel;
    cancel();
    return;
  }
  if (returnToSceneOnCancel.empty()) {
    DestroyWindow();
    return;
  }
  engine::SceneManager::of(engine::Engine::get()).loadSceneAsync(returnToSceneOnCancel);
}

void AccessGateWindow::DestroyWindow() {
  if (engine::SceneObject* canvas = canvasObject.get()) engine::Engine::get().destroy(canvas);
}

}  // namespace Quarn
