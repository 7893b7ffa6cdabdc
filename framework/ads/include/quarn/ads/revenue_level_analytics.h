#pragma once
// Ad revenue milestones: analytics events sent once per installation when the measured value
// (the lifetime ad revenue on iOS, the impression depth elsewhere) first reaches a threshold.
// The thresholds come from remote configuration: under ConfigKey(), a JSON object that maps
// an event name to a number, e.g. {"ad_depth_10": 10, "ad_depth_50": 50}.
//
// Each impression settles at most one milestone, the highest reached: its event is sent
// (unless its flag says it was sent in an earlier run) and it leaves the table. Milestone names
// are data: they become event names and preference keys, never paths.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/ads/mediation.h"

namespace Quarn {

class RevenueLevelAnalytics {
 public:
  using Config = std::vector<std::pair<std::string, double>>;  // highest threshold first

  static constexpr const char* kPrefPrefix = "quarnAdsAnalytic";  // + milestone name: 1 = sent
  static constexpr const char* kCurrency = "USD";

  // "QuarnAdsRevenueLevel" on iOS, "QuarnAdsDepthLevel" elsewhere.
  static std::string ConfigKey();
  // Reads the table once remote configuration is ready (at once when it already is).
  static void Init();
  // One impression; does nothing until the table was read.
  static void Collect(const Mediation::ImpressionData& meta);
  static const std::optional<Config>& config();
  static void Reset();
};

}  // namespace Quarn
