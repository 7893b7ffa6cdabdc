// A scene transition told to wait for the remote values arrives once they are ready, and a
// client whose endpoint never answers still lets it arrive, after the time-out.

#include "../scenes/scenes_fixture.h"
#include "loopback_server.h"
#include "remote_config_fixture.h"

namespace Quarn {
namespace {

using testing::LoopbackServer;
using testing::ManualClient;

// Remote config is reset on both sides of each test because the service factory and the update
// request go through static calls, so one test's client must not reach the next.
class RemoteConfigSceneLoadTest : public testing::ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    testing::ResetRemoteConfig();
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    StartIn("InitScene");
  }
  void TearDown() override {
    testing::ResetRemoteConfig();
    ScenesTest::TearDown();
  }
  void UseClient(std::shared_ptr<RemoteConfigClient> client) {
    // The lambda holds the client by shared pointer, so the client lives as long as the factory
    // does; repeated calls make new services around that same client.
    RemoteConfig::SetServiceFactory([client] { return std::make_shared<ConfigService>(client); });
  }
};

TEST_F(RemoteConfigSceneLoadTest, TheTransitionWaitsForTheValues) {
  auto client = std::make_shared<ManualClient>();
  UseClient(client);
  RemoteConfig::UpdateWhileSceneLoading();
  SceneLoaderBase::SwitchToScene("A");
  // Nothing has been released yet, so even 120 frames must leave InitScene active and the
  // transition pending.
  step(120);
  EXPECT_EQ(Active(), "InitScene");
  EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
  client->releaseOne();
  client->releaseOne();
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "A");
}

TEST_F(RemoteConfigSceneLoadTest, AnEndpointThatNeverAnswersDoesNotHoldTheTransition) {
  LoopbackServer server{std::make_unique<httplib::Server>()};
  RemoteConfigSettings settings;
  settings.source = server.url("/silent");
  settings.timeout = 0.3;
  UseClient(std::make_shared<LocalRemoteConfigClient>(settings,
                                                      (dir() / "remote_settings.json").string()));
  RemoteConfig::UpdateWhileSceneLoading();
  SceneLoaderBase::SwitchToScene("A");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The sleep lets real time pass between frames. The 10 s bound, far above the 0.3 s time-out,
  // turns a transition that never ends into failed expectations instead of a hang.
  while (SceneLoaderBase::IsLoadingLevel() && std::chrono::steady_clock::now() < until) {
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(Active(), "A");
  // Giving up counts as updated too: the endpoint sent nothing, yet the wait is over.
  EXPECT_TRUE(RemoteConfig::IsUpdated());
}

}  // namespace
}  // namespace Quarn
