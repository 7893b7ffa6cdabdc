// The cash desk's pile and the coin flight.

#include "game/world/kassa.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "world_fixture.h"

namespace petshop {
namespace {

using testing::WorldTest;

// Hand-built scenes check where a pile puts its coins and how a single coin travels. The pile
// gathers its own node and its child nodes as holders during the first step, so the test steps
// before it adds coins. An added coin goes to the holder with the fewest children, and a tie goes
// to the one that sorts first. The flight test runs one coin through game time and watches
// position, flight state and callback together.
TEST_F(WorldTest, PileStacksOnTheEmptiestHolderInSortedOrder) {
  engine::SceneObject* pileObj = create("Pile");
  // Tree order differs from the sorted order (by local x, then z).
  const engine::Vec3 spots[] = {{1, 0, 1}, {-1, 0, 0}, {1, 0, -1}};
  std::vector<engine::SceneObject*> h;
  for (int i = 0; i < 3; ++i) {
    h.push_back(create("H" + std::to_string(i), pileObj));
    h.back()->transform().setLocalPosition(spots[i]);
  }
  pileObj->transform().setLocalPosition({5, 0, 0});  // the pile itself sorts last
  auto* pile = pileObj->addComponent<CoinPile>();
  pile->height = 0.1f;
  step();
  ASSERT_EQ(pile->holders.size(), 4u);
  // By x and then z, H1 (-1, 0) comes before H2 (1, -1) and H0 (1, 1).
  EXPECT_EQ(pile->holders[0].get(), h[1]);
  EXPECT_EQ(pile->holders[1].get(), h[2]);
  EXPECT_EQ(pile->holders[2].get(), h[0]);
  EXPECT_EQ(pile->holders[3].get(), pileObj);
  EXPECT_TRUE(pile->AllItems().empty());

  std::vector<engine::SceneObject*> coins;
  for (int i = 0; i < 4; ++i) {
    coins.push_back(create("Coin"));
    coins.back()->transform().setPosition({9, 9, 9});
    pile->AddItem(*coins.back());
  }
  EXPECT_EQ(coins[0]->parent(), h[1]);
  EXPECT_EQ(coins[1]->parent(), h[2]);
  EXPECT_EQ(coins[2]->parent(), h[0]);
  EXPECT_EQ(coins[3]->parent(), h[1]) << "the pile node has three children: it is fullest";
  EXPECT_FLOAT_EQ(coins[0]->transform().localPosition().y, 0.1f);
  // This is the second coin on H1, so it lies at 2 * 0.1 = 0.2.
  EXPECT_FLOAT_EQ(coins[3]->transform().localPosition().y, 0.2f);
  EXPECT_FLOAT_EQ(coins[3]->transform().localPosition().x, 0) << "world position not kept";
  EXPECT_EQ(pile->AllItems().size(), 4u);
}

TEST_F(WorldTest, CoinFliesOnAnArcAndReportsArrival) {
  auto* coin = create("Coin")->addComponent<Coin>();
  bool arrived = false;
  coin->Fly({0, 0, 0}, {2, 0, 0}, 0.5f, [&] { arrived = true; });
  EXPECT_TRUE(coin->InFly());
  stepSeconds(0.25);
  const engine::Vec3 mid = coin->transform().position();
  EXPECT_NEAR(mid.x, 1, 0.1);
  EXPECT_NEAR(mid.y, 0.5, 0.05) << "half a unit high at half time";
  // 0.25 + 0.3 = 0.55 s is past the flight time of 0.5 s, so the coin has landed.
  stepSeconds(0.3);
  EXPECT_TRUE(arrived);
  EXPECT_FALSE(coin->InFly());
  EXPECT_FLOAT_EQ(coin->transform().position().x, 2);
  EXPECT_NEAR(coin->transform().position().y, 0, 1e-5);
}

}  // namespace
}  // namespace petshop
