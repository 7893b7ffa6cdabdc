#pragma once
// The advert scene offers: an interstitial between scenes, and a promotional interstitial
// (for players with ads switched off) after chosen scenes. The scene transition asks them, in
// priority order, when the screen is covered; an offer that answers ShowWithAds has started a
// full-screen ad and the transition waits until it is no longer visible.
//
//   class InterstitialAdsOffer : public InterstitialAdsBaseOffer {
//     std::vector<std::string> ScenesList() const override { return {"RateMeScene"}; }
//   };

#include <string>
#include <vector>

#include "quarn/core/scene_offer.h"

namespace Quarn {

class InterstitialAdsBaseOffer : public ISceneOffer {
 public:
  bool IsEmpty() const override { return false; }
  bool IsValid() const override { return true; }
  int32_t priority() const override { return -300; }
  // ShowWithAds when an interstitial was handed to the network (or one is already visible).
  OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
  // The scenes after which no interstitial is shown.
  std::vector<std::string> ScenesList() const override = 0;
  std::optional<std::string> OfferScene() const override { return std::nullopt; }

  // Not when leaving "InitScene" or a scene of ScenesList().
  virtual bool CanBeShown(const std::string& current_scene) const;
  virtual void OnShow(const std::string& /*current_scene*/) {}
};

class PremiumInterAdBaseOffer : public ISceneOffer {
 public:
  bool IsEmpty() const override { return ScenesList().empty(); }
  bool IsValid() const override { return true; }
  int32_t priority() const override { return -290; }
  // On the promotional manager.
  OfferReply TryShow(const std::string& current_scene, const std::string& target_scene) override;
  // The scenes after which the promotional interstitial is shown.
  std::vector<std::string> ScenesList() const override = 0;
  std::optional<std::string> OfferScene() const override { return std::nullopt; }

  // Only when additional ads are not allowed, and only when leaving a scene of ScenesList()
  // other than "InitScene".
  virtual bool CanBeShown(const std::string& current_scene) const;
  virtual void OnShow(const std::string& /*current_scene*/) {}
};

}  // namespace Quarn
