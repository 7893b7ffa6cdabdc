#pragma once
// A tomato: grows on a spawner, ripens, is gathered by the hero and fired at wild pets.

#include <memory>

#include "engine/core.h"
#include "game/world/ivision_check.h"

namespace engine {
class Template;
}

namespace petshop {

class Tomato : public engine::Component, public IVisionCheck {
 public:
  enum class Mode : int32_t { grown = 0, readyForPickup = 1, pickup = 2 };

  float pickupDisplaceMod = 0.05f;  // radius of the shaking while being gathered
  float pickupPrepareTime = 1;      // seconds in the pickup cone before it is taken
  std::shared_ptr<const engine::Template> splashFX;  // where a fired tomato lands; may be empty
  Mode mode = Mode::grown;
  float pickupTimer = 0;
  bool inVision = false;

  void OnGrownComplete() { mode = Mode::readyForPickup; }
  // Leaves the splash effect where the tomato is (it outlives the tomato).
  void FireSplashFX();

  // IVisionCheck: only the hero's pickup cone sees a ripe tomato.
  void OnVisionEnter(ConeVision& v) override;
  void OnVisionLeave(ConeVision& v) override;
  bool IsVisible(ConeVision& v) override;

  void start() override { mode = Mode::grown; }
  // While seen and ripe: shakes about its spot and counts down to the pickup.
  void update() override;
  // Joins and leaves the level's live tomatoes (LevelObjects).
  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "Tomato"; }
};

}  // namespace petshop
