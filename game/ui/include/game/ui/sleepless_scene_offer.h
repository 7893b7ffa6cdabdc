#pragma once
// The game's sleepless offer: the scenes in which the device must not fall asleep. The game
// lists none, so the offer is empty and never registered.

#include <string>
#include <vector>

#include "quarn/scenes/scene_offer_base.h"

namespace petshop {

class SleeplessSceneOffer final : public Quarn::SleeplessSceneBaseOffer {
 public:
  std::vector<std::string> slepless_scenes;
  std::vector<std::string> ScenesList() const override { return slepless_scenes; }
};

}  // namespace petshop
