#include "quarn/shell/hidden_information.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/registry.h"
#include "engine/data/scene_manager.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/world_label.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn/shell/access_gate_window.h"
#include "quarn/shell/hidden_window.h"

namespace Quarn {

namespace {

// The scene under the code screen: kept as it was, paused and out of sight, until the code
// opens the menu (then it is unloaded) or "Cancel" gives it back.
struct CoveredScene {
  engine::Scene* scene = nullptr;
  std::string name;
  float timeScale = 1;
  std::vector<engine::Ref<engine::Component>> switchedOff;  // cameras, listeners, canvases, labels
};

struct MenuState {
  CoveredScene covered;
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
  // Gives up this share when the object is destroyed, without waiting for the component's own
  // destructor.
  void onDestroy() override { window.reset(); }
  const char* typeName() const override { return "HiddenInformation.WindowHolder"; }
};

// Exactly four ASCII digits, so a shorter number has to be written with leading zeros.
bool IsAccessCode(const std::string& code) {
  return code.size() == 4 &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void Cover(engine::Scene& scene) {
  CoveredScene& c = menu().covered;
  c.scene = &scene;
  c.name = scene.name();
  engine::Engine& eng = engine::Engine::get();
  c.timeScale = eng.time().timeScale;
  eng.time().timeScale = 0;
  c.switchedOff.clear();
  scene.forEachObject([&](engine::SceneObject& o) {
    for (auto& comp : o.components()) {
      engine::Component* k = comp.get();
      if (!k->enabled()) continue;
      if (k->as<engine::Camera>() || k->as<engine::AudioListener>() ||
          k->as<engine::ui::Canvas>() || k->as<engine::ui::WorldLabel>()) {
        k->setEnabled(false);
        c.switchedOff.push_back(k->ref<engine::Component>());
      }
    }
  });
}

// The covered scene is still loaded (a scene change meanwhile ends the cover).
engine::Scene* CoveredStillThere() {
  CoveredScene& c = menu().covered;
  if (!c.scene) return nullptr;
  for (engine::Scene* s : engine::Engine::get().scenes())
    if (s == c.scene && s->name() == c.name) return s;
  return nullptr;
}

void Uncover() {
  CoveredScene& c = menu().covered;
  engine::Engine& eng = engine::Engine::get();
  engine::SceneManager& scenes = engine::SceneManager::of(eng);
  engine::Scene* scene = CoveredStillThere();
  if (!scene) {
    // Nothing to give back: the remembered scene loads afresh.
    if (!c.name.empty()) scenes.loadSceneAsync(c.name);
    c = {};
    return;
  }
  for (auto& ref : c.switchedOff)
    if (engine::Component* k = ref.get()) k->setEnabled(true);
  eng.time().timeScale = c.timeScale;
  engine::Scene* menuScene = scenes.findScene(HiddenInformation::kMenuSceneName);
  scenes.setActiveScene(*scene);
  if (menuScene) scenes.unloadSceneAsync(*menuScene);
  c = {};
}

void UnloadCovered() {
  CoveredScene& c = menu().covered;
  engine::Engine& eng = engine::Engine::get();
  if (engine::Scene* scene = CoveredStillThere()) {
    eng.time().timeScale = c.timeScale;
    engine::SceneManager::of(eng).unloadSceneAsync(*scene);
  }
  c = {};
}

}  // namespace

AtomicEvent<engine::ui::RectTransform&> HiddenInformation::onCreateGUI;
std::atomic<bool> HiddenInformation::isOpened{false};

void HoldWindowOn(engine::SceneObject& object, std::shared_ptr<void> window) {
  object.addComponent<WindowHolder>()->window = std::move(window);
}

// An empty result means there is no usable code, and ShowAccessWindow takes it as a refusal. The
// flag keeps the error to one log line until Reset.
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
  // The comparison is strict: were kClicksBeforeOpen 3, the fourth click of a series would open
  // the gate.
  if (clicksInRow > kClicksBeforeOpen) {
    // A reset left pending would zero the count of the next series partway through.
    resetCall_.stop();
    clicksInRow = 0;
    ShowAccessWindow();
  }
}

void HiddenInformation::onDisable() {
  resetCall_.stop();
  // Only a click at zero starts the timer, so a count kept here with its timer stopped would never
  // expire.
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
  // Behind the code screen the scene only waits: "Cancel" gives it back as it was (the hero
  // where he stood), and only the right code ends it.
  if constexpr (engine::Application::kIsEditor)
    scenes.unloadSceneAsync(previous);
  else
    Cover(previous);

  engine::SceneObject* camera = eng.createObject("Camera");
  camera->addComponent<engine::AudioListener>();
  auto* cam = camera->addComponent<engine::Camera>();
  cam->clear = engine::Camera::Clear::Color;
  cam->clearColor = kCameraColor;
  cam->cullingMask = 0;  // only the colour: the scene waiting under the code screen stays unseen

  if constexpr (engine::Application::kIsEditor) {
    ShowWindow(sceneName);
  } else {
    auto gate = AccessGateWindow::Open<AccessWindow>(
        code,
        [](const std::string& scene) {
          UnloadCovered();
          ShowWindow(scene);
        },
        sceneName, true);
    gate->OnCancel = [] {
      if (auto open = menu().gate.lock()) open->DestroyWindow();
      Uncover();
    };
    menu().gate = gate;
  }
}

void HiddenInformation::ShowWindow(const std::string& backToSceneName) {
  engine::ui::RectTransform* canvas = CanvasConstructor::CreateSimpleCanvas();
  menu().window = HiddenWindow::Open(canvas, backToSceneName);
}

std::shared_ptr<AccessGateWindow> HiddenInformation::currentGate() {
  return menu().gate.lock();
}

// Null once the window is gone, as the state holds no share in it.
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
  menu().covered = {};
  menu().gate.reset();
  menu().window.reset();
  menu().dataCleared.Clear();
  menu().codeProblemLogged = false;
  onCreateGUI.Clear();
  isOpened = false;
}

}  // namespace Quarn
