/*
 * Keeps one replaceable handler for interstitial requests. ShowInterstitial calls it when set and
 * otherwise just logs, so callers need no check of their own.
 */
#include "game/ui/ads_manager.h"

#include "engine/core.h"

namespace petshop {

namespace {
AdsManager::Handler& handler() {
  static AdsManager::Handler h;
  return h;
}
}  // namespace

void AdsManager::SetInterstitialHandler(Handler h) {
  handler() = std::move(h);
}

void AdsManager::ShowInterstitial() {
  if (handler()) {
    handler()();
    return;
  }
  engine::Log::info("ads: an interstitial advert would be shown now (no advertising service)");
}

}  // namespace petshop
