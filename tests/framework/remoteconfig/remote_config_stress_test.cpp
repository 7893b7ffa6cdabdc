// The main thread adds listeners in a tight loop while the worker completes at a moment of
// its own: every listener runs exactly once, on the main thread, whichever side wins.

#include <atomic>
#include <random>

#include "remote_config_fixture.h"

namespace Quarn {
namespace {

using testing::ManualClient;
using testing::RemoteConfigTest;

TEST_F(RemoteConfigTest, StressListenersAddedWhileTheWorkerCompletesRunExactlyOnce) {
  constexpr int kRounds = 200;
  std::mt19937 random(12345);
  for (int round = 0; round < kRounds; ++round) {
    testing::ResetRemoteConfig();
    auto client = std::make_shared<ManualClient>();
    UsePhoneWith(client);
    RemoteConfig::Update();  // the service starts activating

    const auto delay = std::chrono::nanoseconds(random() % 200000);
    std::atomic<bool> go{false};
    std::thread worker([&] {
      while (!go.load()) {
      }
      const auto until = std::chrono::steady_clock::now() + delay;
      while (std::chrono::steady_clock::now() < until) {
      }
      client->releaseAllHere();
    });

    std::vector<int> runs;
    runs.reserve(600);
    bool offMainThread = false;
    int afterDone = 0;  // keep adding a while after completion is seen
    go = true;
    while (afterDone < 50 && runs.size() < 600) {
      const size_t index = runs.size();
      runs.push_back(0);
      RemoteConfig::Update(RemoteConfig::Callback([&runs, &offMainThread, index] {
        ++runs[index];
        offMainThread = offMainThread || !NextFrameCall::IsMainThread();
      }));
      if (RemoteConfig::IsUpdated()) ++afterDone;
    }
    worker.join();
    ASSERT_TRUE(RemoteConfig::IsUpdated()) << "round " << round;
    step(2);

    size_t wrong = 0;
    for (int r : runs) wrong += r != 1;
    ASSERT_EQ(wrong, 0u) << "round " << round << ": of " << runs.size()
                         << " listeners, this many did not run exactly once";
    ASSERT_FALSE(offMainThread) << "round " << round;
  }
}

}  // namespace
}  // namespace Quarn
