// The game's shared helpers: the timed routine, weighted picks, arg-min/max, conversions.

#include <map>

#include "engine_fixture.h"
#include "game/units/helper.h"
#include "game/units/linq_extension.h"
#include "game/units/scene_object_helper.h"

namespace petshop {
namespace {

// Checks the shared helpers against small inputs with known answers: a routine driven by stepped
// frames, random picks judged by their frequency over thousands of draws, and parsing, extremes
// and scene searches compared exactly. Host is an empty component that gives routines an owner and
// hierarchy searches something to find. Tests that need frames or scene objects use the engine
// fixture, while the conversion and extreme tests run without it.
class Host : public engine::Component {};

class HelperTest : public engine::testing::EngineTest {
 protected:
  // A power of two keeps the progress values exact, so the routine test can compare floats with
  // ==: 0.125 / 0.5 is 0.25 per frame.
  float dt() const override { return 0.125f; }
};

TEST_F(HelperTest, CrtReportsOneValuePerFrameThenOne) {
  auto* host = create("host")->addComponent<Host>();
  engine().time().maximumDeltaTime = 1;
  std::vector<float> seen;
  host->startRoutine(Helper::Crt(0.5f, [&](float t) { seen.push_back(t); }));
  // Ten frames are twice what the routine needs, so a report after the final 1 would show up as an
  // extra element.
  step(10);
  EXPECT_EQ(seen, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));

  seen.clear();
  host->startRoutine(Helper::Crt(0, [&](float t) { seen.push_back(t); }));
  // No step comes before this check: startRoutine must already have run the callback.
  EXPECT_EQ(seen, (std::vector<float>{1})) << "no time: 1 at once";
}

TEST_F(HelperTest, WeightedIndexFollowsTheWeights) {
  std::map<int, int> hits;
  const int n = 20000;
  // The weights sum to 4, so index 0 is due 1/4 of the draws and index 2 is due 3/4; a zero weight
  // is never drawn.
  for (int i = 0; i < n; ++i) ++hits[Helper::GetRandomIndexByWeight({1, 0, 3})];
  EXPECT_EQ(hits[1], 0);
  EXPECT_NEAR(hits[0] / double(n), 0.25, 0.02);
  EXPECT_NEAR(hits[2] / double(n), 0.75, 0.02);
  EXPECT_EQ(Helper::GetRandomIndexByWeight({}), 0);
  EXPECT_EQ(Helper::GetRandomIndexByWeight({0, 0}), 0);
}

TEST_F(HelperTest, RoundRandomAndRandomPick) {
  int ups = 0;
  for (int i = 0; i < 10000; ++i) {
    // The fraction is the chance of rounding up: 2.25 gives 3 about a quarter of the time, which
    // keeps the average at 2.25.
    int v = Helper::RoundRandom(2.25f);
    ASSERT_TRUE(v == 2 || v == 3);
    ups += v == 3;
  }
  EXPECT_NEAR(ups / 10000.0, 0.25, 0.02);
  EXPECT_EQ(Helper::RoundRandom(4.0f), 4);
  EXPECT_FALSE(Helper::Random(std::vector<int>{}).has_value());
  EXPECT_EQ(*Helper::Random(std::vector<int>{9}), 9);
}

TEST(HelperConversionTest, ToInt) {
  // Each row holds the text, the default and the expected result. Trailing characters, leading
  // spaces and overflow give the default, not a partial number.
  const std::vector<std::tuple<std::string, int, int>> cases = {
      {"", 7, 7},
      {"12", 7, 12},
      {"-3", 0, -3},
      {"+4", 0, 4},
      {"12abc", 5, 5},
      {"abc", 5, 5},
      {"99999999999", 1, 1},
      {" 1", 2, 2},
      // One optional sign, then digits only.
      {"+-5", 3, 3},
      {"-+5", 3, 3},
      {"++5", 3, 3},
      {"--5", 3, 3},
      {"+", 3, 3},
      {"-", 3, 3},
      {"1x", 3, 3},
      {"1.0", 3, 3},
      {"-0", 3, 0},
  };
  for (auto& [s, def, want] : cases) EXPECT_EQ(Helper::ToInt(s, def), want) << "'" << s << "'";
}

TEST(LinqExtensionTest, EarliestExtremeWins) {
  std::vector<engine::Vec3> pts = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  std::vector<int> keys = {5, 3, 3};
  // Each point's x is its index into keys, and the capture by reference lets the later
  // reassignment change the ranking.
  auto key = [&](const engine::Vec3& p) { return keys[size_t(p.x)]; };
  EXPECT_EQ(LinqExtension::MinBy(pts, key).x, 1);
  keys = {3, 5, 5};
  EXPECT_EQ(LinqExtension::MaxBy(pts, key).x, 1);
  EXPECT_EQ(LinqExtension::MinBy(std::vector<engine::Vec3>{}, key), engine::Vec3(0));
  int a = 4, b = 1;
  std::vector<int*> ptrs = {nullptr, &a, nullptr, &b};
  EXPECT_EQ(LinqExtension::MinBy(ptrs, [](int* p) { return *p; }), &b) << "nulls skipped";
}

TEST_F(HelperTest, SceneLookups) {
  auto* root = create("Root");
  auto* mid = create("Mid", root);
  auto* leaf = create("Leaf", mid);
  mid->addComponent<Host>();
  EXPECT_EQ(SceneObjectHelper::FindDeepChild(*root, "Leaf"), leaf);
  EXPECT_EQ(SceneObjectHelper::FindDeepChild(*root, "Mid/Leaf"), leaf);
  EXPECT_EQ(SceneObjectHelper::FindDeepChild(*root, "Nope"), nullptr);
  // This search starts at the parent, whereas GetComponentInParentRecursive below also accepts the
  // object it is given.
  EXPECT_EQ(SceneObjectHelper::FindUpToHierarchy<Host>(*leaf), mid->getComponent<Host>());
  EXPECT_EQ(SceneObjectHelper::FindUpToHierarchy<Host>(*mid), nullptr) << "strict ancestors";
  EXPECT_EQ(Helper::GetComponentInParentRecursive<Host>(mid), mid->getComponent<Host>());
  EXPECT_EQ(Helper::GetPathInScene(*leaf), "/Root/Mid/Leaf");
  mid->setActive(false);
  EXPECT_EQ(Helper::GetSceneObjectByPathIsScene("/Root/Mid/Leaf"), leaf) << "inactive found";

  auto* loose = create("Loose");
  loose->transform().setPosition({3, 0, 0});
  // No object called Holder exists yet, so the call has to create it.
  SceneObjectHelper::SetParent(*loose, "Holder");
  ASSERT_NE(loose->parent(), nullptr);
  EXPECT_EQ(loose->parent()->name(), "Holder");
  EXPECT_EQ(loose->transform().localPosition(), engine::Vec3(3, 0, 0)) << "world not kept";

  Helper::Clear(root->transform());
  step(1);
  EXPECT_EQ(root->childCount(), 0u);
  // Cells one step apart along one axis are near; diagonal ones are not.
  EXPECT_TRUE(Helper::IsNear({1, 1}, {1, 2}));
  EXPECT_FALSE(Helper::IsNear({1, 1}, {2, 2}));
}

}  // namespace
}  // namespace petshop
