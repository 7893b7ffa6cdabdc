/*
 * Two components that change scene, one on a click and one on the platform's back key. Both prefer
 * a scene name given as text and otherwise use the name of their enum value, then hand it to the
 * shared scene loader. The key component listens only between onEnable and onDisable.
 */
#include "game/ui/scene_buttons.h"

#include "engine/data/registry.h"
#include "engine/platform/application.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/enum_names.h"
#include "quarn/shell/key_listener.h"

namespace petshop {

std::string GoToSceneButton::TargetName() const {
  return safeTarget.empty() ? Quarn::EnumName(target) : safeTarget;
}

void GoToSceneButton::Click(engine::ui::PointerEventData&) {
  // Done before the switch is requested, so the mode is already 0 when the next scene begins.
  if (resetGameMode) Quarn::AnalyticsManager::game_mode = 0;
  Quarn::SceneLoaderBase::SwitchToScene(TargetName(), -1);
}

std::string SwitchBackToScene::TargetName() const {
  return sceneName.empty() ? Quarn::EnumName(target_scene) : sceneName;
}

// onDisable builds an action from the same object and method, which is how the listener added here
// is found again.
void SwitchBackToScene::onEnable() {
  Quarn::KeyListener::AddKey(engine::Application::backKey(),
                             Quarn::KeyListener::KeyAction::bind(this, &SwitchBackToScene::OnKey));
}

void SwitchBackToScene::onDisable() {
  // The key stays watched: others may listen for it too.
  Quarn::KeyListener::RemoveOnKeyPressed(
      Quarn::KeyListener::KeyAction::bind(this, &SwitchBackToScene::OnKey));
}

void SwitchBackToScene::OnKey(engine::Key key) {
  // Any other key passed to this listener is ignored.
  if (key == engine::Application::backKey())
    Quarn::SceneLoaderBase::SwitchToScene(TargetName(), -1);
}

void RegisterSceneButtonTypes() {
  engine::registerEnum<Scenes>({{"None", Scenes::None},
                                {"MainMenu", Scenes::MainMenu},
                                {"RateMeScene", Scenes::RateMeScene},
                                {"SampleScene", Scenes::SampleScene}});
  engine::registerComponent<GoToSceneButton>("GoToSceneButton", [](auto& t) {
    t.field("safeTarget", &GoToSceneButton::safeTarget)
        .field("resetGameMode", &GoToSceneButton::resetGameMode)
        .field("target", &GoToSceneButton::target);
  });
  engine::registerComponent<SwitchBackToScene>("SwitchBackToScene", [](auto& t) {
    t.field("sceneName", &SwitchBackToScene::sceneName)
        .field("target_scene", &SwitchBackToScene::target_scene);
  });
}

}  // namespace petshop
