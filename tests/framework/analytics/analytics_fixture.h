#pragma once
// The framework fixture with the analytics state reset around each case, and a recording
// stand-in for the hosted client.

#include <string>
#include <vector>

#include "engine/platform/remote_settings.h"
#include "quarn/analytics.h"
#include "quarn_fixture.h"

namespace Quarn::testing {

class AnalyticsTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    resetAnalytics();
  }
  void TearDown() override {
    resetAnalytics();
    QuarnTest::TearDown();
  }
  static void resetAnalytics() {
    AnalyticsFirebase::Reset();
    AnalyticsManager::Reset();
    engine::RemoteSettings::reset();
  }
  static void onPhone() { engine::Application::setPlatform(engine::RuntimePlatform::Android); }
};

// What the back end handed to the client, in order.
class RecordingService final : public AnalyticsService {
 public:
  struct Call {
    std::string name;
    bool withParameters;
    std::vector<AnalyticsParameter> parameters;
  };
  void LogEvent(const std::string& name) override { calls.push_back({name, false, {}}); }
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override {
    calls.push_back({name, true, parameters});
  }
  std::vector<Call> calls;
};

}  // namespace Quarn::testing
