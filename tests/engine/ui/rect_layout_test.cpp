// Rectangle placement: anchors, pivot, anchored position, size delta, offsets, scale, and the
// canvas scaler.

#include <cmath>

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Builds canvas trees, sets rectangle fields by hand and compares the laid-out result with numbers
// worked out beforehand. The usual path is to set anchors, pivot, position and size, run a layout
// on the canvas, then read the rectangle back in canvas units. The layout step is what carries
// field values into rectangles and transforms, and it also carries a moved transform back into the
// fields. The scaler is checked first as a pure function of a screen size, then on a canvas whose
// draw list comes out in pixels. Screen size is shared state, so tests that depend on another size
// set it themselves.
struct RectCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  // Measured from the canvas's bottom-left corner with y going up: the top right case ends at x
  // 1070 + 200 = 1270 and y 660 + 50 = 710, ten units short of both edges.
  Rect expected;  // canvas units on a 1280 x 720 canvas
};

class RectLayoutTest : public UiTest {};

// Uses EXPECT rather than ASSERT, so one failure still reports the other edges. The text in `what`
// has to identify the case, because a failure is reported at these shared lines and not at the
// caller.
void expectRect(const Rect& got, const Rect& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
  EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
}

TEST_F(RectLayoutTest, AnchorsPivotAndPositionTable) {
  // Size is the anchor span times the parent size plus sizeDelta; the pivot then sits at the
  // anchor point plus anchoredPosition. For "stretched inset" the size is 1280 - 20 by 720 - 40,
  // the pivot is at 640, 360, and the corner is 640 - 630 = 10, 360 - 340 = 20. For "top bar" the
  // pivot is on the top edge: 720 - 5 - 60 = 655.
  const RectCase cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100}, {590, 310, 100, 100}},
      {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1280, 720}},
      {"stretched inset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {10, 20, 1260, 680}},
      {"top right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {200, 50}, {1070, 660, 200, 50}},
      {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {30, 40}, {10, 20}, {30, 40, 10, 20}},
      {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {0, 60}, {0, 655, 1280, 60}},
      {"pivot at its corner",
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 0},
       {100, 100},
       {640, 360, 100, 100}},
      {"fractional anchors",
       {.25f, .5f},
       {.75f, .5f},
       {.5f, .5f},
       {0, 0},
       {0, 100},
       {320, 310, 640, 100}},
      {"moved and offset", {.5f, 0}, {.5f, 0}, {.5f, 0}, {15, 25}, {40, 30}, {635, 25, 40, 30}},
  };
  Canvas* canvas = makeCanvas();
  for (const RectCase& c : cases) {
    // Rectangles of earlier cases stay on the canvas as siblings. They must not influence the new
    // one, since placement depends on the parent alone.
    SceneObject* o = create(c.name, &canvas->object());
    auto* rt = rectOf(*o);
    rt->anchorMin = c.anchorMin;
    rt->anchorMax = c.anchorMax;
    rt->pivot = c.pivot;
    rt->anchoredPosition = c.anchoredPosition;
    rt->sizeDelta = c.sizeDelta;
    canvas->updateLayout();
    expectRect(rt->canvasRect(), c.expected, c.name);
  }
}

TEST_F(RectLayoutTest, NestedRectanglesOffsetsAndScale) {
  Canvas* canvas = makeCanvas();
  SceneObject* panel = create("Panel", &canvas->object());
  place(panel, {100, 100}, {400, 200});
  SceneObject* quarter = create("Quarter", panel);
  auto* q = rectOf(*quarter);
  q->anchorMin = {0.5f, 0};
  q->anchorMax = {1, 0.5f};
  // With no size delta the anchors alone give the size: half of the 400 x 200 panel is 200 x 100.
  // The corner lies at 100 + 0.5 * 400 = 300 across and stays at the panel's bottom, 100.
  q->sizeDelta = {0, 0};

  // Offsets are the edges relative to the anchor corners.
  SceneObject* inset = create("Inset", panel);
  auto* in = rectOf(*inset);
  in->stretchToParent();
  // Positive minimum offsets and negative maximum offsets both move inwards. From the panel at
  // 100, 100 this gives the corner 110, 120 and the size 400 - 10 - 30 = 360 by 200 - 20 - 40 =
  // 140.
  in->setOffsetMin({10, 20});
  in->setOffsetMax({-30, -40});

  SceneObject* zoomed = create("Zoomed", &canvas->object());
  rectOf(*zoomed)->sizeDelta = {100, 100};
  // The pivot stays at the canvas centre 640, 360 while the 100 x 100 size doubles, so the corner
  // moves out to 540, 260.
  zoomed->transform().setLocalScale({2, 2, 1});

  canvas->updateLayout();
  expectRect(q->canvasRect(), {300, 100, 200, 100}, "quarter of the panel");
  expectRect(in->canvasRect(), {110, 120, 360, 140}, "inset by offsets");
  EXPECT_NEAR(in->offsetMin().x, 10, 1e-4f);
  EXPECT_NEAR(in->offsetMax().y, -40, 1e-4f);
  expectRect(rectOf(*zoomed)->canvasRect(), {540, 260, 200, 200}, "scaled about its pivot");

  // Moving the pivot keeps the rectangle where it is, also before the first layout.
  in->setPivotKeepingPlace({0, 0});
  canvas->updateLayout();
  expectRect(in->canvasRect(), {110, 120, 360, 140}, "pivot moved in place");
  SceneObject* fresh = create("Fresh", &canvas->object());
  RectTransform* f = place(fresh, {30, 40}, {100, 60});
  f->setPivotKeepingPlace({0.5f, 0.5f});
  // No layout has run since this object was created, so the answer has to come from its fields: 30
  // + 0.5 * 100 = 80 and 40 + 0.5 * 60 = 70.
  EXPECT_EQ(f->anchoredPosition, Vec2(80, 70));
  canvas->updateLayout();
  expectRect(f->canvasRect(), {30, 40, 100, 60}, "fresh rectangle, pivot centred");
}

TEST_F(RectLayoutTest, MovingTheTransformMovesTheRectangle) {
  Canvas* canvas = makeCanvas();
  SceneObject* label = create("Label", &canvas->object());
  auto* rt = rectOf(*label);
  rt->anchoredPosition = {10, 20};
  rt->sizeDelta = {100, 40};
  canvas->updateLayout();
  // The transform mirrors the pivot's place relative to the parent's pivot.
  EXPECT_EQ(label->transform().localPosition(), Vec3(10, 20, 0));
  // Something moves the object up by 50 world units (a rise effect): the rectangle follows.
  label->transform().setPosition(label->transform().position() + Vec3(0, 50, 0));
  // This layout finds the transform changed since the last one and takes the move over into
  // anchoredPosition, 20 + 50 = 70, instead of overwriting it with the old field value.
  canvas->updateLayout();
  EXPECT_EQ(rt->anchoredPosition, Vec2(10, 70));
  // The pivot is now at 640 + 10, 360 + 70. Half the size, 50 and 20, is taken off to reach the
  // corner.
  expectRect(rt->canvasRect(), {600, 410, 100, 40}, "after the move");
  // Now the field is the side that changed, so the layout pushes it into the transform. Whichever
  // side was written since the last layout wins.
  rt->anchoredPosition = {0, 0};
  canvas->updateLayout();
  EXPECT_EQ(label->transform().localPosition(), Vec3(0, 0, 0));
}

// One row of the scaler table: `reference` is in canvas units, `screen` in pixels, and `expected`
// is pixels per canvas unit. `matchValue` matters only for MatchWidthOrHeight; the Expand and
// Shrink rows pass 0.
struct ScalerCase {
  const char* name;
  CanvasScaler::ScaleMode mode;
  CanvasScaler::MatchMode match;
  float matchValue;
  Vec2 reference, screen;
  float expected;
};

TEST_F(RectLayoutTest, ScalerFactorTable) {
  using S = CanvasScaler::ScaleMode;
  using M = CanvasScaler::MatchMode;
  // The factor is built from two ratios, screen over reference for width and for height. A 1280 x
  // 1440 screen over 1280 x 720 gives 1 and 2: match 0 takes 1, match 1 takes 2, and 0.5 takes
  // their geometric mean, the square root of 2. A 1600 x 900 screen over 800 x 600 gives 2 and
  // 1.5, of which Expand takes 1.5 and Shrink 2.
  const ScalerCase cases[] = {
      {"width match, same aspect",
       S::ScaleWithScreenSize,
       M::MatchWidthOrHeight,
       0,
       {1280, 720},
       {1920, 1080},
       1.5f},
      {"width match, tall screen",
       S::ScaleWithScreenSize,
       M::MatchWidthOrHeight,
       0,
       {1280, 720},
       {1280, 1440},
       1},
      {"height match, tall screen",
       S::ScaleWithScreenSize,
       M::MatchWidthOrHeight,
       1,
       {1280, 720},
       {1280, 1440},
       2},
      {"half match blends on a log scale",
       S::ScaleWithScreenSize,
       M::MatchWidthOrHeight,
       0.5f,
       {1280, 720},
       {1280, 1440},
       std::sqrt(2.0f)},
      {"expand takes the smaller",
       S::ScaleWithScreenSize,
       M::Expand,
       0,
       {800, 600},
       {1600, 900},
       1.5f},
      {"shrink takes the larger", S::ScaleWithScreenSize, M::Shrink, 0, {800, 600}, {1600, 900}, 2},
      {"portrait phone, expand",
       S::ScaleWithScreenSize,
       M::Expand,
       0,
       {700, 700},
       {1080, 2340},
       1080.0f / 700.0f},
  };
  SceneObject* o = create("Scaled");
  // The scaler sits on an object without a canvas. That is enough, because computeScale gets the
  // screen size as an argument.
  auto* scaler = o->addComponent<CanvasScaler>();
  for (const ScalerCase& c : cases) {
    scaler->uiScaleMode = c.mode;
    scaler->screenMatchMode = c.match;
    scaler->matchWidthOrHeight = c.matchValue;
    scaler->referenceResolution = c.reference;
    EXPECT_NEAR(scaler->computeScale(c.screen), c.expected, 1e-4f) << c.name;
  }
  // An upright screen takes the portrait reference; a wide one keeps the landscape one.
  scaler->uiScaleMode = S::ScaleWithScreenSize;
  scaler->screenMatchMode = M::Expand;
  scaler->referenceResolution = {1280, 720};
  scaler->portraitReferenceResolution = {560, 1000};
  // Against 560 x 1000 the ratios are about 0.579 and 0.72, and Expand takes the smaller, the
  // width's.
  EXPECT_NEAR(scaler->computeScale({324, 720}), 324.0f / 560.0f, 1e-4f);
  EXPECT_NEAR(scaler->computeScale({1280, 720}), 1, 1e-4f);
  // With the landscape reference the smaller ratio is 720 / 1280 = 0.5625. Counting a square as
  // upright would give 720 / 1000 = 0.72 instead.
  EXPECT_NEAR(scaler->computeScale({720, 720}), 720.0f / 1280.0f, 1e-4f) << "square is not upright";

  // In this mode the factor is returned as set, and neither the screen nor the references play a
  // part.
  scaler->uiScaleMode = S::ConstantPixelSize;
  scaler->scaleFactor = 2;
  EXPECT_FLOAT_EQ(scaler->computeScale({123, 456}), 2);
}

TEST_F(RectLayoutTest, PortraitPlacementMovesARectangleWhileTheScreenIsUpright) {
  Screen::setSize(1280, 720);
  SceneObject* o = create("Badge");
  RectTransform* rt = rectOf(*o);
  rt->anchoredPosition = {0, -24};
  auto* p = o->addComponent<PortraitPlacement>();
  p->portraitAnchoredPosition = {0, -112};
  step();
  // The first frame runs on a wide screen, so the authored position must be left alone.
  EXPECT_EQ(rt->anchoredPosition, Vec2(0, -24));
  Screen::setSize(324, 720);
  step();
  EXPECT_EQ(rt->anchoredPosition, Vec2(0, -112));
  // Turning back has to restore -24, so the component must hold on to the authored position while
  // the portrait one is in place.
  Screen::setSize(1280, 720);
  step();
  EXPECT_EQ(rt->anchoredPosition, Vec2(0, -24)) << "back where it was authored";
}

TEST_F(RectLayoutTest, ScaledCanvasKeepsItsReferenceSizeAndDrawsInPixels) {
  Screen::setSize(1920, 1080);
  Canvas* canvas = makeCanvas();
  auto* scaler = canvas->object().addComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {1280, 720};
  ui::Image* corner = makeImage(&canvas->object(), "Corner", {1180, 620}, {100, 100});

  DrawList list;
  // No explicit layout comes before this: building the list also brings the scale factor and the
  // rectangles checked below up to date.
  canvas->buildDrawList(list);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
  EXPECT_NEAR(canvas->size().x, 1280, 1e-3f);
  expectRect(corner->rectTransform()->canvasRect(), {1180, 620, 100, 100}, "canvas units");
  ASSERT_EQ(list.vertices.size(), 4u);
  // Finds the top right corner of the image's single quad. In canvas units it is 1280, 720, and
  // times 1.5 it must land on the screen corner 1920, 1080.
  Vec2 mx = list.vertices[0].position;
  for (auto& v : list.vertices) mx = glm::max(mx, v.position);
  EXPECT_NEAR(mx.x, 1920, 1e-3f);
  EXPECT_NEAR(mx.y, 1080, 1e-3f);
  // Receives a point in the rectangle's own units, despite its name. The screen point divided by
  // 1.5 is 1230, 670; less the corner at 1180, 620 it is 50, 50.
  Vec2 pixel;
  ASSERT_TRUE(corner->rectTransform()->screenToLocal({1845, 1005}, pixel));
  EXPECT_NEAR(pixel.x, 50, 1e-3f);  // the centre of the corner image
  EXPECT_NEAR(pixel.y, 50, 1e-3f);
}

}  // namespace
}  // namespace engine::ui::testing
