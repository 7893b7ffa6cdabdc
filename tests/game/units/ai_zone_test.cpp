// Zone points: the hex ring walk and the border walk, in their exact order.

#include <cmath>
#include <vector>

#include "engine/physics/collider.h"
#include "engine_fixture.h"
#include "game/units/ai_zone.h"
#include "game/units/hex.h"

namespace petshop {
namespace {

using engine::Vec3;

// The wanted pairs are x and z offsets from the centre, and the height must equal the centre's.
// The tolerance of 0.01 covers values rounded to two decimals, such as 0.87 for 0.866. The size
// check returns early, before a short list could be read past its end.
void expectPoints(const std::vector<Vec3>& got, const std::vector<std::pair<float, float>>& want,
                  const Vec3& centre) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x - centre.x, want[i].first, 0.01f) << "point " << i;
    EXPECT_NEAR(got[i].z - centre.z, want[i].second, 0.01f) << "point " << i;
    EXPECT_FLOAT_EQ(got[i].y, centre.y) << "point " << i;
  }
}

TEST(HexTest, ArithmeticAndPositions) {
  const Hex a(1, -2, 1), b(-1, 0, 1);
  EXPECT_EQ(a + b, Hex(0, -2, 2));
  EXPECT_EQ(a * 3, Hex(3, -6, 3));
  EXPECT_EQ(3 * a, a * 3);
  // The difference is (2, -2, 0), which is two steps on the grid.
  EXPECT_EQ(Hex::Distance(a, b), 2);
  const Vec3 flat = Hex(1, 0, -1).Position(2, true), pointy = Hex(0, 1, -1).Position(2, false);
  EXPECT_NEAR(flat.x, 3, 1e-5f);
  EXPECT_NEAR(flat.z, 2 * 0.8660254f, 1e-5f);
  EXPECT_NEAR(pointy.x, 2 * 0.8660254f, 1e-5f);
  EXPECT_NEAR(pointy.z, 3, 1e-5f);
}

// The box is given by its half extents. With {2, 1, 2} the centre and the first ring of six fit,
// while the second ring falls outside, its points having x = 3 or z of at least 2.6.
TEST(AIZoneGridTest, HexRingsFillTheBoxInRingOrder) {
  const Vec3 o(3, 0.5f, -2);
  expectPoints(AIZone::HexGrid(o, o, {2, 1, 2}, 1),
               {{0, 0},
                {-1.5f, 0.87f},
                {0, 1.73f},
                {1.5f, 0.87f},
                {1.5f, -0.87f},
                {0, -1.73f},
                {-1.5f, -0.87f}},
               o);
  EXPECT_EQ(AIZone::HexGrid(o, o, {5, 1, 5}, 1).size(), 39u);
  // An object outside its own box keeps only its (untested) centre.
  EXPECT_EQ(AIZone::HexGrid({20, 0, 0}, {0, 0, 0}, {2, 1, 2}, 1),
            std::vector<Vec3>{Vec3(20, 0, 0)});
}

// The walls run one cell inside the half extents, so {5, 1, 3} puts them at x = 4 and z = 2.
// Points go outward from the middle of each wall in steps of 2, and the corner (4, 2) is left out.
TEST(AIZoneGridTest, BorderPointsRunAlongTheWallsWithoutCorners) {
  const Vec3 c(-1, 2, 4);
  expectPoints(AIZone::BorderGrid(c, {5, 1, 3}, 1),
               {{-4, 0}, {4, 0}, {0, 2}, {0, -2}, {-2, 2}, {2, 2}, {-2, -2}, {2, -2}}, c);
  expectPoints(AIZone::BorderGrid(c, {6, 1, 4}, 1),
               {{-5, 0},
                {5, 0},
                {0, 3},
                {0, -3},
                {-5, 2},
                {-5, -2},
                {5, 2},
                {5, -2},
                {-2, 3},
                {-4, 3},
                {2, 3},
                {4, 3},
                {-2, -3},
                {-4, -3},
                {2, -3},
                {4, -3}},
               c);
}

class AIZoneTest : public engine::testing::EngineTest {};

TEST_F(AIZoneTest, BuildsFromItsBoxOnTheFirstFrameAndSwitchesTheBoxOff) {
  auto* o = create("Zone");
  o->transform().setPosition({10, 0, 10});
  auto* box = o->addComponent<engine::BoxCollider>();
  box->size = {4, 1, 4};
  auto* zone = o->addComponent<AIZone>();
  EXPECT_TRUE(zone->Points().empty()) << "empty until its first frame";
  step();
  // A box of size 4 has half extents of 2, the seven-point case above.
  EXPECT_EQ(zone->Points().size(), 7u);
  EXPECT_EQ(zone->Points()[0], Vec3(10, 0, 10));
  EXPECT_FALSE(box->enabled());

  auto* b = create("Border");
  auto* bbox = b->addComponent<engine::BoxCollider>();
  bbox->size = {10, 1, 6};
  auto* border = b->addComponent<AIZone>();
  // The type has to be set before the first frame, since the points are built then. Size {10, 1,
  // 6} halves to {5, 1, 3}, which gives eight border points.
  border->gridType = GridType::Border;
  step();
  EXPECT_EQ(border->Points().size(), 8u);
}

}  // namespace
}  // namespace petshop
