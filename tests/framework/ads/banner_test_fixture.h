#pragma once
// The banner lifecycle on an emulated phone: the ads fixture with the screen fade's receivers
// and the ordered-views stack reset around each case, the ADS channel on, the case's scene
// active, and what the lifecycle logged and the ads manager announced about the banner.

#include <memory>
#include <string>
#include <vector>

#include "ads_fixture.h"
#include "quarn/ads/base_banner_lifecycle.h"
#include "quarn/core/quarn_debug.h"
#include "quarn/scenes/service_fade.h"
#include "quarn/shell/ordered_views.h"

namespace Quarn::testing {

// An ordered view that only notes what it was told last.
struct PlainView : IOrderedView {
  int told = -1;  // -1: nothing yet
  void OnVisibilityChanged(bool visible) override { told = visible; }
};

class BannerTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    ServiceFade::Reset();
    OrderedViewsManager::Reset();
    QuarnDebugExtensions::SetEnabled(QuarnDebug::ADS, true);
    Enter("Shop");
    AdsManager::OnBannerShown() += [this] { banner += '+'; };
    AdsManager::OnBannerHidden() += [this] { banner += '-'; };
  }
  void TearDown() override {
    ResetAds();  // the lifecycle leaves the fade's receivers
    OrderedViewsManager::Reset();
    ServiceFade::Reset();
    AdsTest::TearDown();
  }

  void Enter(const std::string& scene) {
    engine::Scene* s = engine().findScene(scene);
    engine().setActiveScene(s ? *s : engine().createScene(scene));
  }
  BaseBannerLifecycle& Active() {
    return dynamic_cast<BaseBannerLifecycle&>(*AdsManager::bannerLifecycle());
  }
  bool ViewOn() { return AdsManager::bannerView() && AdsManager::bannerView()->isActive(); }
  // The ADS lines written, without their channel tag.
  std::vector<std::string> Lines(engine::LogLevel level = engine::LogLevel::Info) {
    std::vector<std::string> out;
    const std::string tag = QuarnDebugExtensions::GetTag(QuarnDebug::ADS);
    for (std::string m : log.messages(level))
      if (m.rfind(tag, 0) == 0) out.push_back(m.substr(tag.size()));
    return out;
  }
  // The "Banner not visible: ..." reasons among them.
  std::vector<std::string> Refusals() {
    std::vector<std::string> out;
    for (const std::string& l : Lines())
      if (l.rfind("Banner not visible", 0) == 0) out.push_back(l);
    return out;
  }

  engine::LogCapture log;
  std::string banner;  // '+' for every OnBannerShown, '-' for every OnBannerHidden
};

}  // namespace Quarn::testing
