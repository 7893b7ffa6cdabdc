/*
 * Checks how a camera maps between world, viewport and screen space, which points it can see, and
 * which camera counts as the main one. The fixture fixes the screen at 1280 by 720, so expected
 * pixels and edges can be worked out by hand. Conversions are tested against their inverses and
 * then against known positions, which catches errors that cancel out in a round trip. The frustum
 * planes and the visibility test are probed with points placed just inside and outside the view.
 */
#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine_fixture.h"

namespace engine {
namespace {

class CameraTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The screen size is global state, so TearDown resets it for the suites that follow.
    Screen::setSize(1280, 720);
  }
  void TearDown() override {
    Screen::reset();
    EngineTest::TearDown();
  }
  Camera* makeCamera(Vec3 position, Vec3 euler, Camera::Projection projection) {
    SceneObject* o = create("Camera");
    o->transform().setPosition(position);
    o->transform().setEulerAngles(euler);
    auto* cam = o->addComponent<Camera>();
    cam->projection = projection;
    return cam;
  }
};

// Compares the components one by one with an absolute tolerance; callers widen it where the
// numbers are larger, such as pixels.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, WorldScreenWorldRoundTrip) {
  // The viewport is given in fractions of the screen as x, y, width and height: {0.5, 0, 0.5, 1}
  // is the right half, pixels 640 to 1280. Tilted and rolled cameras are included so that a
  // swapped axis or rotation order shows up.
  struct Case {
    Camera::Projection projection;
    Vec3 position, euler;
    ViewRect viewport;
  } cases[] = {
      {Camera::Projection::Perspective, {0, 0, 0}, {0, 0, 0}, {}},
      {Camera::Projection::Perspective, {0, 10, -5}, {60, 0, 0}, {}},
      {Camera::Projection::Perspective, {3, 2, 1}, {20, 135, 10}, {0.5f, 0, 0.5f, 1}},
      {Camera::Projection::Orthographic, {0, 10, 0}, {90, 0, 0}, {}},
      {Camera::Projection::Orthographic, {-4, 1, 2}, {10, -30, 0}, {0, 0.25f, 1, 0.5f}},
  };
  const Vec3 points[] = {{0, 0, 5}, {1, -2, 8}, {-3, 0.5f, 20}, {2, 2, 2}};
  for (const Case& c : cases) {
    Camera* cam = makeCamera(c.position, c.euler, c.projection);
    cam->viewport = c.viewport;
    for (Vec3 local : points) {
      // A point in front of the camera, given in its own frame.
      const Vec3 world = cam->transform().transformPoint(local);
      const Vec3 screen = cam->worldToScreenPoint(world);
      // The z of a screen point is the distance along the camera's forward axis in world units,
      // not a 0 to 1 depth. That is what lets screenToWorldPoint find the way back.
      EXPECT_NEAR(screen.z, local.z, 1e-3f);
      expectNear(cam->screenToWorldPoint(screen), world);
      const Vec3 vp = cam->worldToViewportPoint(world);
      expectNear(cam->viewportToScreenPoint(vp), screen, 1e-2f);
      expectNear(cam->screenToViewportPoint(screen), vp);
      // The ray through the screen point passes through the world point.
      const Camera::Ray ray = cam->screenPointToRay({screen.x, screen.y});
      // The dot product is the distance along the ray only if its direction has length 1, so this
      // also fails for a direction that was not normalised.
      const float along = glm::dot(world - ray.origin, ray.direction);
      expectNear(ray.point(along), world, 2e-3f);
    }
  }
}

TEST_F(CameraTest, ScreenPointsAreBottomLeftPixels) {
  Camera* cam = makeCamera({0, 0, 0}, {0, 0, 0}, Camera::Projection::Perspective);
  // Straight ahead: the centre of the screen. Up and right of the camera: up and right.
  expectNear(cam->worldToScreenPoint({0, 0, 10}), {640, 360, 10});
  const Vec3 upRight = cam->worldToScreenPoint({1, 1, 10});
  EXPECT_GT(upRight.x, 640);
  EXPECT_GT(upRight.y, 360);
  // The top edge of a 60 degree view at distance 10.
  const float top = 10 * std::tan(glm::radians(30.0f));
  // Half the view height at distance 10 is 10 * tan(30°), about 5.77, so this point lands on
  // viewport y = 1. It relies on the camera's default field of view being 60 degrees.
  expectNear(cam->worldToViewportPoint({0, top, 10}), {0.5f, 1, 10});
  EXPECT_FLOAT_EQ(cam->aspect(), 1280.0f / 720.0f);

  Camera* ortho = makeCamera({0, 0, 0}, {0, 0, 0}, Camera::Projection::Orthographic);
  // The size is half the view height: y = 5 is the top edge, and half the width is 5 * 1280 / 720,
  // about 8.89, so that x to the left gives 0. Distance does not change the result.
  ortho->orthographicSize = 5;
  expectNear(ortho->worldToViewportPoint({0, 5, 3}), {0.5f, 1, 3});
  expectNear(ortho->worldToViewportPoint({-5 * 1280.0f / 720.0f, 0, 3}), {0, 0.5f, 3});
}

TEST_F(CameraTest, FrustumPlanesPointInwardAndBoundTheView) {
  for (auto projection : {Camera::Projection::Perspective, Camera::Projection::Orthographic}) {
    Camera* cam = makeCamera({1, 2, 3}, {30, 45, 0}, projection);
    cam->nearClip = 0.5f;
    cam->farClip = 50;
    const auto planes = cam->frustumPlanes();
    // Unit normals make distanceTo a true distance, which the checks below depend on.
    for (const Plane& p : planes) EXPECT_NEAR(glm::length(p.normal), 1, 1e-4f);
    // Near plane: at distance `nearClip` along the forward axis, facing forward.
    const Vec3 fwd = cam->transform().forward();
    // The order of the planes is fixed: index 4 is the near plane and 5 the far one. Normals point
    // into the view, so the near one equals the forward direction.
    expectNear(planes[4].normal, fwd);
    EXPECT_NEAR(planes[4].distanceTo(cam->transform().position() + fwd * 0.5f), 0, 1e-3f);
    EXPECT_NEAR(planes[5].distanceTo(cam->transform().position() + fwd * 50.0f), 0, 1e-2f);

    // The clip range is 0.5 to 50, so distances 0.4 and 60 fall outside. The other outside points
    // lie 0.05 beyond one edge, and the point at 0.01, 0.99 is just inside a corner.
    struct Probe {
      Vec3 viewport;  // x, y in 0..1, z distance
      bool inside;
    } probes[] = {
        {{0.5f, 0.5f, 10}, true},    {{0.01f, 0.99f, 10}, true},  {{0.5f, 0.5f, 0.4f}, false},
        {{0.5f, 0.5f, 60}, false},   {{-0.05f, 0.5f, 10}, false}, {{1.05f, 0.5f, 10}, false},
        {{0.5f, -0.05f, 10}, false}, {{0.5f, 1.05f, 10}, false},
    };
    for (const Probe& p : probes)
      EXPECT_EQ(cam->isVisible(cam->viewportToWorldPoint(p.viewport)), p.inside)
          << "viewport point " << p.viewport.x << "," << p.viewport.y << "," << p.viewport.z;
    // The left plane is the left one: a point just past the left edge fails it alone.
    const Vec3 left = cam->viewportToWorldPoint({-0.05f, 0.5f, 10});
    EXPECT_LT(planes[0].distanceTo(left), 0);
    EXPECT_GT(planes[1].distanceTo(left), 0);
  }
}

TEST_F(CameraTest, MainCameraPrefersTheTaggedOneAndFollowsEnabling) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = makeCamera({}, {}, Camera::Projection::Perspective);
  Camera* tagged = makeCamera({}, {}, Camera::Projection::Perspective);
  // Without a tag the camera made first wins; the tag then outranks that order.
  EXPECT_EQ(Camera::main(), first);
  tagged->object().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), tagged);
  tagged->setEnabled(false);
  // A disabled camera is skipped even when tagged, and the other one takes over. Deactivating that
  // one's object leaves none.
  EXPECT_EQ(Camera::main(), first);
  first->object().setActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  tagged->setEnabled(true);
  // The tagged camera was enabled again and would be the main one, so destroying it checks that no
  // pointer to it is kept. The first is still inactive, which leaves null.
  engine().destroyImmediate(&tagged->object());
  EXPECT_EQ(Camera::main(), nullptr);
}

}  // namespace
}  // namespace engine
