#pragma once
// Remote configuration on a fresh engine: the service, its factory, the default client and
// the engine's remote settings reset around each case, and a client whose completions wait
// until the test lets them go, each on a thread of its own as a worker's would.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "engine/platform/remote_settings.h"
#include "quarn/analytics/analytics_firebase.h"
#include "quarn/remoteconfig.h"
#include "quarn/scenes/scene_loader_base.h"
#include "quarn_fixture.h"

namespace Quarn::testing {

class ManualClient final : public RemoteConfigClient {
 public:
  void ActivateAsync(Completion done) override { hold(std::move(done)); }
  void FetchAndActivateAsync(Completion done) override { hold(std::move(done)); }
  ConfigValue GetValue(const std::string& key) const override {
    std::lock_guard lock(mutex_);
    auto it = values.find(key);
    return it == values.end() ? ConfigValue{}
                              : ConfigValue{it->second, ConfigValue::Source::Remote};
  }
  size_t KeyCount() const override {
    std::lock_guard lock(mutex_);
    return values.size();
  }
  std::string ActiveValuesFile() const override { return {}; }

  size_t waiting() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
  }
  // Runs the oldest waiting completion on another thread and waits for it.
  void releaseOne(bool success = true) {
    Completion done;
    {
      std::lock_guard lock(mutex_);
      ASSERT_FALSE(pending_.empty());
      done = std::move(pending_.front());
      pending_.pop_front();
    }
    std::thread([&] { done(success); }).join();
  }
  // The same on the calling thread, until nothing waits (the stress test's worker).
  void releaseAllHere() {
    for (;;) {
      Completion done;
      {
        std::lock_guard lock(mutex_);
        if (pending_.empty()) return;
        done = std::move(pending_.front());
        pending_.pop_front();
      }
      done(true);
    }
  }

  std::map<std::string, std::string> values;  // set before the service reads them

 private:
  void hold(Completion done) {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(done));
  }
  mutable std::mutex mutex_;
  std::deque<Completion> pending_;
};

inline void ResetRemoteConfig() {
  RemoteConfig::Reset();
  RemoteConfigClient::SetDefaultInstance(nullptr);
  engine::RemoteSettings::reset();
  SceneLoaderBase::Reset();
  AnalyticsFirebase::Reset();
}

class RemoteConfigTest : public QuarnTest {
 protected:
  void SetUp() override {
    QuarnTest::SetUp();
    ResetRemoteConfig();
  }
  void TearDown() override {
    ResetRemoteConfig();
    QuarnTest::TearDown();
  }
  // A phone whose service runs on `client`.
  void UsePhoneWith(std::shared_ptr<RemoteConfigClient> client) {
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    RemoteConfig::SetServiceFactory([client] { return std::make_shared<ConfigService>(client); });
  }
  // Steps frames, a little real time apart, until `done` holds or `seconds` have passed.
  template <class Done>
  bool stepUntil(Done done, double seconds = 10) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
      step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
};

}  // namespace Quarn::testing
