/*
 * Decides whether an interstitial offer appears on a scene and answers with a reply. Both offers
 * share one helper that asks the scene rule first, then the manager, and runs the offer's own hook
 * only once the manager has accepted the show. They differ in the manager they use and in how they
 * read the scene list.
 */
#include "quarn/ads/interstitial_offers.h"

#include <algorithm>

#include "quarn/ads/ads_manager.h"

namespace Quarn {

namespace {
constexpr const char* kInitScene = "InitScene";

bool Contains(const std::vector<std::string>& scenes, const std::string& scene) {
  return std::find(scenes.begin(), scenes.end(), scene) != scenes.end();
}

template <class Offer>
OfferReply ShowOn(Offer& offer, const AdsManager::Manager& manager, const std::string& current) {
  if (!offer.CanBeShown(current)) return OfferReply::Skipped;
  if (!AdsManager::ShowInternal(Mediation::AdFormat::Interstitial, manager))
    return OfferReply::Skipped;
  offer.OnShow(current);
  return OfferReply::ShowWithAds;
}
}  // namespace

bool InterstitialAdsBaseOffer::CanBeShown(const std::string& current_scene) const {
  // The list blocks here: a scene found in it gets no ad.
  return current_scene != kInitScene && !Contains(ScenesList(), current_scene);
}

OfferReply InterstitialAdsBaseOffer::TryShow(const std::string& current_scene,
                                             const std::string& /*target_scene*/) {
  return ShowOn(*this, AdsManager::current(), current_scene);
}

bool PremiumInterAdBaseOffer::CanBeShown(const std::string& current_scene) const {
  if (current_scene == kInitScene || AdsInterop::AllowAdditionalAd()) return false;
  // The list permits here, so an empty one means no ad on any scene.
  return Contains(ScenesList(), current_scene);
}

OfferReply PremiumInterAdBaseOffer::TryShow(const std::string& current_scene,
                                            const std::string& /*target_scene*/) {
  return ShowOn(*this, AdsManager::promo(), current_scene);
}

}  // namespace Quarn
