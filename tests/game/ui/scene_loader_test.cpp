// The game's scene loader: its scene names, the typed scene-changed event and the advert of a
// simulated transition; and the game's offer table.

#include "game/ui/scene_loader.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine_fixture.h"
#include "game/ui/interstitial_ads_offer.h"
#include "quarn/ads/ads_manager.h"
#include "quarn/scenes/scene_offer_base.h"
#include "quarn/scenes/transition_handler.h"

namespace petshop {
namespace {

// The scene loaders, the offer registry and the ads manager keep static state that outlives a
// test, so whatever one test subscribes or registers would be seen by the next if it were not
// reset.
class GameSceneLoaderTest : public engine::testing::EngineTest {
 protected:
  // The loaders and the offer registry are reset before the body as well, so a test does not
  // depend on what ran earlier in the same process.
  void SetUp() override {
    EngineTest::SetUp();
    SceneLoader::Reset();
    Quarn::SceneLoaderBase::Reset();
    Quarn::InitializeSceneOfferAttribute::Reset();
  }
  void TearDown() override {
    SceneLoader::Reset();
    Quarn::SceneLoaderBase::Reset();
    Quarn::InitializeSceneOfferAttribute::Reset();
    Quarn::AdsManager::Reset();
    EngineTest::TearDown();
  }
};

// A value without a name prints as its number, so Scenes(3) gives "3". Lookup by name accepts
// "mainmenu" in lower case and the alias NewAdsDemo, and an unknown name gives None instead of
// failing.
TEST_F(GameSceneLoaderTest, SceneNamesAndValues) {
  EXPECT_EQ(Quarn::EnumName(Scenes::SampleScene), "SampleScene");
  EXPECT_EQ(NewAdsDemo, Scenes::SampleScene);
  EXPECT_EQ(Quarn::EnumName(Scenes(3)), "3");
  EXPECT_EQ(SceneLoader::ToScenes("mainmenu"), Scenes::MainMenu);
  EXPECT_EQ(SceneLoader::ToScenes("NewAdsDemo"), Scenes::SampleScene);
  EXPECT_EQ(SceneLoader::ToScenes("Shop"), Scenes::None);
}

TEST_F(GameSceneLoaderTest, SceneChangedEventFollowsTheEngineWhileAnyoneListens) {
  std::vector<std::pair<Scenes, Scenes>> seen;
  // The same keyed delegate has to be used for adding and removing, because removal finds the
  // listener by its key.
  const auto listener = SceneLoader::OnSceneLoadedDelegate::keyed(
      this, 1, [&](Scenes from, Scenes to) { seen.emplace_back(from, to); });
  // The count is taken first and compared relatively, since the engine event may already have
  // other subscribers.
  const size_t before = engine().onActiveSceneChanged.size();
  SceneLoader::AddSceneLoaded(listener);
  EXPECT_EQ(engine().onActiveSceneChanged.size(), before + 1);

  engine::Scene& menu = engine().createScene("MainMenu");
  engine::Scene& shop = engine().createScene("Shop");
  engine().setActiveScene(menu);
  engine().setActiveScene(shop);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].second, Scenes::MainMenu);
  // "Shop" is no Scenes name, so the move from MainMenu to it is reported as MainMenu to None.
  EXPECT_EQ(seen[1], std::make_pair(Scenes::MainMenu, Scenes::None));
  EXPECT_EQ(SceneLoader::GetCurrentScene(), Scenes::None);

  SceneLoader::RemoveSceneLoaded(listener);
  EXPECT_EQ(engine().onActiveSceneChanged.size(), before);
  engine().setActiveScene(menu);
  EXPECT_EQ(seen.size(), 2u);
}

TEST_F(GameSceneLoaderTest, SimulatedTransitionAsksForAnInterstitial) {
  // Without a mediation manager the request is refused and its close follows a frame later.
  int closed = 0;
  Quarn::AdsManager::OnInterstitialClosed() += [&] { ++closed; };
  Quarn::TransitionPtr t = SceneLoader::SimulateTransition({}, true);
  auto* simulation = dynamic_cast<Quarn::SimulationTransitionHandler*>(t.get());
  ASSERT_NE(simulation, nullptr);
  ASSERT_TRUE(bool(simulation->show_ads));
  // The transition's advert callback is run by hand, then the transition is stopped, so that the
  // single frame below only has to deliver the close.
  simulation->show_ads();
  Quarn::TransitionHandler::Stop();
  step();
  EXPECT_EQ(closed, 1);
  t = SceneLoader::SimulateTransition({}, false);
  EXPECT_FALSE(bool(dynamic_cast<Quarn::SimulationTransitionHandler*>(t.get())->show_ads));
  Quarn::TransitionHandler::Stop();
}

TEST_F(GameSceneLoaderTest, OnlyTheInterstitialOfferIsRegistered) {
  RegisterSceneOffers();
  // Three entries are registered, yet the offer list ends up with one.
  ASSERT_EQ(Quarn::InitializeSceneOfferAttribute::Entries().size(), 3u);
  // The sleepless and the promotional offers list no scene: they are empty.
  const auto& offers = Quarn::SceneLoaderBase::offers_list();
  ASSERT_EQ(offers.size(), 1u);
  auto* offer = dynamic_cast<InterstitialAdsOffer*>(offers[0].get());
  ASSERT_NE(offer, nullptr);
  // "3" is the text that the nameless value Scenes(3) gets. InitScene is refused below although
  // this list does not hold it.
  EXPECT_EQ(offer->ScenesList(), (std::vector<std::string>{"RateMeScene", "3"}));
  for (const char* scene : {"InitScene", "RateMeScene", "3"})
    EXPECT_FALSE(offer->CanBeShown(scene));
  EXPECT_TRUE(offer->CanBeShown("Shop"));
}

}  // namespace
}  // namespace petshop
