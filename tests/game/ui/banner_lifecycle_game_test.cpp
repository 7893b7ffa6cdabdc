// The game's banner lifecycle: the rules of its scenes under every override, with the screen
// faded or not; its start-up routine taking over from the framework's default; and the scene
// loader's banner override reaching it.

#include <stdexcept>

#include "banner_test_fixture.h"
#include "game/ui/scene_loader.h"
#include "game/ui/small_banner_lifecycle.h"
#include "quarn/core/startup.h"

namespace petshop {
namespace {

using Quarn::AdsManager;
using Quarn::BaseBannerLifecycle;
using Quarn::Mediation::AdPosition;

// Checks when the game's SmallBannerLifecycle lets the banner show, using the recorded log and
// banner calls of the shared banner fixture. One test runs a table of scene, override and fade
// combinations, each on a newly created lifecycle. The others go through the public entry points:
// the start-up routine that replaces the active lifecycle, and SceneLoader, which passes its
// settings on to it. AdsManager holds the active lifecycle as static state, so the table test
// clears it before each case.
class BannerLifecycleGame : public Quarn::testing::BannerTest {};

TEST_F(BannerLifecycleGame, SceneRulesUnderEveryOverrideFadedOrNot) {
  enum Outcome { Nothing, Show, Hide };
  struct Case {
    const char* scene;
    int api;  // visibleByAPI before the rules apply
    bool faded;
    Outcome outcome;
    const char* reason;  // the refusal logged, when hidden
  };
  const char* overridden = "Banner not visible: lifecycle is overridden until end of scene.";
  std::vector<Case> cases;
  // Four scenes, three override states and two fade states give 24 cases.
  for (const char* scene : {"InitScene", "RateMeScene", "3", "Shop"})
    for (int api : {0, 1, 2})
      for (bool faded : {false, true}) {
        Case c{scene, api, faded, Nothing, ""};
        // Of the four scenes only "Shop" allows the banner without an override; the other three
        // are on the black list.
        const bool ordinary = std::string(scene) == "Shop";
        if (!faded) {
          // An override beats the scene rule in both directions. "InitScene" hides with api 0 but
          // shows with api 1, while "Shop" shows with api 0 but hides with api 2. A faded screen
          // keeps Nothing, whatever the override.
          c.outcome = api == 1 || (api == 0 && ordinary) ? Show : Hide;
          if (api == 2) c.reason = overridden;
        }
        cases.push_back(c);
      }
  Create();
  for (const Case& c : cases) {
    const std::string name =
        std::string(c.scene) + " api " + std::to_string(c.api) + (c.faded ? " faded" : "");
    SCOPED_TRACE(name);
    Enter(c.scene);
    // Views, lifecycle and the banner's active flag are put back here, so no case inherits the
    // result of the one before.
    Quarn::OrderedViewsManager::Reset();
    AdsManager::SetBannerLifecycle(nullptr);
    AdsManager::SetBannerActiveInternal(false);
    auto l = BaseBannerLifecycle::Create<SmallBannerLifecycle>();
    if (c.faded) l->OnScreenBeganToGetDark();
    if (c.api == 1) l->Show();
    if (c.api == 2) l->Hide();
    ASSERT_EQ(l->visibleByAPI(), c.api);
    // Creating the lifecycle and calling Show or Hide can leave records of their own; clearing
    // them means the checks see only what RestoreImpression does.
    log.clear();
    banner.clear();

    l->RestoreImpression();
    const std::vector<std::string> refusals = Refusals();
    switch (c.outcome) {
      case Nothing:
        EXPECT_TRUE(Lines().empty());
        EXPECT_EQ(banner, "");
        break;
      case Show:
        EXPECT_TRUE(ViewOn());
        EXPECT_TRUE(l->visibleNow());
        EXPECT_TRUE(refusals.empty());
        EXPECT_EQ(Lines().front(), "Banner can be visible with position BottomCenter");
        break;
      case Hide:
        EXPECT_FALSE(ViewOn());
        EXPECT_FALSE(l->shouldVisible());
        EXPECT_EQ(banner, "-");
        // An empty reason in the table stands for the black list message, built here from the
        // scene name. This declaration has no braces around it, so a case label added below would
        // not compile until it gets some.
        const std::string reason =
            c.reason[0]
                ? std::string(c.reason)
                : "Banner not visible: Scene " + std::string(c.scene) + " in lifecycle black list";
        EXPECT_EQ(refusals, std::vector<std::string>{reason});
        break;
    }
  }
}

TEST_F(BannerLifecycleGame, StartupRoutineTakesOverFromTheDefault) {
  CreateReady();
  ASSERT_TRUE(AdsManager::GetBannerVisible());
  // Hidden before the takeover, so the check for kForcedHidden below proves that the new lifecycle
  // inherits the override from the old one.
  AdsManager::HideSmallBanner();
  SmallBannerLifecycle::RegisterStartupRoutine();
  Quarn::StartupRoutines::Run(Quarn::StartupPhase::AfterFirstScene);
  auto* game = dynamic_cast<SmallBannerLifecycle*>(AdsManager::bannerLifecycle().get());
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->visibleByAPI(), BaseBannerLifecycle::kForcedHidden);
  EXPECT_FALSE(game->IsVisibleOnScene("RateMeScene"));
  EXPECT_TRUE(game->IsVisibleOnScene("Shop"));
  // The refresh lifts the inherited hide: the view is on again although nobody called Show.
  AdsManager::RefreshSmallBannerForCurrentScene();
  EXPECT_TRUE(ViewOn());
}

TEST_F(BannerLifecycleGame, SceneLoaderOverrideReachesTheLifecycle) {
  CreateReady();
  SceneLoader::OverrideBannerSettings(false, AdPosition::TopRight);
  BaseBannerLifecycle& l = Active();
  EXPECT_EQ(l.visibleByAPI(), BaseBannerLifecycle::kForcedHidden);
  EXPECT_EQ(l.positionByAPI(), AdPosition::TopRight);
  EXPECT_FALSE(ViewOn());
  SceneLoader::OverrideBannerSettings(true, AdPosition::BottomLeft);
  EXPECT_TRUE(ViewOn());
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::BottomLeft);
  // Without a visibility value only the position changes, and the forced visible state from the
  // call before stays.
  SceneLoader::OverrideBannerSettings(std::nullopt, AdPosition::TopLeft);
  EXPECT_EQ(l.visibleByAPI(), BaseBannerLifecycle::kForcedVisible);
  EXPECT_EQ(AdsManager::GetAdPos(), AdPosition::TopLeft);
  // The call also asks to hide, so a view that is still on shows that the position is checked
  // before the visibility is applied.
  EXPECT_THROW(SceneLoader::OverrideBannerSettings(false, AdPosition(-1)), std::invalid_argument);
  EXPECT_TRUE(ViewOn());  // refused before anything changed
}

}  // namespace
}  // namespace petshop
