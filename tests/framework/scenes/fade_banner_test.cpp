// The screen fade and the banner lifecycle: a lifecycle replaced by another fade receiver
// while the fade tells its receivers is never told again, and the one that took over keeps
// the banner and what it reports in step.

#include <gtest/gtest.h>

#include <functional>

#include "banner_test_fixture.h"

namespace Quarn {
namespace {

struct OtherLifecycle : SmallBannerAdLifecycle {};

// Told before the lifecycle, because it registered first.
struct Replacer : IFadeCallbackReceiver {
  std::function<void()> onDark = [] {}, onVisible = [] {};
  void OnScreenBeganToGetDark() override { onDark(); }
  void OnScreenBecameFullyVisible() override { onVisible(); }
};

class FadeBannerTest : public testing::BannerTest {};

TEST_F(FadeBannerTest, LifecycleReplacedDuringAFadeEventIsNotToldAgain) {
  for (bool onDark : {true, false}) {
    SCOPED_TRACE(onDark ? "replaced as the screen darkens" : "replaced as it clears");
    testing::ResetAds();
    ServiceFade::Reset();
    OrderedViewsManager::Reset();
    Replacer replacer;
    ServiceFade::AddReceiver(&replacer);
    CreateReady();
    ASSERT_TRUE(ViewOn());
    std::weak_ptr<IBannerLifecycle> old = AdsManager::bannerLifecycle();
    auto replace = [&] {
      BaseBannerLifecycle::Create<OtherLifecycle>();
      ASSERT_TRUE(old.expired());  // its only owner let it go
    };
    (onDark ? replacer.onDark : replacer.onVisible) = replace;

    ServiceFade::CallEventBeganToGetDark();
    EXPECT_EQ(AdsManager::GetBannerVisible(), ViewOn());
    ServiceFade::CallEventBecameFullyVisible();
    EXPECT_EQ(AdsManager::GetBannerVisible(), ViewOn());
    replacer.onDark = replacer.onVisible = [] {};

    // The next transition is the new lifecycle's alone, and it shows the banner.
    ServiceFade::CallEventBeganToGetDark();
    EXPECT_FALSE(ViewOn());
    EXPECT_TRUE(Active().screenIsFaded());
    ServiceFade::CallEventBecameFullyVisible();
    EXPECT_TRUE(ViewOn());
    EXPECT_TRUE(AdsManager::GetBannerVisible());
    EXPECT_NE(dynamic_cast<OtherLifecycle*>(&Active()), nullptr);
    ServiceFade::RemoveReceiver(&replacer);
  }
}

}  // namespace
}  // namespace Quarn
