// The geometry of images: filled (horizontal, vertical, radial) and nine-sliced.

#include <cmath>

#include "ui_fixture.h"

namespace engine::ui::testing {
namespace {

// Checks the triangles an image produces by measuring them instead of comparing vertex lists. The
// fixture prepares one 200 x 100 image; a test changes its fields and calls geometry(), which
// fills a fresh draw list. Total area tells how much is drawn and the centroid tells where, so
// these checks hold however the shape is cut into triangles. Texture coordinates are checked
// separately for cut and nine-sliced sprites.
float area(const DrawList& l) {
  float a = 0;
  // Adding to the index instead of subtracting from the unsigned size keeps an empty list from
  // wrapping round to a huge bound.
  for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
    const Vec2 p = l.vertices[l.indices[i]].position, q = l.vertices[l.indices[i + 1]].position,
               r = l.vertices[l.indices[i + 2]].position;
    // Half the cross product of two edges; the absolute value makes winding irrelevant.
    // Overlapping triangles count twice, so an overlap also shows as a wrong area.
    a += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
  }
  return a;
}

// Averages the triangle centres weighted by area, so the result does not depend on how the shape
// was split. With no area it returns the origin instead of dividing by zero.
Vec2 centroid(const DrawList& l) {
  Vec2 sum{0, 0};
  float total = 0;
  for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
    const Vec2 p = l.vertices[l.indices[i]].position, q = l.vertices[l.indices[i + 1]].position,
               r = l.vertices[l.indices[i + 2]].position;
    const float a = std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2;
    sum += (p + q + r) / 3.0f * a;
    total += a;
  }
  return total > 0 ? sum / total : Vec2(0, 0);
}

class ImageFillTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* canvas = makeCanvas();
    // A 200 x 100 rectangle with its pivot in the middle: local space -100..100, -50..50.
    SceneObject* o = create("Fill", &canvas->object());
    rectOf(*o)->sizeDelta = {200, 100};
    image = o->addComponent<ui::Image>();
    image->type = ui::Image::Type::Filled;
    // The tests call populate directly and do not build the canvas's draw list, so the layout is
    // brought up to date here.
    canvas->updateLayout();
  }
  // Each call starts from an empty list, so a test can change the image and measure again without
  // the earlier triangles adding up.
  DrawList geometry() {
    DrawList l;
    GeometrySink sink(l);
    image->populate(sink);
    return l;
  }
  ui::Image* image = nullptr;
};

// One row of the fill table; the centroid is ignored when the area fraction is 0.
struct FillCase {
  const char* name;
  ui::Image::FillMethod method;
  int origin;
  bool clockwise;
  float amount;
  float areaFraction;  // of the whole rectangle
  Vec2 centroid;       // of the filled part, local space
};

TEST_F(ImageFillTest, FilledAreaAndPlaceTable) {
  using M = ui::Image::FillMethod;
  // The 30% fill from the left covers x from -100 to -40, so its centre is -70. The radial eighth
  // is the triangle (0, 0), (100, 0), (100, -50): it ends at the corner, not at a true 45 degrees,
  // because the sweep is stretched with the rectangle. Three quarters lack the top-left quarter
  // centred at (-50, 25), which moves the centre to (50/3, -25/3).
  const FillCase cases[] = {
      {"horizontal from the left, 30%", M::Horizontal, ui::Image::Left, true, 0.3f, 0.3f, {-70, 0}},
      {"horizontal from the right, 30%",
       M::Horizontal,
       ui::Image::Right,
       true,
       0.3f,
       0.3f,
       {70, 0}},
      {"vertical from the bottom, 25%",
       M::Vertical,
       ui::Image::Bottom,
       true,
       0.25f,
       0.25f,
       {0, -37.5f}},
      {"vertical from the top, 50%", M::Vertical, ui::Image::Top, true, 0.5f, 0.5f, {0, 25}},
      {"radial from the top, clockwise, a quarter",
       M::Radial360,
       ui::Image::RadialTop,
       true,
       0.25f,
       0.25f,
       {50, 25}},
      {"radial from the top, counter-clockwise, a quarter",
       M::Radial360,
       ui::Image::RadialTop,
       false,
       0.25f,
       0.25f,
       {-50, 25}},
      {"radial from the bottom, clockwise, a half",
       M::Radial360,
       ui::Image::RadialBottom,
       true,
       0.5f,
       0.5f,
       {-50, 0}},
      {"radial from the right, clockwise, an eighth",
       M::Radial360,
       ui::Image::RadialRight,
       true,
       0.125f,
       0.125f,
       {200.0f / 3, -50.0f / 3}},
      {"radial three quarters",
       M::Radial360,
       ui::Image::RadialTop,
       true,
       0.75f,
       0.75f,
       {50.0f / 3, -25.0f / 3}},
      {"radial full", M::Radial360, ui::Image::RadialTop, true, 1, 1, {0, 0}},
      {"radial empty", M::Radial360, ui::Image::RadialTop, true, 0, 0, {0, 0}},
  };
  for (const FillCase& c : cases) {
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillClockwise = c.clockwise;
    image->fillAmount = c.amount;
    const DrawList l = geometry();
    EXPECT_NEAR(area(l), c.areaFraction * 200 * 100, 1) << c.name;
    if (c.areaFraction > 0) {
      const Vec2 m = centroid(l);
      EXPECT_NEAR(m.x, c.centroid.x, 0.5f) << c.name;
      EXPECT_NEAR(m.y, c.centroid.y, 0.5f) << c.name;
    } else {
      // The centroid of nothing is reported as the origin, which would match this row's expected
      // value and prove nothing, so the indices are checked instead.
      EXPECT_TRUE(l.indices.empty()) << c.name;
    }
  }
  // Out of range amounts draw as the nearest end.
  image->fillMethod = M::Horizontal;
  // 7 must give the full 20000 square units, and the -1 below must give no triangles at all.
  image->fillAmount = 7;
  EXPECT_NEAR(area(geometry()), 200 * 100, 1);
  image->fillAmount = -1;
  EXPECT_TRUE(geometry().indices.empty());
}

TEST_F(ImageFillTest, FillCutsTheSpriteCoordinatesToo) {
  auto texture = std::make_shared<::engine::Image>(100, 50);
  image->sprite = Sprite::fromImage(texture);
  image->fillMethod = ui::Image::FillMethod::Horizontal;
  image->fillOrigin = ui::Image::Left;
  image->fillAmount = 0.4f;
  const DrawList l = geometry();
  ASSERT_EQ(l.commands.size(), 1u);
  EXPECT_EQ(l.commands[0].texture, texture);
  float maxU = 0;
  for (const UiVertex& v : l.vertices) maxU = std::max(maxU, v.uv.x);
  // The sprite is cut, not squeezed: the visible 40% of the width shows only the left 40% of the
  // texture.
  EXPECT_NEAR(maxU, 0.4f, 1e-5f);
  // The bottom-left corner samples the bottom row (v = 1 is the last image row).
  for (const UiVertex& v : l.vertices)
    if (v.position.x < -99 && v.position.y < -49) {
      // Positions grow upwards while v grows downwards, so the lowest vertices carry the highest
      // v.
      EXPECT_NEAR(v.uv.y, 1, 1e-5f);
    }
}

TEST_F(ImageFillTest, SlicedKeepsTheBordersAndStretchesTheMiddle) {
  auto texture = std::make_shared<::engine::Image>(30, 30);
  auto sprite = Sprite::fromImage(texture);
  sprite->border = {10, 10, 10, 10};
  image->sprite = sprite;
  image->type = ui::Image::Type::Sliced;
  DrawList l = geometry();
  // Three columns by three rows give nine quads of two triangles, six indices each.
  EXPECT_EQ(l.indices.size(), 9u * 6u);
  EXPECT_NEAR(area(l), 200 * 100, 1);
  // The corner quad is exactly the border size, sampling the corner of the texture.
  bool corner = false;
  // This looks for the inner corner of the lower-left cell: 10 units in from (-100, -50) is (-90,
  // -40). A border of 10 on a 30-pixel texture puts u at 1/3, and v at 2/3 because it is counted
  // from the top.
  for (const UiVertex& v : l.vertices)
    if (std::abs(v.position.x - (-90)) < 1e-3f && std::abs(v.position.y - (-40)) < 1e-3f)
      corner =
          corner || (std::abs(v.uv.x - 1.0f / 3) < 1e-5f && std::abs(v.uv.y - 2.0f / 3) < 1e-5f);
  EXPECT_TRUE(corner);
  // Without the centre only the frame remains: the middle is 200 - 20 = 180 by 100 - 20 = 80,
  // leaving 20000 - 14400 = 5600.
  image->fillCenter = false;
  l = geometry();
  EXPECT_NEAR(area(l), 200 * 100 - 180 * 80, 1);
}

}  // namespace
}  // namespace engine::ui::testing
