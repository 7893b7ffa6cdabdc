/*
 * Adds a list of forbidden scenes to the shared banner rule and registers a startup routine that
 * creates the lifecycle after the first scene.
 */
#include "game/ui/small_banner_lifecycle.h"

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
  Quarn::BaseBannerLifecycle::Create<SmallBannerLifecycle>();
}

void SmallBannerLifecycle::RegisterStartupRoutine() {
  Quarn::StartupRoutines::Register(kRoutineName, Quarn::StartupPhase::AfterFirstScene,
                                   [] { Init(); });
}

}  // namespace petshop
