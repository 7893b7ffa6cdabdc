#include "quarn/shell/hidden_information.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/data/scene_manager.h"
#include "engine/render/camera.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/hidden_window.h"

namespace Quarn {

namespace {

struct MenuState {
  std::weak_ptr<AccessGateWindow> gate;
  std::weak_ptr<HiddenInformation::HiddenWindow> window;
  SafeEvent<> dataCleared;
  bool codeProblemLogged = false;
};
MenuState& menu() {
  static MenuState s;
  return s;
}

// Keeps a code-built window alive for as long as its object.
class WindowHolder final : public engine::Component {
 public:
  std::shared_ptr<void> window;
  void onDestroy() override { window.reset(); }
  const char* typeName() const override { return "HiddenInformation.WindowHolder"; }
};

bool IsAccessCode(const std::string& code) {
  return code.size() == 4 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

AtomicEvent<engine::ui::RectTransform&> HiddenInformation::onCreateGUI;
std::atomic<bool> HiddenInformation::isOpened{false};

void HoldWindowOn(engine::SceneObject& object, std::shared_ptr<void> window) {
  object.addComponent<WindowHolder>()->window = std::move(window);
}

std::string HiddenInformation::passValue() {
  const std::string& code = QuarnSettings::settings().hidden_menu_access_code;
  if (IsAccessCode(code)) return code;
  if (!menu().codeProblemLogged) {
    menu().codeProblemLogged = true;
    // The value itself stays out of the log, even a wrong one.
    engine::Log::error(
        "hidden menu: the setting hidden_menu_access_code in Resources/ProjectSettings.json is " +
        std::string(code.empty() ? "missing" : "not four digits") + "; the menu stays locked");
  }
  return {};
}

void HiddenInformation::Click() {
  if (!active) return;
  if (clicksInRow == 0) {
    // The series ends 8 s after its first click; the wait dies with this component.
    resetCall_ = startRoutine(
        [](HiddenInformation* self) -> engine::Routine {
          co_await engine::realSeconds(kResetSeconds);
          self->clicksInRow = 0;
        }(this),
        "HiddenInformation.reset");
  }
  ++clicksInRow;
  if (clicksInRow > kClicksBeforeOpen) {
    resetCall_.stop();
    clicksInRow = 0;
    ShowAccessWindow();
  }
}

void HiddenInformation::onDisable() {
  resetCall_.stop();
  clicksInRow = 0;
}

void HiddenInformation::ShowAccessWindow() {
  if (SceneLoaderBase::IsLoadingLevel()) {
    engine::Log::warning("hidden menu: not opened while a scene transition runs");
    return;
  }
  engine::Engine& eng = engine::Engine::get();
  engine::SceneManager& scenes = engine::SceneManager::of(eng);
  engine::Scene& previous = scenes.activeScene();
  const std::string sceneName = previous.name();
  if (sceneName == kMenuSceneName) return;  // already there
  std::string code;
  if constexpr (!engine::Application::kIsEditor) {
    code = passValue();
    if (code.empty()) return;
  }
  engine::Scene* menuScene = scenes.findScene(kMenuSceneName);
  if (!menuScene) menuScene = &scenes.createScene(kMenuSceneName);
  scenes.setActiveScene(*menuScene);
  scenes.unloadSceneAsync(previous);

  engine::SceneObject* camera = eng.createObject("Camera");
  camera->addComponent<engine::AudioListener>();
  auto* cam = camera->addComponent<engine::Camera>();
  cam->clear = engine::Camera::Clear::Color;
  cam->clearColor = kCameraColor;

  if constexpr (engine::Application::kIsEditor) {
    ShowWindow(sceneName);
  } else {
    menu().gate = AccessGateWindow::Open<AccessWindow>(
        code, [](const std::string& scene) { ShowWindow(scene); }, sceneName, true);
  }
}

void HiddenInformation::ShowWindow(const std::string& backToSceneName) {
  engine::ui::RectTransform* canvas = CanvasConstructor::CreateSimpleCanvas();
  menu().window = HiddenWindow::Open(canvas, backToSceneName);
}

std::shared_ptr<AccessGateWindow> HiddenInformation::currentGate() {
  return menu().gate.lock();
}

std::shared_ptr<HiddenInformation::HiddenWindow> HiddenInformation::currentWindow() {
  return menu().window.lock();
}

SafeEvent<>& HiddenInformation::OnDataCleared() {
  return menu().dataCleared;
}

void RegisterHiddenMenuTypes() {
  engine::registerComponent<HiddenInformation>(
      "HiddenInformation", [](auto& t) { t.field("active", &HiddenInformation::active); });
}

void HiddenInformation::Reset() {
  menu().gate.reset();
  menu().window.reset();
  menu().dataCleared.Clear();
  menu().codeProblemLogged = false;
  onCreateGUI.Clear();
  isOpened = false;
}

}  // namespace Quarn
