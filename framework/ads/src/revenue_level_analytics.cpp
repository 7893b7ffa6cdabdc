#include "quarn/ads/revenue_level_analytics.h"

#include <algorithm>

#include "quarn/analytics/analytics_manager.h"
#include "quarn/core/host.h"
#include "quarn/remoteconfig/remote_config.h"

namespace Quarn {

namespace {
std::optional<RevenueLevelAnalytics::Config>& table() {
  static std::optional<RevenueLevelAnalytics::Config> config;
  return config;
}

bool RevenueCounts() {
  return Host::platform() == RuntimePlatform::IPhonePlayer;
}

void ReadTable() {
  const auto dictionary = RemoteConfig::GetDictionary(RevenueLevelAnalytics::ConfigKey());
  if (!dictionary) return;  // no milestones this run
  RevenueLevelAnalytics::Config config;
  for (const auto& [name, value] : *dictionary) {
    // Entries that are neither an integer nor a double are skipped without stopping the rest.
    if (const auto* i = std::get_if<int64_t>(&value.value))
      config.emplace_back(name, double(*i));
    else if (const auto* d = std::get_if<double>(&value.value))
      config.emplace_back(name, *d);
  }
  // Highest threshold first, so the first match in Collect is the highest milestone reached. Equal
  // thresholds keep the dictionary's order.
  std::stable_sort(config.begin(), config.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  table() = std::move(config);
}
}  // namespace

std::string RevenueLevelAnalytics::ConfigKey() {
  return std::string("QuarnAds") + (RevenueCounts() ? "Revenue" : "Depth") + "Level";
}

void RevenueLevelAnalytics::Init() {
  RemoteConfig::Update([] { ReadTable(); });
}

void RevenueLevelAnalytics::Collect(const Mediation::ImpressionData& meta) {
  auto& config = table();
  if (!config || config->empty()) return;
  const double measured = RevenueCounts() ? meta.lifetimeRevenue : double(meta.impressionDepth);
  auto reached = std::find_if(config->begin(), config->end(),
                              [measured](const auto& entry) { return measured >= entry.second; });
  if (reached == config->end()) return;
  const std::string name = reached->first;
  config->erase(reached);
  const std::string key = kPrefPrefix + name;
  if (Host::prefs().getInt(key, 0) != 0) return;  // sent in an earlier run
  // On its way to the disk before the event goes, so that a crash cannot send it twice.
  Host::prefs().setInt(key, 1);
  Host::prefs().saveInBackground();
  AnalyticsManager::Log(name,
                        AnalyticsFields{{"value", meta.lifetimeRevenue}, {"currency", kCurrency}});
}

const std::optional<RevenueLevelAnalytics::Config>& RevenueLevelAnalytics::config() {
  return table();
}

void RevenueLevelAnalytics::Reset() {
  table().reset();
}

}  // namespace Quarn
