#include "game/ui/small_banner_lifecycle.h"

#include "engine/core/engine.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/startup.h"

namespace petshop {

bool SmallBannerLifecycle::IsVisibleOnScene(const std::string& scene_name) {
  // A listed scene is refused before the base rule is asked.
  if (not_allowed_scenes.count(scene_name)) return false;
  return SmallBannerAdLifecycle::IsVisibleOnScene(scene_name);
}

void SmallBannerLifecycle::Init() {
  Quarn::AwakeStatic::Done("SmallBannerLifecycle");
  std::weak_ptr<SmallBannerLifecycle> made =
      Quarn::BaseBannerLifecycle::Create<SmallBannerLifecycle>();
  // A scene made active without a transition (the hidden menu, and the level given back on
  // its Cancel) gets its banner rules at once; during a transition the screen is covered and
  // the rules wait for it to clear.
  if (engine::Engine* eng = engine::Engine::current())
    eng->onActiveSceneChanged.add([made](engine::Scene*, engine::Scene*) {
      if (auto lifecycle = made.lock()) lifecycle->RestoreImpression();
    });
}

void SmallBannerLifecycle::RegisterStartupRoutine() {
  Quarn::StartupRoutines::Register(kRoutineName, Quarn::StartupPhase::AfterFirstScene,
                                   [] { Init(); });
}

}  // namespace petshop
