// The banner lifecycle: the screen fade's overrides, the checks before showing, yielding to
// higher ordered views and to full-screen adverts, the takeover by a new lifecycle, and a
// lifecycle that is destroyed while the stack still holds it.

#include <functional>
#include <stdexcept>

#include "banner_test_fixture.h"

namespace Quarn {
namespace {

using Mediation::AdPosition;
using testing::PlainView;

// Drives a banner lifecycle through the static calls of AdsManager, ServiceFade and
// OrderedViewsManager and compares what each side then reports. ViewOn tells whether the advert
// view is active, the lifecycle's flags tell what it wants and what it was last told, and the
// logged lines give the reason for a refusal. AdsManager owns the lifecycle while the view stack
// merely refers to it, so the takeover and destruction cases check that the references move or
// vanish with it. This state is static, which is why the fixture resets it around each case.
class BannerLifecycleFade : public testing::BannerTest {};

TEST_F(BannerLifecycleFade, ForcedPositionWhileFadedWaitsForTheScreenAndTheNextFadeClearsIt) {
  CreateReady();
  BaseBannerLifecycle& l = Active();
  ASSERT_TRUE(ViewOn());  // the manager's creation applied the rules
  AdsManager::SetBannerPosition(AdPosition::TopRight);
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::TopRight);

  ServiceFade::CallEventBeganToGetDark();
  EXPECT_TRUE(l.screenIsFaded());
  EXPECT_EQ(l.positionByAPI(), AdPosition::Undefined);  // cleared by the transition
  EXPECT_FALSE(ViewOn());
  // Going dark takes the lifecycle out of the stack altogether, unlike a higher view, which hides
  // the banner but leaves it its place below.
  EXPECT_FALSE(OrderedViewsManager::Contains(&l));
  EXPECT_EQ(Lines().back(), "Banner Hidden on screen began to get dark");

  AdsManager::SetBannerPosition(AdPosition::TopLeft);  // only recorded while faded
  EXPECT_EQ(l.positionByAPI(), AdPosition::TopLeft);
  // GetAdPos gives where the banner stands and positionByAPI what was asked for, so the two differ
  // here: the request is TopLeft, the banner is still at TopRight until the screen clears.
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::TopRight);
  EXPECT_EQ(Lines().back(), "Force change banner position to TopLeft until end of scene");
  AdsManager::ShowSmallBanner();  // recorded too
  EXPECT_FALSE(ViewOn());

  ServiceFade::CallEventBecameFullyVisible();
  EXPECT_FALSE(l.screenIsFaded());
  EXPECT_TRUE(ViewOn());
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::TopLeft);

  // No request is made during this second transition, so both overrides recorded in the first one
  // are dropped and the scene's own rules decide: bottom centre, visible, no override.
  ServiceFade::CallEventBeganToGetDark();
  ServiceFade::CallEventBecameFullyVisible();
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::BottomCenter);
  EXPECT_EQ(l.visibleByAPI(), BaseBannerLifecycle::kNoOverride);
  EXPECT_TRUE(ViewOn());
}

TEST_F(BannerLifecycleFade, HiddenByCodeUntilTheNextTransition) {
  CreateReady();
  BaseBannerLifecycle& l = Active();
  banner.clear();
  AdsManager::HideSmallBanner();
  EXPECT_EQ(banner, "-");
  EXPECT_FALSE(ViewOn());
  EXPECT_FALSE(l.shouldVisible());
  // Applying the rules during the scene keeps the override.
  l.RestoreImpression();
  EXPECT_FALSE(ViewOn());
  EXPECT_EQ(Refusals().back(), "Banner not visible: lifecycle is overridden until end of scene.");

  ServiceFade::CallEventBeganToGetDark();
  Enter("Next");
  ServiceFade::CallEventBecameFullyVisible();
  EXPECT_TRUE(ViewOn());
  EXPECT_TRUE(l.visibleNow());
  EXPECT_EQ(Lines().back(), "Banner request to show Ad View");

  // A refresh drops the overrides at once.
  AdsManager::HideSmallBanner();
  AdsManager::RefreshSmallBannerForCurrentScene();
  EXPECT_TRUE(ViewOn());
}

TEST_F(BannerLifecycleFade, ARequestMadeFromTheBannersOwnEventHolds) {
  struct Case {
    const char* what;
    bool shownFirst;              // the banner is on before the switch
    std::function<void()> flip;   // the switch that raises the event
    bool fromShown;               // the request is made from OnBannerShown, else OnBannerHidden
    std::function<void()> again;  // the request made inside the event
    bool on;
    int32_t override_;
  };
  const Case cases[] = {
      {"hidden from OnBannerShown", false, [] { AdsManager::RefreshSmallBannerForCurrentScene(); },
       true, [] { AdsManager::HideSmallBanner(); }, false, BaseBannerLifecycle::kForcedHidden},
      {"shown from OnBannerHidden", true, [] { AdsManager::HideSmallBanner(); }, false,
       [] { AdsManager::ShowSmallBanner(); }, true, BaseBannerLifecycle::kForcedVisible},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Rows share static state, and the first ends with a forced hide while the second needs the
    // banner on from the start, so the whole fixture is rebuilt by hand for each row.
    TearDown();
    SetUp();
    CreateReady();
    if (!c.shownFirst) AdsManager::HideSmallBanner();
    ASSERT_EQ(ViewOn(), c.shownFirst);
    bool asked = false;
    (c.fromShown ? AdsManager::OnBannerShown() : AdsManager::OnBannerHidden()) += [&] {
      // The flag is set before the request, because the request changes visibility again while the
      // event is still being raised. The handler then acts once, however many events follow.
      if (!asked) asked = true, c.again();
    };
    c.flip();
    ASSERT_TRUE(asked);
    // The inner request runs before the outer call has returned, and the outer call must not
    // overwrite it on the way out. In the first row the refresh shows the banner, the handler
    // hides it, and view, lifecycle, manager and override must agree on hidden.
    EXPECT_EQ(ViewOn(), c.on);
    EXPECT_EQ(Active().visibleNow(), c.on);
    EXPECT_EQ(AdsManager::GetBannerVisible(), c.on);
    EXPECT_EQ(Active().visibleByAPI(), c.override_);
  }
}

// ---- the checks before showing ----------------------------------------------------------------

class BannerLifecycleAllowed : public testing::BannerTest {};

TEST_F(BannerLifecycleAllowed, BeforeTheBannerViewOnlyTheNotCreatedLineAndCreationAppliesTheRules) {
  network = std::make_shared<Mediation::LocalAdNetwork>(settings);
  Mediation::Service::Install(network);
  BaseBannerLifecycle& l = Active();
  AdsManager::ShowSmallBanner();
  AdsManager::RefreshSmallBannerForCurrentScene();
  // Two equal lines, one from the show and one from the refresh; a refused lifecycle also raises
  // no event and takes no place in the stack.
  EXPECT_EQ(Refusals(),
            std::vector<std::string>(2, "Banner not visible: Ad view not created yet."));
  EXPECT_TRUE(Lines(engine::LogLevel::Warning).empty());
  EXPECT_EQ(banner, "");
  EXPECT_TRUE(OrderedViewsManager::Nodes().empty());
  EXPECT_FALSE(l.visibleNow());

  AdsManager::CreateManager();
  EXPECT_TRUE(OrderedViewsManager::Contains(&l));
  EXPECT_TRUE(l.visibleNow());
  EXPECT_EQ(banner, "+");
  EXPECT_TRUE(ViewOn());
}

TEST_F(BannerLifecycleAllowed, AfterAFailedCreationTheBannerCallsOnlySayTheViewIsMissing) {
  network = std::make_shared<Mediation::LocalAdNetwork>(settings);
  Mediation::Service::Install(network);
  network->ThrowOnNextBannerView();
  // The view creation throws inside this call, which has to contain the error itself: if it
  // escaped, the test would fail here, before the checks.
  AdsManager::CreateManager();
  ASSERT_FALSE(AdsManager::current());
  // Drops what the failed creation logged, so that the lines counted below come from the two
  // banner calls. Together they give one refusal, so one of the two reports nothing.
  log.clear();
  AdsManager::ShowSmallBanner();
  AdsManager::SetBannerPosition(AdPosition::TopLeft);
  EXPECT_EQ(Refusals(), std::vector<std::string>{"Banner not visible: Ad view not created yet."});
  EXPECT_TRUE(OrderedViewsManager::Nodes().empty());
  EXPECT_EQ(banner, "");
  EXPECT_FALSE(AdsManager::GetBannerVisible());
}

TEST_F(BannerLifecycleAllowed, ChecksInOrderAndTheFirstFailureSaysWhy) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* line;  // the only reason logged; "" for none
    bool allowed;
  };
  std::shared_ptr<BaseBannerLifecycle> other;
  // The rows also show which check wins. The desktop row has no view either and still reports the
  // platform, so the platform is checked before the view; the switched-off row creates the view
  // first, since otherwise the missing view could be the reason given.
  const std::vector<Case> cases{
      {"no active lifecycle", [] { AdsManager::SetBannerLifecycle(nullptr); },
       "Banner not visible: Banner Lifecycle not found", false},
      {"another lifecycle is active",
       [&] {
         other = std::make_shared<SmallBannerAdLifecycle>();
         AdsManager::SetBannerLifecycle(other);
       },
       "", false},
      {"a desktop player, no banner view yet",
       [] { engine::Application::setPlatform(engine::RuntimePlatform::DesktopPlayer); },
       "Banner not visible: current runtime platform not supported!", false},
      {"no banner view yet", [] {}, "Banner not visible: Ad view not created yet.", false},
      {"banners switched off",
       [this] {
         Create();
         AdsInterop::enabledAds(AdTypeFlags::Interstitial | AdTypeFlags::Rewarded);
       },
       "Banner not visible: Ads manager is disabled!", false},
      {"a phone with the banner view", [this] { Create(); }, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ResetAds();
    OrderedViewsManager::Reset();
    UseRemoteValues({});
    other.reset();
    engine::Application::setPlatform(engine::RuntimePlatform::Android);
    // Taken before arrange, which may replace or clear the active lifecycle. The shared pointer
    // keeps the object alive once AdsManager lets go of it, so the reference l stays valid.
    const AdsManager::LifecyclePtr held = AdsManager::bannerLifecycle();  // the one asked
    auto& l = dynamic_cast<BaseBannerLifecycle&>(*held);
    c.arrange();
    // Arranging may log reasons of its own, so the log is emptied here and the lines compared are
    // those of the query alone.
    log.clear();
    EXPECT_EQ(l.IsAllowedToShow(), c.allowed);
    std::vector<std::string> said = Refusals();
    for (const std::string& w : Lines(engine::LogLevel::Warning)) said.push_back(w);
    EXPECT_EQ(said, c.line[0] ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

TEST_F(BannerLifecycleAllowed, AnUnknownPositionIsRefusedByName) {
  CreateReady();
  AdsManager::SetBannerPosition(AdPosition::BottomLeft);
  try {
    AdsManager::SetBannerPosition(AdPosition(42));
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("position"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("42"), std::string::npos) << e.what();
  }
  // The refusal comes before any lasting change: request and banner both keep the last good
  // position.
  EXPECT_EQ(Active().positionByAPI(), AdPosition::BottomLeft);
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::BottomLeft);
}

// ---- ordered views ----------------------------------------------------------------------------

class BannerLifecycleViews : public testing::BannerTest {};

TEST_F(BannerLifecycleViews, AHigherViewHidesTheBannerAndItsCloseBringsItBack) {
  CreateReady();
  BaseBannerLifecycle& l = Active();
  ASSERT_TRUE(ViewOn());
  banner.clear();
  PlainView dialog;
  OrderedViewsManager::AddView(&dialog, 0);
  EXPECT_EQ(dialog.told, 1);
  EXPECT_FALSE(ViewOn());
  EXPECT_FALSE(AdsManager::GetBannerVisible());
  // What the lifecycle wants and what is on screen are kept apart. The wish stays true under the
  // dialog, and the banner can return on the close without a new request.
  EXPECT_TRUE(l.shouldVisible());
  EXPECT_EQ(Refusals().back(), "Banner not visible: found view with higher order");
  // Rules applied under the dialog keep the banner in its place below it.
  l.RestoreImpression();
  EXPECT_FALSE(ViewOn());

  OrderedViewsManager::RemoveView(&dialog);
  EXPECT_TRUE(ViewOn());
  EXPECT_EQ(Lines().back(), "Banner request to show Ad View");
  // One hide and one show in the whole case, so applying the rules under the dialog announced
  // nothing.
  EXPECT_EQ(banner, "-+");
}

TEST_F(BannerLifecycleViews, AFullScreenAdvertHidesEveryViewAndItsCloseRestoresTheBanner) {
  CreateReady();
  ASSERT_TRUE(ViewOn());
  AdsManager::ShowInterstitial();
  EXPECT_FALSE(ViewOn());
  EXPECT_FALSE(Active().visibleNow());
  ASSERT_TRUE(network->Close());
  step(2);
  EXPECT_FALSE(AdsInterop::isFullscreenAdVisible());
  EXPECT_TRUE(ViewOn());
  EXPECT_TRUE(Active().visibleNow());
}

// ---- takeover -----------------------------------------------------------------------------------

// Another class, so that the stack tells the two apart.
struct GameLifecycle : SmallBannerAdLifecycle {
  bool IsVisibleOnScene(const std::string& scene) override { return scene != "Elsewhere"; }
};

class BannerLifecycleTakeover : public testing::BannerTest {};

TEST_F(BannerLifecycleTakeover, KeepsVisibilityAndOverridesAndTakesThePlaceAmongTheViews) {
  CreateReady();
  // Holds the old lifecycle past the takeover; without it, before could refer to a destroyed
  // object once AdsManager switches to the new one.
  const AdsManager::LifecyclePtr old = AdsManager::bannerLifecycle();
  auto& before = dynamic_cast<BaseBannerLifecycle&>(*old);
  AdsManager::SetBannerPosition(AdPosition::TopLeft);
  AdsManager::ShowSmallBanner();
  ASSERT_TRUE(before.visibleNow());

  auto made = BaseBannerLifecycle::Create<GameLifecycle>();
  EXPECT_EQ(AdsManager::bannerLifecycle(), made);
  EXPECT_TRUE(made->visibleNow());
  EXPECT_TRUE(made->shouldVisible());
  EXPECT_EQ(made->visibleByAPI(), BaseBannerLifecycle::kForcedVisible);
  EXPECT_EQ(made->positionByAPI(), AdPosition::TopLeft);
  EXPECT_TRUE(ViewOn());
  // Still one entry: the new lifecycle replaced the old one instead of joining it. The two classes
  // differ, so equality alone would not have matched them.
  ASSERT_EQ(OrderedViewsManager::Nodes().size(), 1u);
  EXPECT_EQ(OrderedViewsManager::Nodes()[0]->value(), made.get());
  EXPECT_EQ(OrderedViewsManager::Nodes()[0]->order, made->GetVisibleOrder());

  // The banner still yields to a higher view, and only the new lifecycle hears about it.
  PlainView dialog;
  OrderedViewsManager::AddView(&dialog, 0);
  EXPECT_FALSE(ViewOn());
  EXPECT_FALSE(made->visibleNow());
  EXPECT_TRUE(before.visibleNow());  // the old object was not told
  before.Show();                     // and may no longer ask for the banner
  EXPECT_FALSE(ViewOn());
  OrderedViewsManager::RemoveView(&dialog);
  EXPECT_TRUE(ViewOn());
  EXPECT_TRUE(made->visibleNow());

  // Only the new lifecycle follows the fade.
  ServiceFade::CallEventBeganToGetDark();
  EXPECT_TRUE(made->screenIsFaded());
  EXPECT_FALSE(before.screenIsFaded());
}

TEST_F(BannerLifecycleTakeover, UnderAHigherViewTheNewLifecycleWaitsBelowIt) {
  CreateReady();
  PlainView dialog;
  OrderedViewsManager::AddView(&dialog, 0);
  ASSERT_FALSE(ViewOn());
  auto made = BaseBannerLifecycle::Create<GameLifecycle>();
  EXPECT_FALSE(ViewOn());
  // The count is the dialog plus the new lifecycle, so the old one's entry has gone. The newcomer
  // has to be in the stack although hidden, since removing the dialog is what brings the banner
  // back.
  EXPECT_EQ(OrderedViewsManager::Nodes().size(), 2u);
  EXPECT_TRUE(OrderedViewsManager::Contains(made.get()));
  OrderedViewsManager::RemoveView(&dialog);
  EXPECT_TRUE(ViewOn());
  EXPECT_TRUE(made->visibleNow());
}

TEST_F(BannerLifecycleTakeover, LifecyclesOfOneClassAreOneViewToTheStack) {
  CreateReady();
  const AdsManager::LifecyclePtr old = AdsManager::bannerLifecycle();
  auto same = std::make_shared<SmallBannerAdLifecycle>();
  GameLifecycle game;
  EXPECT_TRUE(old->IsVisible());
  EXPECT_TRUE(dynamic_cast<BaseBannerLifecycle&>(*old).Equals(*same));
  EXPECT_FALSE(dynamic_cast<BaseBannerLifecycle&>(*old).Equals(game));
  EXPECT_EQ(same->GetHashCode(), dynamic_cast<BaseBannerLifecycle&>(*old).GetHashCode());
  // This object was never added; it is found because the stack compares by class, and the
  // lifecycle it holds has the same one.
  EXPECT_TRUE(OrderedViewsManager::Contains(same.get()));
  EXPECT_FALSE(OrderedViewsManager::Contains(&game));

  auto made = BaseBannerLifecycle::Create<SmallBannerAdLifecycle>();
  ASSERT_EQ(OrderedViewsManager::Nodes().size(), 1u);
  // The address is compared because Contains would accept the old object as well: the entry must
  // now point to the new lifecycle, or the stack's answers would go to the old one.
  EXPECT_EQ(OrderedViewsManager::Nodes()[0]->value(), made.get());
  EXPECT_TRUE(ViewOn());

  // Made active without a takeover, an equal lifecycle takes the held one's place and hears
  // the stack's answer itself.
  AdsManager::SetBannerLifecycle(same);
  same->RestoreImpression();
  ASSERT_EQ(OrderedViewsManager::Nodes().size(), 1u);
  EXPECT_EQ(OrderedViewsManager::Nodes()[0]->value(), same.get());
  EXPECT_TRUE(same->visibleNow());
  EXPECT_TRUE(ViewOn());
}

TEST_F(BannerLifecycleTakeover, ADestroyedLifecycleIsALostViewThatTheStackDrops) {
  CreateReady();
  ASSERT_EQ(OrderedViewsManager::Nodes().size(), 1u);
  AdsManager::SetBannerLifecycle(nullptr);  // its only owner
  PlainView dialog;
  OrderedViewsManager::AddView(&dialog, 0);
  EXPECT_EQ(dialog.told, 1);
  // The dead entry is gone once the dialog has been added: one entry was there before and one
  // remains, now the dialog's.
  ASSERT_EQ(OrderedViewsManager::Nodes().size(), 1u);
  EXPECT_EQ(OrderedViewsManager::Nodes()[0]->value(), &dialog);
  EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "was removed from memory"));
  ServiceFade::CallEventBeganToGetDark();  // no receiver left behind
  ServiceFade::CallEventBecameFullyVisible();
}

}  // namespace
}  // namespace Quarn
