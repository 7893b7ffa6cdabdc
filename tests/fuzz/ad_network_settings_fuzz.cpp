// The local ad network's settings: any text gives settings the network can run with; a problem
// is one line naming the source and never repeats a value of the file.

#include <cmath>

#include "fuzz_target.h"
#include "quarn/ads/local_ad_network.h"

PETSHOP_FUZZ_TARGET(ad_network_settings) {
  std::string problem;
  const std::string text = fuzz::text(data, size);
  const auto s = Quarn::Mediation::LocalAdNetworkSettings::FromJson(text, "fuzz.json", &problem);
  if (!problem.empty()) {
    if (problem.find("fuzz.json") != 0 || problem.find('\n') != std::string::npos)
      fuzz::fail("a problem that does not name the source in one line: " + problem);
    for (const auto& f : s.formats)
      if (f.fill) fuzz::fail("broken settings that still fill");
  }
  for (const auto& f : s.formats) {
    for (float t : {f.fill_delay, f.display_seconds})
      if (!std::isfinite(t) || t < 0) fuzz::fail("a time that is negative or not finite");
    if (!std::isfinite(f.revenue) || f.revenue < 0) fuzz::fail("a revenue below 0");
    if (f.depth < 1) fuzz::fail("an impression that counts for nothing");
  }
  if (s.manager_count < 0 || s.interstitial_interval < 0 || s.first_session_delay < 0)
    fuzz::fail("a negative count");
  return 0;
}
