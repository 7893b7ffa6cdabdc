#pragma once
// A code-built gate: a masked field for a numeric code, "Enter" and "Cancel", on a plain canvas
// of its own. The right code calls OnSuccess with the return scene; a wrong one does nothing
// (the field keeps the digits, nothing is logged); "Cancel" calls OnCancel when one is set,
// else loads the return scene, or only closes the gate without one.
//
//   auto gate = AccessGateWindow::Open<AccessGateWindow>("0415", [](const std::string& scene) {
//     ...
//   }, "Shop", true);

#include <functional>
#include <memory>
#include <string>

#include "engine/core/handle.h"
#include "engine/ui/input_field.h"
#include "engine/ui/selectable.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/hidden_information.h"

namespace Quarn {

class AccessGateWindow : public CanvasConstructor,
                         public std::enable_shared_from_this<AccessGateWindow> {
 public:
  using SuccessFn = std::function<void(const std::string& returnScene)>;

  // Builds the gate; the window lives as long as its canvas (see Open).
  AccessGateWindow(std::string password, SuccessFn OnSuccess, std::string sceneOnCancel,
                   bool destroyWindowOnSuccses);

  // Makes a gate (or a subclass with the same constructor) and ties it to its canvas object:
  // destroying the canvas, or the scene it is in, frees the window.
  template <class Gate = AccessGateWindow>
  static std::shared_ptr<Gate> Open(std::string password, SuccessFn OnSuccess,
                                    std::string sceneOnCancel, bool destroyWindowOnSuccses) {
    auto gate = std::make_shared<Gate>(std::move(password), std::move(OnSuccess),
                                       std::move(sceneOnCancel), destroyWindowOnSuccses);
    gate->Wire();
    return gate;
  }

  SuccessFn OnSuccess;
  std::function<void()> OnCancel;  // instead of loading the return scene
  engine::Ref<engine::ui::InputField> passwordInput;
  std::string targetValue;
  bool destroyWindowOnSuccses = true;
  std::string returnToSceneOnCancel;
  engine::Ref<engine::ui::Button> enterButton;
  engine::Ref<engine::ui::Button> cancelButton;
  engine::Ref<engine::SceneObject> canvasObject;

  // "Enter": the typed text against the code, as text.
  void Enter();
  // "Cancel": OnCancel, or loads the return scene (replacing the present one), or closes the
  // gate.
  void CancelGate();
  void LoadFirstScene() { CancelGate(); }
  void DestroyWindow();

 private:
  void Wire();
};

// The gate of the hidden menu; the same window under the menu's own name.
class HiddenInformation::AccessWindow : public AccessGateWindow {
 public:
  using AccessGateWindow::AccessGateWindow;
};

// Keeps `window` alive exactly as long as `object` (the window's canvas or root).
void HoldWindowOn(engine::SceneObject& object, std::shared_ptr<void> window);

}  // namespace Quarn
