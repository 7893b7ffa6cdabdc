// Banner listeners: the collider over the banner area, sized and placed from the banner's
// size in pixels and the anchor of its position, and following the banner as it is shown
// and hidden.

#include "quarn/ads/banner_listener.h"
#include "banner_test_fixture.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/platform/screen.h"

namespace Quarn {
namespace {

using engine::Vec2;
using engine::Vec3;
using Mediation::AdPosition;

void ExpectNear(Vec3 got, Vec3 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.z, want.z, 1e-4f);
}

// A 1000 x 500 screen seen by an orthographic camera 20 x 10 world units wide: 50 pixels to
// the unit, the screen's lower left at (-10, -5).
class BannerCollider : public testing::BannerTest {
 protected:
  void SetUp() override {
    BannerTest::SetUp();
    engine::Screen::setSize(1000, 500);
    engine::Screen::setDpi(160);
    auto* cam = create("Main Camera")->addComponent<engine::Camera>();
    cam->projection = engine::Camera::Projection::Orthographic;
    cam->orthographicSize = 5;
    cam->transform().setPosition({0, 0, -10});
  }
  BannerPannelCollider* MakeCollider() {
    engine::SceneObject* o = create("BannerBlocker");
    box = o->addComponent<engine::BoxCollider>();
    return o->addComponent<BannerPannelCollider>();
  }
  engine::BoxCollider* box = nullptr;
};

TEST_F(BannerCollider, SizeOffsetAndPlaceFromTheBannersPixelsAndAnchor) {
  struct Case {
    AdPosition position;
    Vec2 pixels;
    Vec3 size, center, place;
  };
  // Banner w x h in world units; the box grows by 0.2 h both ways and its centre sits half
  // the banner inwards from the anchor.
  const std::vector<Case> cases{
      {AdPosition::BottomCenter, {320, 50}, {6.4f + 0.2f, 1.2f, 0.01f}, {0, 0.5f, 0}, {0, -5, 0}},
      {AdPosition::TopCenter, {320, 50}, {6.6f, 1.2f, 0.01f}, {0, -0.5f, 0}, {0, 5, 0}},
      {AdPosition::TopLeft, {500, 100}, {10.4f, 2.4f, 0.01f}, {5, -1, 0}, {-10, 5, 0}},
      {AdPosition::TopRight, {500, 100}, {10.4f, 2.4f, 0.01f}, {-5, -1, 0}, {10, 5, 0}},
      {AdPosition::BottomLeft, {100, 50}, {2.2f, 1.2f, 0.01f}, {1, 0.5f, 0}, {-10, -5, 0}},
      {AdPosition::BottomRight, {100, 50}, {2.2f, 1.2f, 0.01f}, {-1, 0.5f, 0}, {10, -5, 0}},
      {AdPosition::Undefined, {100, 50}, {2.2f, 1.2f, 0.01f}, {1, 0.5f, 0}, {-10, -5, 0}},
      // A hidden banner: nothing, at the bottom centre.
      {AdPosition::BottomCenter, {0, 0}, {0, 0, 0.01f}, {0, 0, 0}, {0, -5, 0}},
  };
  BannerPannelCollider* c = MakeCollider();
  for (const Case& k : cases) {
    SCOPED_TRACE(EnumName(k.position) + " " + std::to_string(k.pixels.x));
    c->BannerUpdated(k.pixels, BannerAnchor(k.position));
    ExpectNear(box->size, k.size);
    ExpectNear(box->center, k.center);
    ExpectNear(c->transform().position(), k.place);
  }
}

TEST_F(BannerCollider, WithoutACameraNothingWithoutABoxNoHarm) {
  BannerPannelCollider* c = MakeCollider();
  c->mainCamera = nullptr;
  c->transform().setPosition({3, 3, 3});
  c->BannerUpdated({320, 50}, {1, 1});
  ExpectNear(box->size, {0, 0, 0.01f});
  ExpectNear(c->transform().position(), {0, 0, 0});
  c->collider2d = nullptr;
  box->size = {7, 7, 7};
  c->BannerUpdated({320, 50}, {1, 1});
  ExpectNear(box->size, {7, 7, 7});
}

TEST_F(BannerCollider, FollowsTheBannerAsItIsShownHiddenAndSwitchedOff) {
  engine::Screen::setDpi(320);  // 2 pixels to the point: the 320 x 50 banner is 640 x 100
  BannerPannelCollider* c = MakeCollider();
  ExpectNear(box->size, {0, 0, 0.01f});  // told once when enabled: no banner yet
  CreateReady();
  ASSERT_TRUE(AdsManager::GetBannerVisible());
  ExpectNear(box->size, {12.8f + 0.4f, 2.4f, 0.01f});
  ExpectNear(c->transform().position(), {0, -5, 0});

  AdsManager::SetBannerPosition(AdPosition::TopCenter);
  AdsManager::HideSmallBanner();
  ExpectNear(box->size, {0, 0, 0.01f});
  AdsManager::ShowSmallBanner();
  ExpectNear(box->size, {13.2f, 2.4f, 0.01f});
  ExpectNear(c->transform().position(), {0, 5, 0});

  // Switched off, it hears nothing more.
  c->setEnabled(false);
  AdsManager::HideSmallBanner();
  ExpectNear(box->size, {13.2f, 2.4f, 0.01f});
}

TEST_F(BannerCollider, BannersSwitchedOffMidSceneTakeTheBannerAwayAtOnce) {
  BannerPannelCollider* c = MakeCollider();
  CreateReady();
  ASSERT_TRUE(AdsManager::GetBannerVisible());
  ASSERT_GT(box->size.x, 0);

  AdsInterop::enabledAds(AdTypeFlags::Interstitial | AdTypeFlags::Rewarded);  // "no ads" bought
  EXPECT_FALSE(AdsManager::GetBannerVisible());
  EXPECT_FALSE(ViewOn());
  EXPECT_FALSE(Active().shouldVisible());
  ExpectNear(box->size, {0, 0, 0.01f});
  ExpectNear(c->transform().position(), {0, -5, 0});
  EXPECT_EQ(banner.back(), '-');

  // A dialog that comes and goes does not bring it back, and neither does the next scene.
  testing::PlainView dialog;
  OrderedViewsManager::AddView(&dialog, 0);
  OrderedViewsManager::RemoveView(&dialog);
  ServiceFade::CallEventBeganToGetDark();
  ServiceFade::CallEventBecameFullyVisible();
  EXPECT_FALSE(AdsManager::GetBannerVisible());
  ExpectNear(box->size, {0, 0, 0.01f});
}

}  // namespace
}  // namespace Quarn
