// The hero: paying into build places, the stack of tomatoes, the balance and its save, and
// collecting the coins on the cash desk.

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine/platform/folders.h"
#include "engine/platform/preferences.h"

#include "game/save/guid.h"
#include "game/world/coin.h"
#include "game/world/coin_pile.h"
#include "game/world/kassa.h"
#include "game/world/player_controller.h"
#include "game/world/tomato.h"
#include "game/world/tomato_hub.h"
#include "world_fixture.h"

namespace petshop {
namespace {

using testing::WorldTest;

// Calls the hero's trigger handlers directly, in place of physics contacts, and checks what moves
// between his balance, a build place and the cash desk. A stay can make one payment, which grows
// by one coin each time, starts over after he leaves, and is limited by his balance and by what is
// owed. The time between payments runs on the fixture's clock, which the tests advance by hand.
// Saving and restoring go through the global PlayerData. The desk tests add a pile whose coins
// enter the saved balance before he has collected them.
class HeroTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    hero = create("Hero")->addComponent<PlayerController>();
    hero->tomatoHolder = create("Holder", &hero->object());
    hero->OnBalanceChange += [this] { ++balanceEvents; };
  }
  // One stay in the trigger, `gapSeconds` of wall-clock time after the previous one.
  void stayAfter(engine::SceneObject& trigger, double gapSeconds) {
    clock().advance(gapSeconds);
    hero->OnStayTrigger(trigger);
  }
  PlayerController* hero = nullptr;
  int balanceEvents = 0;
};

TEST_F(HeroTest, PaymentStepGrowsAndIsCappedByWhatIsOwed) {
  hero->SetBalance(100);
  Aviary* av = makeAviary("CatPen", PetType::Cat, 10, AviaryStage::Build);
  int completions = 0;
  hero->OnCompleteBuyAviaryItem += [&] { ++completions; };

  std::vector<int> paid;
  for (int i = 0; i < 4; ++i) {
    const int before = av->SpendToBuild;
    // 0.1 s is the shortest wait that is accepted, so each of the four stays pays.
    stayAfter(triggerOf(*av), 0.1);
    paid.push_back(av->SpendToBuild - before);
  }
  // 1 + 2 + 3 + 4 = 10 is the whole cost, so the fourth payment completes the purchase.
  EXPECT_EQ(paid, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(hero->Balance(), 90);
  EXPECT_EQ(av->Stage(), AviaryStage::Open);
  // Completion is reported once for the whole purchase, not with each payment.
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(events, (std::vector<std::string>{"Garden Buy_Cat"}));

  stayAfter(triggerOf(*av), 0.1);
  EXPECT_EQ(hero->Balance(), 90) << "an open aviary takes nothing more";
}

TEST_F(HeroTest, PaymentsAreAtLeastATenthOfASecondApartOnTheWallClock) {
  hero->SetBalance(100);
  Aviary* av = makeAviary("A", PetType::Cat, 50, AviaryStage::Build);
  stayAfter(triggerOf(*av), 0);  // the first payment needs no wait
  EXPECT_EQ(av->SpendToBuild, 1);
  stayAfter(triggerOf(*av), 0.05);
  EXPECT_EQ(av->SpendToBuild, 1) << "too soon";
  EXPECT_EQ(hero->coinTransfer, 2) << "a refused payment does not advance the step";
  // The wait counts from the last payment, not from the last attempt. The refused stay in between
  // does not restart it, so 0.05 + 0.05 s is enough.
  stayAfter(triggerOf(*av), 0.05);
  EXPECT_EQ(av->SpendToBuild, 3) << "0.1 s after the last payment";

  // Game time plays no part: many frames within the same wall-clock instant pay once.
  engine::SceneObject& t = triggerOf(*av);
  clock().advance(0.2);
  for (int i = 0; i < 5; ++i) hero->OnStayTrigger(t);
  // The first of the five calls pays the third step, 3 + 3 = 6. The other four find that no time
  // has passed since.
  EXPECT_EQ(av->SpendToBuild, 6);
}

TEST_F(HeroTest, LeavingAnyTriggerResetsTheStep) {
  hero->SetBalance(100);
  Aviary* av = makeAviary("A", PetType::Cat, 50, AviaryStage::Build);
  stayAfter(triggerOf(*av), 0.1);
  stayAfter(triggerOf(*av), 0.1);
  EXPECT_EQ(hero->coinTransfer, 3);
  hero->OnExitTrigger();
  stayAfter(triggerOf(*av), 0.1);
  // Without the exit the third payment would have been 3 and the total 6.
  EXPECT_EQ(av->SpendToBuild, 1 + 2 + 1);
}

TEST_F(HeroTest, NothingHappensWithoutCoinsOrOutsideTheBuildStage) {
  Aviary* closed = makeAviary("Closed", PetType::Cat, 10, AviaryStage::Closed);
  Aviary* build = makeAviary("Build", PetType::dog, 10, AviaryStage::Build);
  hero->SetBalance(5);
  // He has coins and the time has passed, so it is the Closed stage alone that refuses the
  // payment.
  stayAfter(triggerOf(*closed), 0.1);
  EXPECT_EQ(hero->Balance(), 5);
  hero->SetBalance(0);
  // Now the stage is right and the empty balance is the reason.
  stayAfter(triggerOf(*build), 0.1);
  EXPECT_EQ(build->SpendToBuild, 0);
  EXPECT_EQ(hero->coinTransfer, 1) << "the step is not advanced";
}

TEST_F(HeroTest, PayingIntoATomatoBed) {
  hero->SetBalance(3);
  engine::SceneObject* bed = create("Bed7");
  // The bed itself acts as the trigger here, so it has to carry the layer.
  bed->setLayer(engine::Layers::index("TomatoHub"));
  auto* hub = bed->addComponent<TomatoHub>();
  hub->buildCost = 4;
  hub->SetMode(TomatoHubMode::Build);
  int completions = 0;
  hero->OnCompleteBuyGardenItem += [&] { ++completions; };
  // After 1 + 2 the balance is 0, so the third stay pays nothing and the bed remains one coin
  // short.
  for (int i = 0; i < 3; ++i) stayAfter(*bed, 0.1);
  EXPECT_EQ(hub->SpendToBuild, 3) << "1 + 2, then capped by the balance left";
  EXPECT_EQ(hero->Balance(), 0);
  EXPECT_EQ(completions, 0);
  hero->SetBalance(10);
  // Just 4 - 3 = 1 coin is owed by now, so this single stay completes the bed.
  stayAfter(*bed, 0.1);
  EXPECT_TRUE(hub->IsOpen());
  EXPECT_EQ(completions, 1);
  // For a bed the event ends in the object's name; for an aviary it ends in the pet kind.
  EXPECT_EQ(events, (std::vector<std::string>{"Aviary Buy_Bed7"}));
}

TEST_F(HeroTest, TomatoStackIsTwoColumnsGrowingARowEveryTwo) {
  // The 9 in z would show up at once if depth were used; the stack is expected to stay at z = 0.
  const engine::Vec3 off{0.2f, 0.5f, 9};
  const engine::Vec3 expected[] = {
      {-0.2f, 0, 0}, {0.2f, 0, 0}, {-0.2f, 0.5f, 0}, {0.2f, 0.5f, 0}, {-0.2f, 1.0f, 0}};
  // `n` counts from 1. Odd numbers go to the left and even ones to the right, in row (n - 1) / 2
  // rounded down. For n = 5 that is the left column at 2 * 0.5 = 1.0.
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const engine::Vec3 p = PlayerController::TomatoStackPosition(n, off);
    EXPECT_FLOAT_EQ(p.x, expected[n - 1].x);
    EXPECT_FLOAT_EQ(p.y, expected[n - 1].y);
    EXPECT_FLOAT_EQ(p.z, 0);
  }
}

TEST_F(HeroTest, PickedTomatoFliesToTheStackAndCountsWhileInFlight) {
  hero->tomatoHolderOffset = {0.1f, 0.3f, 0};
  hero->tomatoHolderScale = {0.5f, 0.5f, 0.5f};
  hero->maxTomatos = 2;
  // This object has no Tomato component, yet it counts as carried: Tomatos() gives 2 at the end
  // because it goes by what hangs on the holder.
  for (int i = 0; i < 1; ++i) create("Old", hero->tomatoHolder.get());
  engine::SceneObject* t = create("Tomato");
  t->transform().setPosition({3, 0, 0});
  hero->PickupTomato(*t->addComponent<Tomato>());
  // A tomato in the air is counted separately until it lands. Without that, he could start more
  // pickups than he has room for.
  EXPECT_EQ(hero->pickupCrts, 1);
  EXPECT_FALSE(hero->CanPickupTomato()) << "1 carried + 1 in flight fills 2";
  // The extra 0.05 s makes sure that the flight is over, when the tomato moves from the in-flight
  // count to the holder.
  stepSeconds(hero->pickupFlyTime + 0.05);
  EXPECT_EQ(hero->pickupCrts, 0);
  ASSERT_EQ(t->parent(), hero->tomatoHolder.get());
  EXPECT_EQ(hero->Tomatos(), 2);
  EXPECT_FLOAT_EQ(t->transform().localPosition().x, 0.1f) << "second tomato: right column";
  EXPECT_FLOAT_EQ(t->transform().localScale().x, 0.5f);
}

TEST_F(HeroTest, BalanceEventsOnlyOnChange) {
  hero->SetBalance(10);
  hero->SetBalance(10);
  hero->SetBalance(0);
  // The change to 10 and the change to 0 count; setting 10 a second time does not.
  EXPECT_EQ(balanceEvents, 2);
}

TEST_F(HeroTest, RestoreReadsTheStoredBalanceOrStartMoney) {
  struct Case {
    const char* stored;  // null: key absent
    int expected;
  };
  // "0" is a real balance and must not be taken for a missing one. Empty text, trailing letters
  // and a leading space all give the start money of 150.
  for (Case c : {Case{nullptr, 150}, Case{"0", 0}, Case{"42", 42}, Case{"", 150},
                 Case{"12abc", 150}, Case{" 7", 150}}) {
    SCOPED_TRACE(c.stored ? c.stored : "(absent)");
    PlayerData::Reset();
    if (c.stored) PlayerData::Instance().Vars.Set(PlayerController::kBalanceKey, c.stored);
    // No case expects -1, so a restore that leaves the balance untouched cannot pass by accident.
    hero->SetBalance(-1);
    hero->RestoreData();
    EXPECT_EQ(hero->Balance(), c.expected);
  }
}

// A stored value the game cannot hold is never taken as is: text that is not a whole number
// gives the default (with a warning naming the key), a number outside the valid range is
// clamped into it (0 to the place's cost; the balance and counts to 0 and above).
TEST_F(HeroTest, RestoredValuesOutsideWhatTheGameHoldsAreReportedAndClamped) {
  // The costs of 40 here and 25 for the bed are the upper limits in the table: a stored 41 becomes
  // 40, and a huge number for the bed becomes 25.
  Aviary* av = makeAviary("CatPen", PetType::Cat, 40, AviaryStage::Build);
  av->object().addComponent<GUID>()->_guid = "aviary-cat";
  auto* bed = create("Bed")->addComponent<TomatoHub>();
  bed->buildCost = 25;
  bed->object().addComponent<GUID>()->_guid = "bed-1";
  struct Case {
    const char* key;
    const char* stored;
    int expected;
    const char* warning;  // a fragment of the warning, or null for none
  };
  const Case cases[] = {
      {PlayerController::kBalanceKey, "99999999999", 150, "not a whole number"},
      {PlayerController::kBalanceKey, " 42 ", 150, "not a whole number"},
      {PlayerController::kBalanceKey, "12.7", 150, "not a whole number"},
      {PlayerController::kBalanceKey, "0x10", 150, "not a whole number"},
      {PlayerController::kBalanceKey, "-5", 0, "outside"},
      {PlayerController::kBalanceKey, "2147483647", PlayerData::kMaxStoredCount, "outside"},
      {PlayerController::kBalanceKey, "77", 77, nullptr},
      {"aviary-cat", "-2147483648", 0, "outside"},
      {"aviary-cat", "41", 40, "outside"},
      {"aviary-cat", "39", 39, nullptr},
      {"bed-1", "2147483647", 25, "outside"},
      {"bed-1", "1e3", 0, "not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = '" + c.stored + "'");
    PlayerData::Reset();
    PlayerData::Instance().Vars.Set(c.key, c.stored);
    // The capture starts after the value is stored and ends with the pass through the loop, so it
    // covers the restores of this one case.
    engine::LogCapture log;
    // All three restore although a single key is stored. The other two must stay silent about
    // their missing keys, or the exact warning counts below would not hold.
    hero->RestoreData();
    av->RestoreData();
    bed->RestoreData();
    // The keys are wrapped in strings so that their text is compared; two plain character pointers
    // would compare as addresses.
    const int restored = c.key == std::string(PlayerController::kBalanceKey) ? hero->Balance()
                         : c.key == std::string("aviary-cat")                ? av->SpendToBuild
                                                                             : bed->SpendToBuild;
    EXPECT_EQ(restored, c.expected);
    if (c.warning) {
      EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
      EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.warning));
      // The warning has to name the key, so that a bad entry can be found in the save.
      EXPECT_TRUE(log.contains(engine::LogLevel::Warning, c.key));
    } else {
      EXPECT_EQ(log.count(engine::LogLevel::Warning), 0u);
    }
    av->UpdateCostText();  // buildCost - SpendToBuild stays in range
    EXPECT_GE(av->BuildCost() - av->SpendToBuild, 0);
  }
}

TEST_F(HeroTest, StoredTextWithARepeatedBalanceKeyRestoresItsLastValue) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("petshop_hero_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  engine::Folders::setDataDir(dir.string());
  engine::Preferences::closeShared();
  // Keys and values are parallel lists, so the balance stands here twice: first as 5, then as 80.
  engine::Preferences::shared().setString(
      PlayerData::PlayerDataKey,
      R"({"Vars":{"_keys":["PlayerController.Balance","x","PlayerController.Balance"],)"
      R"("_values":["5","1","80"]}})");
  ASSERT_TRUE(PlayerData::Instance().Load());
  hero->RestoreData();
  EXPECT_EQ(hero->Balance(), 80);
  hero->StoreData();
  // When written back, the key appears once, in its first position but with its last value, and
  // the unrelated "x" is kept.
  EXPECT_EQ(PlayerData::Instance().ToJson(),
            R"({"Vars":{"_keys":["PlayerController.Balance","x"],"_values":["80","1"]}})");
  engine::Preferences::closeShared();
  engine::Folders::reset();
  fs::remove_all(dir);
}

class DeskTest : public HeroTest {
 protected:
  void SetUp() override {
    HeroTest::SetUp();
    engine::SceneObject* desk = create("Desk");
    desk->setLayer(engine::Layers::index("Kassa"));
    kassa = desk->addComponent<Kassa>();
    engine::SceneObject* pileObj = create("Pile", desk);
    create("H1", pileObj)->transform().setLocalPosition({-1, 0, 0});
    create("H2", pileObj)->transform().setLocalPosition({1, 0, 0});
    kassa->pile = pileObj->addComponent<CoinPile>();
    // The holders are collected by hand because no step has run yet. The two child nodes must
    // exist by then, or they would be missing from the list.
    kassa->pile->CollectHolders();
  }
  Coin* coin(int value) {
    auto* c = create("Coin")->addComponent<Coin>();
    c->Value = value;
    kassa->OnCoinAdd(*c);
    return c;
  }
  Kassa* kassa = nullptr;
};

TEST_F(DeskTest, CoinsOnTheDeskAreStoredOnceAndNeverCreditedTwice) {
  hero->SetBalance(20);
  coin(3);
  coin(4);
  // The save gets 20 + 3 + 4 = 27, so coins still lying on the desk are not lost if the game ends
  // before he fetches them.
  hero->StoreData();
  const std::string first = PlayerData::Instance().ToJson();
  hero->StoreData();
  EXPECT_EQ(PlayerData::Instance().ToJson(), first) << "saving twice writes the same text";
  EXPECT_EQ(PlayerData::Instance().Vars[PlayerController::kBalanceKey], "27");
  EXPECT_EQ(hero->Balance(), 20) << "the live balance waits for the hero to collect";

  // Collecting credits the coins at once; while they fly they still lie on the desk but the
  // save does not count them again.
  hero->OnStayTrigger(kassa->object());
  EXPECT_EQ(hero->Balance(), 27);
  EXPECT_EQ(kassa->Balance(), 7) << "flying coins count on the desk until destroyed";
  // The desk still reports 7, so adding its balance blindly would store 27 + 7 = 34. Coins already
  // on their way have to be left out.
  hero->StoreData();
  EXPECT_EQ(PlayerData::Instance().Vars[PlayerController::kBalanceKey], "27");

  hero->OnStayTrigger(kassa->object());
  EXPECT_EQ(hero->Balance(), 27) << "a coin already flying is not taken again";
  // This is long enough for both flights to end, when the coins are destroyed and leave the pile.
  stepSeconds(0.4);
  EXPECT_EQ(kassa->Balance(), 0);
  EXPECT_TRUE(kassa->pile->AllItems().empty());
  // One event comes from SetBalance(20) and one from collecting, so both coins were credited in a
  // single change.
  EXPECT_EQ(balanceEvents, 2);
}

}  // namespace
}  // namespace petshop
