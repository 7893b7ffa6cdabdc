#pragma once
// Scene switching from the UI: a button that goes to a scene, and a component that goes to a
// scene when the back key (Escape) is pressed.

#include <string>

#include "engine/input/input.h"
#include "game/ui/scene_loader.h"
#include "quarn/shell/click_handlers.h"

namespace petshop {

class GoToSceneButton : public Quarn::PointerClickBase {
 public:
  std::string safeTarget;  // a scene name; when empty, `target` names the scene
  bool resetGameMode = false;
  Scenes target = Scenes::None;

  // The scene a click goes to.
  std::string TargetName() const;
  const char* typeName() const override { return "GoToSceneButton"; }

 protected:
  void Click(engine::ui::PointerEventData& eventData) override;
};

class SwitchBackToScene : public engine::Component {
 public:
  std::string sceneName;  // when empty, `target_scene` names the scene
  Scenes target_scene = Scenes::None;

  std::string TargetName() const;
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "SwitchBackToScene"; }

 private:
  void OnKey(engine::Key key);
};

void RegisterSceneButtonTypes();

}  // namespace petshop
