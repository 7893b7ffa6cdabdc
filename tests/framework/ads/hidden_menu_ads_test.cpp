// The ads panel of the hidden menu on the local ad network: the interval while it is open,
// the banner's way back to the scene's rules, the blocks' texts, placement and the show
// buttons that hide the menu.

#include "quarn/ads/hidden_menu_ads_extension.h"

#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "engine/ui/ui_types.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/shell/canvas_constructor.h"

namespace Quarn {
namespace {

using engine::ui::RectTransform;
using Mediation::AdFormat;
using Mediation::AdPosition;
using Panel = HiddenMenuAdsExtension;

// Opens the panel on a menu built here and drives it through its toggles and show methods, then
// reads back the status texts, the manager's banner position and the network's state. SetUp makes
// the adverts ready before the menu exists; Open then fills the content through the static
// OnCreateMenu and hands back the shared instance. Opening changes the service's interval and
// closing puts it back, so TearDown closes the menu before the ads fixture is torn down. Shows and
// closes take effect over later steps, so the tests step before checking the outcome.
class AdsDebugTest : public testing::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    engine::ui::registerTypes();
    settings.interstitial_interval = 30;
    settings.of(AdFormat::Rewarded).reward = false;  // the test earns the reward itself
    CreateReady();
    // A menu as the hidden menu makes it: a canvas, a scroll view, its content.
    RectTransform* canvas = CanvasConstructor::CreateSimpleCanvas();
    RectTransform* view = nullptr;
    content = CanvasConstructor::AddRectView(canvas, 100, view);
    menuRoot = &canvas->object();
  }
  void TearDown() override {
    Panel::OnClosedMenu();
    AdsTest::TearDown();
  }
  std::shared_ptr<Panel> Open() {
    const float height = Panel::OnCreateMenu(*content, 40);
    EXPECT_GT(height, 40);
    return Panel::instance();
  }
  RectTransform* MenuArea() { return content->object().parent()->getComponent<RectTransform>(); }

  RectTransform* content = nullptr;
  engine::SceneObject* menuRoot = nullptr;
};

TEST_F(AdsDebugTest, TheIntervalIsZeroWhileOpenAndTheBannerFollowsTheSceneASecondAfterClose) {
  std::string info;
  // Read before opening, while the service still has the interval of 30; once the panel is open
  // the setting is 0 and the panel holds the 30 to put back.
  Panel::AddAdsInfo(info);
  EXPECT_EQ(info,
            "Ads: <b>local-1.0</b>|Audience:<b>Mixed</b>|Inter delay:<b>30</b>|Banner "
            "refresh:<b>30</b>|Consent:<b>Undefined</b>\n");
  auto panel = Open();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(Mediation::Service::settings().interstitialInterval, 0);
  EXPECT_EQ(panel->interstiitalInterval, 30);
  // The pacing in force, not the panel's own interval.
  EXPECT_EQ(panel->pacingInfo->text,
            "Inter interval: 30 s, first session: 0 s (this one), now: less than 30 s since the "
            "last interstitial");
  EXPECT_EQ(panel->block(AdFormat::Interstitial).adReadyInfo->text, "Ready");
  EXPECT_EQ(panel->block(AdFormat::Interstitial).lastAdNetwork->text(),
            "Last Interstitial information not found");
  // The banner is the scene's (shown here); the panel hides it.
  step();
  ASSERT_TRUE(AdsManager::GetBannerVisible());
  AdsManager::HideSmallBanner();
  EXPECT_EQ(panel->block(AdFormat::Banner).adStatus->text, "Completed");
  panel.reset();

  Panel::OnClosedMenu();
  EXPECT_EQ(Panel::instance(), nullptr);
  EXPECT_EQ(Mediation::Service::settings().interstitialInterval, 30);
  // The banner hidden above stays hidden at 0.5 s and is back at 0.5 + 0.6 = 1.1 s, so the two
  // checks bracket the one-second wait.
  stepSeconds(0.5);
  EXPECT_FALSE(AdsManager::GetBannerVisible());
  stepSeconds(0.6);
  EXPECT_TRUE(AdsManager::GetBannerVisible());
}

TEST_F(AdsDebugTest, ARewardedAdClosedEarlyFailsAndAfterCompletionIsReceived) {
  auto panel = Open();
  Panel::AdFormat& rewarded = panel->block(AdFormat::Rewarded);
  panel->ShowRewarded();
  EXPECT_FALSE(menuRoot->activeSelf());
  step(2);
  ASSERT_EQ(network->visibleAd(), AdFormat::Rewarded);
  EXPECT_EQ(rewarded.adStatus->text, "Visible");
  // No CompleteReward came before this close, so it counts as a failure. Below, the reward is
  // earned while the advert is still open, and the text goes from Completed to Reward received
  // after the close.
  network->Close();
  step(3);
  EXPECT_EQ(rewarded.adStatus->text, "Reward failed");
  EXPECT_TRUE(menuRoot->activeSelf());  // back after the advert, whatever its end

  network->SetReady(AdFormat::Rewarded, true);
  panel->ShowRewarded();
  step(2);
  ASSERT_TRUE(network->CompleteReward());
  step(2);
  EXPECT_EQ(rewarded.adStatus->text, "Completed");
  network->Close();
  step(3);
  EXPECT_EQ(rewarded.adStatus->text, "Reward received");
}

TEST_F(AdsDebugTest, BannerPlacementAndTheMenuAreaClearOfIt) {
  AdsManager::ShowSmallBanner();
  AdsManager::SetBannerPosition(AdPosition::TopCenter);
  ASSERT_EQ(AdsManager::GetAdPos(), AdPosition::TopCenter);
  auto panel = Open();
  EXPECT_FALSE(panel->bannerDownToggle->isOn());
  // 0.83 is 1 - 0.17: the top 17 percent of the height is left to the banner. With the banner at
  // the bottom, anchorMin rises to 0.17 instead.
  EXPECT_FLOAT_EQ(MenuArea()->anchorMax.y, 0.83f);
  panel->bannerDownToggle->setIsOn(true);
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::BottomCenter);
  EXPECT_FLOAT_EQ(MenuArea()->anchorMin.y, 0.17f);
  EXPECT_FLOAT_EQ(MenuArea()->anchorMax.y, 1.0f);
  struct Case {
    bool down;
    int place;
    AdPosition want;
  };
  // Each side has three positions, and places 0, 1, 2 pick offsets 1, 0, 2 among them; down adds
  // 3. Place 2 with down gives 2 + 3 = 5, place 0 without it gives 1.
  for (const Case& c : {Case{true, 0, AdPosition(4)}, Case{true, 1, AdPosition(3)},
                        Case{true, 2, AdPosition(5)}, Case{false, 0, AdPosition(1)},
                        Case{false, 1, AdPosition(0)}, Case{false, 2, AdPosition(2)}}) {
    // Sets the side without running the toggle's handler, so the position checked comes from
    // PlaceBanner alone.
    panel->bannerDownToggle->setIsOnWithoutNotify(c.down);
    panel->PlaceBanner(c.place);
    EXPECT_EQ(AdsManager::GetAdPos(), c.want) << c.down << " " << c.place;
  }
  // Back to the top: the menu keeps clear of the top instead.
  AdsManager::SetBannerPosition(AdPosition::BottomRight);
  // The loop left the toggle off, so it goes on first to make the switch off a real change. The
  // side flips and the horizontal place is kept: BottomRight becomes TopRight.
  panel->bannerDownToggle->setIsOn(true);
  panel->bannerDownToggle->setIsOn(false);
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::TopRight);
  EXPECT_FLOAT_EQ(MenuArea()->anchorMin.y, 0.0f);
  EXPECT_FLOAT_EQ(MenuArea()->anchorMax.y, 0.83f);
}

TEST_F(AdsDebugTest, TheShowButtonsHideTheMenuUntilTheCloseEvenWhenRefused) {
  auto panel = Open();
  struct Case {
    AdFormat format;
    void (Panel::*show)();
    SafeEvent<>& (*closed)();
    const char* last;
  };
  for (const Case& c : {Case{AdFormat::Interstitial, &Panel::ShowInterstitial,
                             &AdsManager::OnInterstitialClosed, "Last Interstitial: HouseAds"},
                        Case{AdFormat::Rewarded, &Panel::ShowRewarded,
                             &AdsManager::OnRewardedClosed, "Last Rewarded: HouseAds"}}) {
    SCOPED_TRACE(EnumName(c.format));
    network->SetReady(c.format, true);
    ((*panel).*c.show)();
    EXPECT_FALSE(menuRoot->activeSelf());
    step(2);
    ASSERT_EQ(network->visibleAd(), c.format);
    EXPECT_EQ(panel->block(c.format).adStatus->text, "Visible");
    network->Close();
    step(3);
    EXPECT_TRUE(menuRoot->activeSelf()) << "the menu stays hidden after the advert";
    EXPECT_EQ(panel->block(c.format).lastAdNetwork->text(), c.last);
    // Listened once: another close leaves the menu as it is.
    menuRoot->setActive(false);
    // Raised by hand with the menu deliberately hidden: had the panel's listener stayed
    // subscribed, it would switch the menu back on.
    c.closed().Invoke();
    EXPECT_FALSE(menuRoot->activeSelf());
    menuRoot->setActive(true);

    // A refused show still ends in the close, and the menu comes back.
    network->SetReady(c.format, false);
    ((*panel).*c.show)();
    // The menu hides before the outcome of the show is known, so a refusal must also end in the
    // close, or the menu would stay hidden.
    EXPECT_FALSE(menuRoot->activeSelf());
    step(3);
    EXPECT_TRUE(menuRoot->activeSelf());
  }
}

TEST_F(AdsDebugTest, TheDebugToggleForcesTheChannelAndTheNetworksDebugMode) {
  RectTransform* row = CanvasConstructor::AddHorizontal(content);
  Panel::AddDebugModeToggle(*row);
  // The new toggle is the row's last child. No panel is open here, so the static call has to work
  // without an instance.
  auto* toggle = row->object().children().back()->getComponent<engine::ui::Toggle>();
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isOn());
  toggle->setIsOn(true);
  EXPECT_TRUE(Mediation::Service::settings().debugMode);
  EXPECT_TRUE(QuarnDebugExtensions::IsEnabled(QuarnDebug::ADS));
  toggle->setIsOn(false);
  EXPECT_FALSE(Mediation::Service::settings().debugMode);
  EXPECT_FALSE(QuarnDebugExtensions::IsEnabled(QuarnDebug::ADS));
}

}  // namespace
}  // namespace Quarn
