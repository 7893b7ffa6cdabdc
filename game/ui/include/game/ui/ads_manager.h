#pragma once
// The game's door to the advertising service. Until the service exists the request is only
// logged; a handler can be installed to take it over (the service, or a test).

#include <functional>

namespace petshop {

class AdsManager {
 public:
  // Asks for an interstitial advert.
  static void ShowInterstitial();

  using Handler = std::function<void()>;
  // Replaces what ShowInterstitial does; an empty handler restores the logging default.
  static void SetInterstitialHandler(Handler handler);
};

}  // namespace petshop
