#pragma once
// Advertising on a fresh engine: an emulated phone, a local ad network made from settings the
// case chooses, the ads manager, the milestones, remote configuration and analytics reset
// around each case, and a log of what the ads manager announced, with the frame of each.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/ads/local_ad_network.h"
#include "quarn/ads/revenue_level_analytics.h"
#include "quarn/analytics/analytics_manager.h"
#include "quarn/remoteconfig/remote_config.h"
#include "quarn_fixture.h"

namespace Quarn::testing {

using Mediation::AdFormat;
using Mediation::LocalAdNetwork;
using Mediation::LocalAdNetworkSettings;

// Remote values held in the test: ready at once, or when the test says so.
class HeldConfigService final : public IService {
 public:
  std::string identifier() const override { return "held remote values"; }
  bool isDone() const override { return ready; }
  float progress() const override { return ready ? 1.0f : 0.0f; }
  std::string GetProgressBytesString() const override { return {}; }
  EnumeratorPtr GetEnumerator() override { return nullptr; }
  void Dispose() override {}
  bool AddOnUpdated(Callback listener) override {
    if (ready) return false;
    listeners.push_back(std::move(listener));
    return true;
  }
  void RemoveOnUpdated(const Callback&) override {}
  std::string GetString(const std::string& key) override {
    auto it = values.find(key);
    if (it == values.end()) throw RemoteConfigError(key);
    return it->second;
  }
  int32_t GetInt(const std::string& key) override { throw RemoteConfigError(key); }
  bool GetBool(const std::string& key) override { throw RemoteConfigError(key); }
  std::optional<RemoteDictionary> GetDictionary(const std::string& key) override {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return ParseRemoteDictionary(it->second);
  }
  size_t KeyCount() const override { return values.size(); }
  // The values are ready: the waiting listeners run.
  void Release() {
    ready = true;
    auto waiting = std::move(listeners);
    for (auto& l : waiting) l();
  }

  bool ready = true;
  std::map<std::string, std::string> values;  // key -> JSON text
  std::vector<Callback> listeners;
};

inline void ResetAds() {
  AdsManager::Reset();
  Mediation::Service::Reset();
  RevenueLevelAnalytics::Reset();
  RemoteConfig::Reset();
  AnalyticsManager::Reset();
}

class AdsTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    ResetAds();
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    settings = {};
    network.reset();
    for (auto& f : settings.formats) f.fill_delay = 0, f.display_seconds = 0, f.fill = true;
    UseRemoteValues({});
    Watch();
  }
  void TearDown() override {
    ResetAds();
    QuarnTest::TearDown();
  }

  // Installs a network of `settings` (the member) and creates the manager.
  LocalAdNetwork& Create() {
    network = std::make_shared<LocalAdNetwork>(settings);
    Mediation::Service::Install(network);
    AdsManager::CreateManager();
    return *network;
  }
  // The ads are loaded (the network fills on a frame after creation).
  void CreateReady() {
    Create();
    step(2);
    ASSERT_TRUE(AdsManager::current());
  }
  void UseRemoteValues(std::map<std::string, std::string> values, bool ready = true) {
    config = std::make_shared<HeldConfigService>();
    config->values = std::move(values);
    config->ready = ready;
    RemoteConfig::SetServiceFactory([c = config] { return c; });
  }

  // Every announcement, as "<frame>:<what>", from the frame the case began.
  void Watch() {
    auto note = [this](std::string what) {
      return [this, what] { events.push_back(std::to_string(Frame()) + ":" + what); };
    };
    AdsManager::OnInterstitialShown() += note("interShown");
    AdsManager::OnInterstitialClosed() += [this] {
      events.push_back(std::to_string(Frame()) + ":interClosed" +
                       (AdsInterop::isFullscreenAdVisible() ? "(flag)" : ""));
    };
    AdsManager::OnRewardedShown() += note("rewShown");
    AdsManager::OnRewardedComplete() += note("rewComplete");
    AdsManager::OnRewardedClosed() += [this] {
      events.push_back(std::to_string(Frame()) + ":rewClosed" +
                       (AdsInterop::isFullscreenAdVisible() ? "(flag)" : ""));
    };
    AdsInterop::OnFullscreenAdVisibilityChanged() +=
        [this](bool v) { events.push_back(std::to_string(Frame()) + ":flag=" + (v ? "1" : "0")); };
  }
  // The events after the given frame, with frames counted from it.
  std::vector<std::string> EventsSince(uint64_t frame) const {
    std::vector<std::string> out;
    for (const auto& e : events) {
      const uint64_t at = std::stoull(e.substr(0, e.find(':')));
      if (at >= frame) out.push_back("+" + std::to_string(at - frame) + e.substr(e.find(':')));
    }
    return out;
  }
  uint64_t Frame() { return engine().time().frameCount; }

  LocalAdNetworkSettings settings;
  std::shared_ptr<LocalAdNetwork> network;
  std::shared_ptr<HeldConfigService> config;
  std::vector<std::string> events;
};

}  // namespace Quarn::testing
