// Smaller pieces of the world: the message bus, the analytics event names, the blend-mode
// switch, the camera helpers, and the hero walking with the stick under a following camera.

#include <cmath>
#include <numbers>

#include "engine/core/display.h"
#include "engine/physics/collider.h"
#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/joystick.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_label.h"
#include "game/units/helper.h"
#include "game/units/shader_utils.h"
#include "game/world/camera_follow.h"
#include "game/world/clear_of_labels.h"
#include "game/world/feel.h"
#include "game/world/messenger.h"
#include "game/world/player_controller.h"
#include "world_fixture.h"

namespace petshop {
namespace {

using testing::WorldTest;

// Keeps the type of every gain it is handed, in arrival order. Two instances bound to the same
// method let the messenger test tell apart listeners that differ only in their target. Inside this
// namespace the plain name means this struct, so the tests below write engine::Display in full.
struct Display {
  std::vector<PetType> seen;
  void OnGain(const PetGainData& d) { seen.push_back(d.type); }
};

TEST(MessengerTest, SameTargetAndMethodIsListedOnceAndCalledInOrder) {
  // The handler table is shared by the whole program, so it is emptied first to make the Send
  // without listeners start from nothing.
  Messenger::Handlers().clear();
  Display a, b;
  using Cb = Messenger::Callback<PetGainData>;
  std::vector<int> order;
  Messenger::Send(PetGainData{PetType::Cat});  // no list yet: nothing happens
  Messenger::AddListener<PetGainData>(Cb::bind(&a, &Display::OnGain));
  Messenger::AddListener<PetGainData>(Cb::bind(&a, &Display::OnGain));
  Messenger::AddListener<PetGainData>(Cb([&](const PetGainData&) { order.push_back(2); }));
  Messenger::AddListener<PetGainData>(Cb::bind(&b, &Display::OnGain));
  // Four listeners were added but a is bound twice, so this one send puts a single dog in a.seen,
  // one in b.seen and one entry in order.
  Messenger::Send(PetGainData{PetType::dog});
  EXPECT_EQ(a.seen, (std::vector<PetType>{PetType::dog}));
  EXPECT_EQ(b.seen, (std::vector<PetType>{PetType::dog}));
  // Removal goes by equality: a freshly built binding to the same target and method matches the
  // stored one. The binding on b shares the method but not the target, so it stays. After the next
  // send a still has 1 gain, while b and the lambda have 2 each.
  Messenger::RemoveListener<PetGainData>(Cb::bind(&a, &Display::OnGain));
  Messenger::Send(PetGainData{PetType::Cat});
  EXPECT_EQ(a.seen.size(), 1u);
  EXPECT_EQ(b.seen.size(), 2u);
  EXPECT_EQ(order.size(), 2u);
  // The remaining listeners point at b and order, which are locals; left in the shared table they
  // would dangle once the test returns.
  Messenger::Handlers().clear();
}

// Checks the exact text handed to the sink, in call order; a number is appended as plain digits,
// so 25 gives "Money Collected_25".
TEST(CustomGameAnalyticsTest, EventNames) {
  std::vector<std::string> sent;
  CustomGameAnalytics::SetSink([&](const std::string& e) { sent.push_back(e); });
  CustomGameAnalytics::CompleteBuyAviaryItem("Cat");
  CustomGameAnalytics::CompleteBuyGardenItem("Bed1");
  CustomGameAnalytics::CompleteCollectionZone("penguin");
  CustomGameAnalytics::CompleteTutorialStep("Step1");
  CustomGameAnalytics::CollectMoney(25);
  // The sink holds a reference to the local vector, so it must be unset before the test ends.
  CustomGameAnalytics::SetSink({});
  EXPECT_EQ(sent, (std::vector<std::string>{"Garden Buy_Cat", "Aviary Buy_Bed1",
                                            "Collection Zone_penguin",
                                            "Complete Tutorial Step_Step1", "Money Collected_25"}));
}

TEST(ShaderUtilsTest, EachModeWritesItsRowAndOthersChangeNothing) {
  struct Row {
    ShaderUtils::BlendMode mode;
    int src, dst, zwrite;
    bool test, blend, premul;
    int queue;
  };
  // One material goes through all the rows, so each mode has to undo what the one before it left.
  // Cutout, for example, must switch off the premultiply keyword that Transparent switched on.
  engine::Material m;
  for (Row r : {Row{ShaderUtils::BlendMode::Transparent, 1, 10, 0, false, false, true, 3000},
                Row{ShaderUtils::BlendMode::Cutout, 1, 0, 1, true, false, false, 2450},
                Row{ShaderUtils::BlendMode::Fade, 5, 10, 0, false, true, false, 3000},
                Row{ShaderUtils::BlendMode::Opaque, 1, 0, 1, false, false, false, -1}}) {
    SCOPED_TRACE(int(r.mode));
    ShaderUtils::ChangeRenderMode(m, r.mode);
    EXPECT_EQ(m.getInt(engine::kSrcBlend), r.src);
    EXPECT_EQ(m.getInt(engine::kDstBlend), r.dst);
    EXPECT_EQ(m.getInt(engine::kZWrite), r.zwrite);
    EXPECT_EQ(m.isKeywordEnabled(engine::kAlphaTestOn), r.test);
    EXPECT_EQ(m.isKeywordEnabled(engine::kAlphaBlendOn), r.blend);
    EXPECT_EQ(m.isKeywordEnabled(engine::kAlphaPremultiplyOn), r.premul);
    EXPECT_EQ(m.renderQueue(), r.queue);
  }
  // Fade goes first because its source factor of 5 differs from the 1 of the other three modes: if
  // the unknown mode 7 fell back to one of them, the check would show it.
  ShaderUtils::ChangeRenderMode(m, ShaderUtils::BlendMode::Fade);
  ShaderUtils::ChangeRenderMode(m, ShaderUtils::BlendMode(7));
  EXPECT_EQ(m.getInt(engine::kSrcBlend), 5);
  EXPECT_EQ(m.renderQueue(), 3000);
}

TEST_F(WorldTest, AHudPanelTurnsSeeThroughWhileAWorldLabelIsBehindIt) {
  engine::Display::Viewer window;
  engine::Screen::setSize(1280, 720);
  auto* cam = create("Camera")->addComponent<engine::Camera>();  // looking along +z
  engine::SceneObject* canvasObj = create("Canvas");
  canvasObj->addComponent<engine::ui::Canvas>();
  engine::SceneObject* panel = create("Panel", canvasObj);
  auto* rt = panel->addComponent<engine::ui::RectTransform>();
  // With anchors and pivot all in that corner, the panel extends left and down from it by
  // sizeDelta.
  rt->anchorMin = rt->anchorMax = rt->pivot = {1, 1};  // the top-right corner
  rt->sizeDelta = {300, 150};
  auto* plate = panel->addComponent<engine::ui::Image>();
  plate->color = {0, 0, 0, 0.8f};
  auto* clear = panel->addComponent<ClearOfLabels>();
  // With no fade the final alpha is there at once, so the two frames stepped per case are enough.
  clear->fadeTime = 0;
  clear->contentAlpha = 0.25f;  // its figures give way to what lies behind
  auto* group = panel->addComponent<engine::ui::CanvasGroup>();
  auto* label = create("Sign")->addComponent<engine::ui::WorldLabel>();
  label->text = "CASH";
  struct Case {
    const char* what;
    engine::Vec3 viewport;  // where the label is seen
    std::string text;
    float alpha;  // of the plate
    float content;
  };
  // If a canvas unit is one pixel, the panel covers viewport x above 1 - 300/1280 = 0.77 and y
  // above 1 - 150/720 = 0.79, so 0.95, 0.95 lies under it. The plate's own alpha is multiplied,
  // 0.8 * 0.3 = 0.24; the 0.3 comes from ClearOfLabels, as the test does not set it.
  const Case cases[] = {
      {"behind the panel", {0.95f, 0.95f, 10}, "CASH", 0.8f * 0.3f, 0.25f},
      {"in the middle of the field", {0.5f, 0.5f, 10}, "CASH", 0.8f, 1},
      {"an empty label hides nothing", {0.95f, 0.95f, 10}, "", 0.8f, 1},
      {"behind the camera", {0.95f, 0.95f, -10}, "CASH", 0.8f, 1},
  };
  // The cases share one panel and their order matters: the first dims it, so the second also
  // proves that both alphas return to their starting values.
  for (const Case& c : cases) {
    label->object().transform().setPosition(cam->viewportToWorldPoint(c.viewport));
    label->text = c.text;
    step(2);  // the panel is laid out at the end of a frame
    EXPECT_NEAR(plate->color.a, c.alpha, 1e-4f) << c.what;
    EXPECT_NEAR(group->alpha, c.content, 1e-4f) << c.what;
  }
}

TEST_F(WorldTest, VisibilityAndCanvasPositionFollowTheCamera) {
  engine::SceneObject* camObj = create("Camera");
  auto* cam = camObj->addComponent<engine::Camera>();  // at the origin, looking along +z
  engine::SceneObject* ahead = create("Ahead");
  ahead->transform().setPosition({0, 0, 10});
  engine::SceneObject* behind = create("Behind");
  behind->transform().setPosition({0, 0, -10});
  EXPECT_TRUE(Helper::IsVisible(*ahead));
  EXPECT_FALSE(Helper::IsVisible(*behind));
  EXPECT_TRUE(Helper::IsVisible(*ahead, cam));

  engine::SceneObject* canvasObj = create("Canvas");
  auto* canvas = canvasObj->addComponent<engine::ui::Canvas>();
  const engine::Vec2 s = canvas->size();
  const engine::Vec3 v = cam->worldToViewportPoint({2, 1, 10});
  // The point is off centre by a different amount on each axis, so swapped axes would be noticed.
  const engine::Vec2 p = Helper::WorldToCanvas(*canvas, {2, 1, 10});
  // Viewport fractions run from 0 to 1, while the result is measured from the canvas centre: on a
  // canvas 1000 wide, 0.75 gives 750 - 500 = 250.
  EXPECT_FLOAT_EQ(p.x, v.x * s.x - s.x * 0.5f);
  EXPECT_FLOAT_EQ(p.y, v.y * s.y - s.y * 0.5f);
  EXPECT_NEAR(Helper::WorldToCanvas(*canvas, {0, 0, 10}).x, 0, 1e-3) << "the centre maps to 0";
}

TEST_F(WorldTest, HeroTurnsAtHisRateWalksAlongHisFacingAndTheCameraFollows) {
  engine::SceneObject* area = create("Stick");
  engine::ui::rectOf(*area);
  auto* stick = area->addComponent<engine::ui::Joystick>();
  stick->setOverride(engine::Vec2(1, 0));  // full right

  engine::SceneObject* heroObj = create("Hero");
  auto* hero = heroObj->addComponent<PlayerController>();
  hero->floatingJoystick = stick;
  hero->playerMoveSpeed = 2;
  // There is no floor in this scene, so gravity would make him fall.
  hero->playerGravity = 0;
  // At 1/60 s per frame this is 3 degrees a frame, so the quarter turn from +z to +x takes about
  // 30 frames, or half a second.
  hero->playerRotationSpeed = std::numbers::pi_v<float>;  // half a turn per second

  engine::SceneObject* camObj = create("Main Camera");
  camObj->addComponent<engine::Camera>();
  // The follower is given no target here; it finds the hero in the scene by itself.
  auto* follow = camObj->addComponent<CameraFollow>();
  follow->mapCameraOffset = {0, 10, -5};
  follow->mapCameraFollowSpeed = 5;

  step();  // first frame: joystick bound, camera placed at the offset
  const float dt = engine().time().deltaTime;
  EXPECT_TRUE(hero->isMove);
  // Both vectors have unit length, so the arc cosine of their dot product is the angle turned
  // since the start.
  const float turned = std::acos(glm::dot(heroObj->transform().forward(), engine::kForward));
  EXPECT_NEAR(turned, std::numbers::pi_v<float> * dt, 1e-3) << "turning is capped per frame";

  stepSeconds(1);
  EXPECT_NEAR(heroObj->transform().forward().x, 1, 1e-4) << "facing the stick after a quarter turn";
  const engine::Vec3 p = heroObj->transform().position();
  // Walking along his facing at speed 2, he gains about 0.64 in x during the half second of
  // turning and about 1 in the half second after it, which clears this bound.
  EXPECT_GT(p.x, 1.2f);
  EXPECT_NEAR(glm::length(hero->moveDir), 1, 1e-5);
  // The offset has no x part, so the camera's goal shares the hero's x.
  EXPECT_NEAR(follow->targetCameraPos.x, p.x, 1e-5);
  const engine::Vec3 cam = camObj->transform().position();
  EXPECT_LT(cam.x, p.x) << "the camera lags behind";
  EXPECT_GT(cam.x, p.x - 1.5f);

  stick->setOverride(engine::Vec2(0, 0));
  step();
  EXPECT_FALSE(hero->isMove);
  // Read after the frame that noticed the released stick; from here on he must not drift at all,
  // hence the exact comparison.
  const engine::Vec3 rest = heroObj->transform().position();
  stepSeconds(2);
  EXPECT_EQ(heroObj->transform().position(), rest);
  EXPECT_NEAR(camObj->transform().position().x, rest.x, 1e-3) << "the camera catches up";
}

TEST_F(WorldTest, ANarrowScreenKeepsTheReferenceWidthOfTheShopInView) {
  // FramingFor works from the fields and its arguments alone, so a follower outside any scene will
  // do.
  CameraFollow follow;
  follow.referenceAspect = 16.0f / 9.0f;
  follow.maxFieldOfView = 75;
  const float wanted = std::tan(glm::radians(55.0f) / 2) * 16.0f / 9.0f;  // half width at 1 m
  struct Case {
    const char* name;
    float aspect, share;
    bool widens, backsOff;
  };
  for (const Case& c : {Case{"the reference screen", 16.0f / 9.0f, 1, false, false},
                        Case{"wider than it", 21.0f / 9.0f, 1, false, false},
                        Case{"a little narrower: the angle is enough", 1.5f, 1, true, false},
                        Case{"an upright phone", 9.0f / 20.0f, 1, true, true},
                        Case{"an upright phone keeping 70 %", 9.0f / 20.0f, 0.7f, true, true}}) {
    follow.narrowWidthShare = c.share;
    // The wanted half width is tan(27.5°) * 16/9 = 0.925. At aspect 1.5 a field of view of about
    // 63 degrees shows it, under the limit of 75. At 9/20 it would take 128, so the angle stops at
    // 75 and the distance grows by 0.925 / (0.767 * 0.45) = 2.68, or 1.88 when 70 % is enough.
    const CameraFollow::Framing f = follow.FramingFor(55, c.aspect);
    EXPECT_EQ(f.fieldOfView > 55.01f, c.widens) << c.name;
    EXPECT_EQ(f.distanceScale > 1.001f, c.backsOff) << c.name;
    EXPECT_LE(f.fieldOfView, 75.0f + 1e-3f) << c.name;
    const float shown = std::tan(glm::radians(f.fieldOfView) / 2) * c.aspect * f.distanceScale;
    // A screen wider than the reference keeps its 55 degrees and simply shows more, so the larger
    // of the two widths is expected.
    EXPECT_NEAR(shown, std::max(wanted * c.share, std::tan(glm::radians(55.0f) / 2) * c.aspect),
                1e-4f)
        << c.name;
  }

  // In a scene: the camera takes the angle and the distance when the screen turns upright.
  engine::SceneObject* heroObj = create("Hero");
  heroObj->addComponent<PlayerController>()->playerGravity = 0;
  engine::SceneObject* camObj = create("Main Camera");
  auto* cam = camObj->addComponent<engine::Camera>();
  cam->fieldOfView = 55;
  auto* follower = camObj->addComponent<CameraFollow>();
  follower->mapCameraOffset = {0, 8, -6};
  step();
  // The hero stands at the origin, so the length of the goal is the camera's distance: sqrt(8² +
  // 6²) = 10.
  EXPECT_NEAR(glm::length(follower->targetCameraPos), 10, 1e-4f);
  // 324 / 720 is 0.45, the upright phone of the table above.
  engine::Screen::setSize(324, 720);
  step();
  // Framing starts from the original 55, not from the camera's current angle, which has already
  // been widened.
  const CameraFollow::Framing upright = follower->FramingFor(55, cam->aspect());
  EXPECT_FLOAT_EQ(cam->fieldOfView, upright.fieldOfView);
  EXPECT_NEAR(glm::length(follower->targetCameraPos), 10 * upright.distanceScale, 1e-3f);
  // The screen size is global and outlives the fixture's engine, so it is put back for later
  // tests.
  engine::Screen::setSize(1280, 720);
}

// A pop squashes what is seen and settles at the resting scale; a part holding a collider
// keeps its size (the physics must not see a show), and without a display nothing moves.
TEST_F(WorldTest, APopScalesOnlyThePartsWithoutACollider) {
  engine::SceneObject* pen = create("Pen");
  engine::SceneObject* house = create("House", pen);
  // A resting scale other than 1 shows that a pop returns to the part's own scale.
  house->transform().setLocalScale({2, 2, 2});
  engine::SceneObject* fence = create("Fence", pen);
  fence->addComponent<engine::BoxCollider>();
  engine::SceneObject* post = create("Post", fence);  // shown only: pops with the house

  Feel::Pop(*pen);
  stepSeconds(0.1);
  EXPECT_EQ(house->transform().localScale(), engine::Vec3(2)) << "no display, no pop";

  engine::Display::Viewer window;
  Feel::Pop(*pen, 0.3f, 0.3f);
  bool moved = false;
  // Ten frames last about 0.17 s, so the pop is watched while it runs. One frame with house and
  // post both off their resting scale is enough, but the collider parts are checked in every
  // frame.
  for (int i = 0; i < 10; ++i) {
    step();
    moved = moved || (house->transform().localScale() != engine::Vec3(2) &&
                      post->transform().localScale() != engine::Vec3(1));
    // The pen has no collider of its own, but scaling it would scale the fence below it too.
    EXPECT_EQ(pen->transform().localScale(), engine::Vec3(1)) << "the root holds a collider";
    EXPECT_EQ(fence->transform().localScale(), engine::Vec3(1));
  }
  EXPECT_TRUE(moved);
  Feel::Pop(*pen, 0.3f, 0.3f);  // a pop during a pop starts from the resting scale
  step();
  // If this pop took the half-squashed scale as its resting one, the house would not settle back
  // at exactly 2.
  Feel::Pop(*pen, 0.3f, 0.3f);
  stepSeconds(0.4);
  EXPECT_EQ(house->transform().localScale(), engine::Vec3(2));
  EXPECT_EQ(post->transform().localScale(), engine::Vec3(1));
  // The curve is exactly 1 at both ends and outside 0 to 1, so a late or early time leaves no
  // distortion.
  for (float t : {0.0f, 1.0f, -1.0f, 2.0f}) EXPECT_EQ(Feel::PopCurve(t, 0.3f), engine::Vec3(1));
}

}  // namespace
}  // namespace petshop
