#pragma once
// The game's banner lifecycle: the framework's small banner everywhere but on the rate-me
// scene, the scene numbered 3 (not part of this game) and the hidden menu (its code screen
// and its window, which open without a scene transition, so the change of the active scene
// is followed too). A start-up routine after the first scene makes it, and it takes over
// from the framework's default lifecycle.

#include <set>
#include <string>

#include "game/ui/scene_loader.h"
#include "quarn/ads/base_banner_lifecycle.h"
#include "quarn/shell/hidden_information.h"

namespace petshop {

class SmallBannerLifecycle final : public Quarn::SmallBannerAdLifecycle {
 public:
  static constexpr const char* kRoutineName = "SmallBannerLifecycle.Init";

  std::set<std::string> not_allowed_scenes{Quarn::EnumName(Scenes(3)),
                                           Quarn::EnumName(Scenes::RateMeScene),
                                           Quarn::HiddenInformation::kMenuSceneName};

  bool IsVisibleOnScene(const std::string& scene_name) override;

  // Reports itself done to the start-up switch, then makes the game's lifecycle active.
  static void Init();
  // Registers Init to run after the first scene (idempotent).
  static void RegisterStartupRoutine();
};

}  // namespace petshop
