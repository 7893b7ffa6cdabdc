#pragma once
// The game's advert offers. An interstitial shows on every scene change except when leaving
// the rate-me scene or the scene numbered 3 (not part of this game); the promotional
// interstitial lists no scene, so it is empty and never registered.

#include <string>
#include <vector>

#include "game/ui/scene_loader.h"
#include "quarn/ads/interstitial_offers.h"

namespace petshop {

class InterstitialAdsOffer final : public Quarn::InterstitialAdsBaseOffer {
 public:
  std::vector<std::string> not_allowed_interstitial{Quarn::EnumName(Scenes::RateMeScene),
                                                    Quarn::EnumName(Scenes(3))};
  std::vector<std::string> ScenesList() const override { return not_allowed_interstitial; }
};

class PremiumInterAdOffer final : public Quarn::PremiumInterAdBaseOffer {
 public:
  std::vector<std::string> showInterAfterScenes;
  std::vector<std::string> ScenesList() const override { return showInterAfterScenes; }
};

}  // namespace petshop
