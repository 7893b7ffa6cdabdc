/*
 * Checks what an interstitial offer does to a scene transition: a shown ad must hold the loader in
 * the old scene until it closes, and a refused one must cost no frames. The network and manager
 * are created first, then the offer is registered with the loader, and then a switch from A to B
 * is run.
 */
#include "ads_fixture.h"
#include "quarn/ads/interstitial_offers.h"
#include "scenes_fixture.h"

namespace Quarn {
namespace {

using Mediation::AdFormat;
using Mediation::LocalAdNetwork;

// The empty list restricts nothing, so the offer applies to the switch to B.
struct EveryScene : InterstitialAdsBaseOffer {
  std::vector<std::string> ScenesList() const override { return {}; }
};

// A scene transition with the interstitial offer, on an emulated phone.
class AdsManagerTransition : public testing::ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    testing::ResetAds();
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    auto values = std::make_shared<testing::HeldConfigService>();
    // The lambda keeps the service alive; it is ready at once and holds no values.
    RemoteConfig::SetServiceFactory([values] { return values; });
  }
  void TearDown() override {
    testing::ResetAds();
    ScenesTest::TearDown();
  }
  // With `fills` false the manager exists but its ads never load, so a show is refused.
  void Create(bool fills) {
    Mediation::LocalAdNetworkSettings s;
    for (auto& f : s.formats) f.fill = fills, f.fill_delay = 0, f.display_seconds = 0;
    network = std::make_shared<LocalAdNetwork>(s);
    Mediation::Service::Install(network);
    AdsManager::CreateManager();
    step(2);
  }
  // Frames from the switch until the loader is idle in B.
  uint64_t SwitchFramesToB() {
    StartIn("A");
    const uint64_t start = Frame();
    SceneLoaderBase::SwitchToScene("B");
    EXPECT_TRUE(StepUntilIdle());
    EXPECT_EQ(Active(), "B");
    return Frame() - start;
  }
  std::shared_ptr<LocalAdNetwork> network;
};

TEST_F(AdsManagerTransition, ACoveredTransitionContinuesOnlyAfterTheInterstitialCloses) {
  Create(true);
  SceneLoaderBase::AddOffer(std::make_shared<EveryScene>());
  StartIn("A");
  SceneLoaderBase::SwitchToScene("B");
  // The limit of 120 frames turns a missing ad into a failure instead of an endless wait.
  ASSERT_TRUE(runner().runUntil([&] { return network->visibleAd().has_value(); }, 120));
  step(120);  // the ad stays until it is closed
  EXPECT_TRUE(SceneLoaderBase::IsLoadingLevel());
  EXPECT_EQ(Active(), "A");
  ASSERT_TRUE(network->Close());
  ASSERT_TRUE(StepUntilIdle());
  EXPECT_EQ(Active(), "B");
  EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
}

TEST_F(AdsManagerTransition, ARefusedInterstitialDelaysNothing) {
  Create(false);
  SwitchFramesToB();  // the first transition also makes the cover
  // The baseline is measured before the offer is added, so a difference between the two counts
  // could only come from the offer.
  const uint64_t without = SwitchFramesToB();
  SceneLoaderBase::AddOffer(std::make_shared<EveryScene>());
  const uint64_t refused = SwitchFramesToB();
  EXPECT_EQ(network->acceptedShows(), 0);
  EXPECT_EQ(refused, without);
}

}  // namespace
}  // namespace Quarn
