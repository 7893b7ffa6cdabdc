// Units and their ability lists: which ability runs, when the AI goes idle, how walks hand the
// agent over, and when a walk counts as reached.

#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "game/units/generic_abilities.h"
#include "game/units/unit.h"

namespace petshop {
namespace {

// A scripted ability: availability and running come from the data; it logs what happens.
struct ProbeData : AbilityData {
  std::string name;
  // Probe reads both flags at each call, so a test can change them on the shared data while the
  // ability is in use.
  mutable bool avail = true;
  mutable bool playing = true;  // IsPlay while true
  bool walks = false;           // Play walks to `target`
  engine::Vec3 target{0, 0, 0};
  // Not owned, and written without a null check, so it must be set before the ability plays. The
  // fixture's probe() does that.
  std::vector<std::string>* log = nullptr;
  std::unique_ptr<Ability> CreateImplementation(AbilityDataPtr data, Unit& u) const override;
};

struct Probe : AbilityOf<ProbeData> {
  using AbilityOf::AbilityOf;
  // Set when the walk arrives and not cleared by Play, so a probe that has arrived stays finished.
  bool reached = false;
  bool IsAvail() override { return dataExt->avail; }
  bool IsPlay() override { return dataExt->playing && !reached; }
  void Play() override {
    dataExt->log->push_back("play " + dataExt->name);
    if (dataExt->walks)
      unit->GetMoveAgent()->WalkTo(dataExt->target, [this] {
        // The callback holds `this`, so the probe has to stay alive until the walk arrives or its
        // callback is dropped.
        reached = true;
        dataExt->log->push_back("reach " + dataExt->name);
      });
  }
  void Stop() override {
    dataExt->log->push_back("stop " + dataExt->name);
    unit->GetMoveAgent()->Stop();
  }
};

// Defined after Probe because make_unique needs the complete type.
std::unique_ptr<Ability> ProbeData::CreateImplementation(AbilityDataPtr data, Unit& u) const {
  return std::make_unique<Probe>(std::move(data), u);
}

class UnitAITest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* o = create("Unit");
    anim = o->addComponent<engine::Animator>();
    // The states used below: Run while walking, Idle once stopped, and Sit for the waits.
    for (const char* s : {"Idle", "Run", "Sit"}) anim->addState(0, s);
    nav = o->addComponent<engine::NavAgent>();
    move = o->addComponent<MoveAgent>();
    move->agent = nav;
    unit = o->addComponent<Unit>();
    unit->animator = anim;
    unit->moveAgent = move;
    // Called last, once the animator and the move agent are in place.
    unit->Prepare();
  }
  std::shared_ptr<ProbeData> probe(std::string name, bool avail = true) {
    auto d = std::make_shared<ProbeData>();
    d->name = std::move(name);
    d->avail = avail;
    d->log = &log;
    return d;
  }
  // One frame of the unit's AI, then the engine frame (the agent's reach check).
  void frame() {
    // The AI runs before the engine, so an arrival noticed in step() reaches the AI only on the
    // next frame().
    unit->CurrentAI().Update(engine().time().deltaTime);
    step();
  }
  std::string current() {
    // Gives an empty name both when the unit is idle and when the current ability is not a Probe.
    auto* p = dynamic_cast<Probe*>(unit->CurrentAI().CurrentAbility());
    return p ? p->dataExt->name : "";
  }

  engine::Animator* anim = nullptr;
  engine::NavAgent* nav = nullptr;
  MoveAgent* move = nullptr;
  Unit* unit = nullptr;
  std::vector<std::string> log;
};

TEST_F(UnitAITest, EarlierAvailableAbilityWins) {
  auto a = probe("a"), b = probe("b");
  // The first choice is made inside SetActionList, so "play a" is logged before any frame has run.
  unit->CurrentAI().SetActionList({a, b});
  EXPECT_EQ(current(), "a");

  // a finishes but stays available: it is chosen again, b never runs.
  a->playing = false;
  frame();
  EXPECT_EQ(log, (std::vector<std::string>{"play a", "play a"}));

  // Only while a is unavailable does b run; the finished a is not stopped.
  a->avail = false;
  frame();
  EXPECT_EQ(current(), "b");
  EXPECT_EQ(log.back(), "play b");
  EXPECT_EQ(std::count(log.begin(), log.end(), "stop a"), 0);
}

TEST_F(UnitAITest, FinishedAbilityIsRetriedEveryFrameUntilSomethingIsAvailable) {
  auto a = probe("a"), b = probe("b", false);
  unit->CurrentAI().SetActionList({a, b});
  a->playing = false;
  a->avail = false;
  // With a finished and nothing available, each frame looks through the list again and finds
  // nothing to play.
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_EQ(current(), "a") << "nothing available: the finished ability stays current";
  b->avail = true;
  frame();
  EXPECT_EQ(current(), "b");
}

TEST_F(UnitAITest, ListWithNothingAvailableLeavesTheUnitIdle) {
  auto a = probe("a", false);
  unit->CurrentAI().SetActionList({a});
  // Too late: the choice was made inside SetActionList and found nothing. Unlike a finished
  // ability, an idle unit is not looked at again.
  a->avail = true;
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(unit->CurrentAI().CurrentAbility(), nullptr);
  EXPECT_TRUE(log.empty()) << "idle until the next list, even once something is available";

  unit->CurrentAI().SetActionList({});
  EXPECT_EQ(unit->CurrentAI().CurrentAbility(), nullptr) << "an empty list: idle too";
}

TEST_F(UnitAITest, NewListStopsTheCurrentWalkFirst) {
  auto walk = probe("walk");
  walk->walks = true;
  walk->target = {5, 0, 0};
  unit->CurrentAI().SetActionList({walk});
  EXPECT_TRUE(anim->isInState("Run"));

  auto next = probe("next", false);
  next->avail = true;
  unit->CurrentAI().SetActionList({next});
  // The stop must come before the play, since Probe::Stop halts the shared agent and would
  // otherwise cancel a walk the new ability had just begun.
  EXPECT_EQ(log, (std::vector<std::string>{"play walk", "stop walk", "play next"}));
  EXPECT_TRUE(nav->isStopped());
  EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(UnitAITest, NewWalkTakesOverTheAgentAndDropsTheOldCallback) {
  auto first = probe("first"), second = probe("second");
  first->walks = second->walks = true;
  first->target = {5, 0, 0};
  second->target = {0, 0, 5};
  unit->CurrentAI().SetActionList({first, second});
  first->avail = false;
  // An ability that ended by itself gets no Stop call, so the agent is still walking when the
  // second WalkTo replaces both target and callback.
  first->playing = false;  // ended by a timer, not by reaching
  frame();
  EXPECT_EQ(current(), "second");
  EXPECT_EQ(nav->destination(), engine::Vec3(0, 0, 5));
  EXPECT_FALSE(nav->isStopped()) << "turned to the new target without stopping";

  // If the first callback were still held, standing on its target would log "reach first".
  unit->object().transform().setPosition({5, 0, 0});  // the old target
  frame();
  // Within 0.01 of the target, so arrival is accepted by distance and not by an exact match.
  unit->object().transform().setPosition({0, 0, 5.01f});
  frame();
  EXPECT_EQ(std::count(log.begin(), log.end(), "reach first"), 0);
  EXPECT_EQ(std::count(log.begin(), log.end(), "reach second"), 1);
  EXPECT_TRUE(anim->isInState("Idle"));
}

TEST_F(UnitAITest, ReachIsCheckedOnlyForAnEnabledWalkingAgent) {
  bool reached = false;
  move->WalkTo({0.02f, 0, 0}, [&] { reached = true; });  // closer than checkDist
  EXPECT_FALSE(reached) << "checked on the next frame, not inside WalkTo";
  step();
  EXPECT_TRUE(reached);
  EXPECT_TRUE(nav->isStopped());

  reached = false;
  move->WalkTo({0.02f, 0, 0}, [&] { reached = true; });
  // Disabled before the first reach check could run, although the target is as close as before.
  nav->setEnabled(false);
  step(3);
  EXPECT_FALSE(reached) << "a disabled agent (a carried pet) is not checked";
}

TEST_F(UnitAITest, WaitReplaysItsStateEveryFrameWithZeroAnimationTime) {
  auto wait = std::make_shared<AbilityData_Wait>();
  wait->animation = "Sit";
  unit->CurrentAI().SetActionList({wait});
  auto* first = unit->CurrentAI().CurrentAbility();
  ASSERT_NE(first, nullptr);
  // The same implementation is played again each time, so its lastUseTime can be compared. `first`
  // is no longer used once the list is replaced below.
  const auto t0 = first->lastUseTime;
  frame();
  frame();
  EXPECT_GT(first->lastUseTime, t0) << "played again after it ended";
  EXPECT_TRUE(anim->isInState("Sit"));

  // With a length, it runs that long by the wall clock.
  auto longWait = std::make_shared<AbilityData_Wait>();
  longWait->animation = "Sit";
  longWait->animationTime = 0.5f;
  unit->CurrentAI().SetActionList({longWait});
  EXPECT_TRUE(unit->CurrentAI().CurrentAbility()->IsPlay());
  // Only the engine is stepped, without an AI Update, which would play the finished wait again and
  // hide that it ended.
  stepSeconds(0.6);
  EXPECT_FALSE(unit->CurrentAI().CurrentAbility()->IsPlay());
}

// The clock has barely started here, so a last use recorded as time 0 would look recent against
// the 10 s lengths. A fresh ability must count as never used.
TEST(AbilityTest, FreshAbilityIsNeitherRunningNorCoolingDown) {
  engine::Engine eng(engine::EngineConfig{1, true});
  auto d = std::make_shared<AbilityData_Wait>();
  d->animationTime = 10;
  d->cooldownTime = 10;
  auto* u = eng.createObject("u")->addComponent<Unit>();
  auto a = d->CreateImplementation(d, *u);
  EXPECT_FALSE(a->IsPlay());
  EXPECT_TRUE(a->IsReadyToUse());
  a->Play();
  EXPECT_TRUE(a->IsPlay());
  EXPECT_FALSE(a->IsReadyToUse());
  auto m = std::make_shared<AbilityData_Move>();
  EXPECT_FALSE(m->CreateImplementation(m, *u)->IsAvail()) << "Move is never chosen";
}

}  // namespace
}  // namespace petshop
