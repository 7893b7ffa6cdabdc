// The tutorial: resuming, stepping one step per frame, saving, the hero's pointer.

#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine_fixture.h"
#include "game/save/player_data.h"
#include "game/ui/custom_game_analytics.h"
#include "game/ui/tutorial.h"
#include "game/units/pet.h"
#include "game/world/aviary.h"
#include "game/world/player_controller.h"
#include "game/world/tomato_hub.h"

namespace petshop {
namespace {

// Sets up a hero with no money and no tomatoes, so that a test decides when a step's condition
// comes true. A test calls build() for an inactive controller, changes the save or the steps if it
// needs to, and then calls start(). Completed steps and analytics events are recorded in two
// separate lists.
class TutorialTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    PlayerData::Reset();
    // The sink captures the fixture, so TearDown removes it before the fixture goes away.
    CustomGameAnalytics::SetSink([this](const std::string& e) { events.push_back(e); });
    auto* h = create("Hero");
    hero = h->addComponent<PlayerController>();
    hero->startMoney = 0;
    hero->tomatoHolder = create("Tomatoes", h);
    hero->tutorArrow = create("Pointer", h);
  }
  void TearDown() override {
    CustomGameAnalytics::SetSink({});
    PlayerData::Reset();
    EngineTest::TearDown();
  }

  // A controller over the given steps; each step gets its own marker. Nothing runs until
  // the first frame.
  template <class... Steps>
  TutorialController* build() {
    root = create("Tutorial");
    root->setActive(false);
    auto* tc = root->addComponent<TutorialController>();
    // The comma fold below runs from left to right, so the first type in the list becomes "Step1",
    // the second "Step2" and so on. These names are what the save stores.
    int n = 0;
    (addStep<Steps>(*tc, "Step" + std::to_string(++n)), ...);
    return tc;
  }
  template <class S>
  S* addStep(TutorialController& tc, const std::string& name) {
    auto* o = create(name, root);
    auto* s = o->addComponent<S>();
    s->arrow = create(name + "Marker");
    s->arrow->setActive(false);
    // The name is captured by value, because the parameter refers to a temporary string that is
    // gone by the time the step completes. The frame number lets a test check how far apart two
    // completions are.
    s->OnComplete.runtime.add([this, name] {
      completed.push_back({name, engine().time().frameCount});
    });
    tc.steps.push_back(s);
    return s;
  }
  void start() {
    root->setActive(true);
    step();
  }
  // One child under the hero's holder is enough to fulfil TutorStep3.
  void giveTomato() { create("Tomato", hero->tomatoHolder.get()); }

  struct Done {
    std::string step;
    uint64_t frame;
  };
  PlayerController* hero = nullptr;
  engine::SceneObject* root = nullptr;
  std::vector<Done> completed;
  std::vector<std::string> events;
};

TEST_F(TutorialTest, ResumesAtTheSavedStepOrRestartsAtTheFirst) {
  struct Case {
    const char* saved;  // nullptr: nothing saved
    const char* expected;
  } cases[] = {
      {nullptr, "Step1"}, {"Step2", "Step2"}, {"Step3", "Step3"}, {"Gone", "Step1"}, {"", "Step1"}};
  for (const Case& c : cases) {
    // Each case starts from an empty save; otherwise the nullptr case could pick up a step stored
    // by an earlier one.
    PlayerData::Reset();
    if (c.saved) PlayerData::Instance().Vars.Set("Tutor.step", c.saved);
    // No tomato is given, so none of these steps can complete and Step() keeps showing where the
    // controller resumed. "Gone" matches no step and falls back to the first.
    auto* tc = build<TutorStep3, TutorStep3, TutorStep3>();
    start();
    SCOPED_TRACE(c.saved ? c.saved : "(none)");
    EXPECT_EQ(tc->Step(), c.expected);
    // Only the running step's marker is up: its Setup ran, the others' did not.
    for (auto& s : tc->steps) EXPECT_EQ(s->arrow->activeSelf(), s->object().name() == c.expected);
    // Removes this controller, so that the next case runs with its own alone.
    engine().destroyImmediate(root);
  }
}

TEST_F(TutorialTest, AtMostOneStepCompletesPerFrame) {
  giveTomato();
  // Set before the first frame, so the hero already has money when the money step is checked.
  hero->startMoney = 5;
  auto* tc = build<TutorStep3, TutorStep5, TutorStep6>();  // all three already hold
  start();
  step(4);
  ASSERT_EQ(completed.size(), 3u);
  EXPECT_EQ(completed[0].step, "Step1");
  EXPECT_EQ(completed[1].step, "Step2");
  EXPECT_EQ(completed[2].step, "Step3");
  // Exactly one frame apart: steps whose conditions already hold neither complete together nor
  // leave an idle frame between them.
  EXPECT_EQ(completed[1].frame, completed[0].frame + 1);
  EXPECT_EQ(completed[2].frame, completed[1].frame + 1);
  EXPECT_TRUE(tc->isDone);
  EXPECT_FALSE(hero->TutorArrow()->activeSelf());
  EXPECT_EQ(events, (std::vector<std::string>{"Complete Tutorial Step_Step1",
                                              "Complete Tutorial Step_Step2",
                                              "Complete Tutorial Step_Step3"}));
}

TEST_F(TutorialTest, WaitsForEachConditionAndHidesFinishedMarkers) {
  auto* tc = build<TutorStep3, TutorStep6>();
  start();
  // Several frames without a tomato, to show that time alone does not move the tutorial on.
  step(5);
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(tc->Step(), "Step1");
  giveTomato();
  step();
  EXPECT_EQ(tc->Step(), "Step2");
  EXPECT_FALSE(tc->steps[0]->arrow->activeSelf());
  // A balance of 1 is already enough for TutorStep6.
  hero->SetBalance(1);
  step();
  EXPECT_TRUE(tc->isDone);
}

TEST_F(TutorialTest, FinishedTutorialSavesDoneAndNeverRunsAgain) {
  // Starting from the second step makes the stored name differ from the one a fresh start would
  // give.
  PlayerData::Instance().Vars.Set("Tutor.step", "Step2");
  auto* tc = build<TutorStep3, TutorStep3>();
  start();
  tc->StoreData();
  EXPECT_EQ(PlayerData::Instance().Vars["Tutor.isDone"], "0");
  EXPECT_EQ(PlayerData::Instance().Vars["Tutor.step"], "Step2");

  giveTomato();
  step(2);
  ASSERT_TRUE(tc->isDone);
  tc->StoreData();
  EXPECT_EQ(PlayerData::Instance().Vars["Tutor.isDone"], "1");
  // The old step name stays in the save next to the done flag, so whoever reads the save has to
  // look at the flag first.
  EXPECT_EQ(PlayerData::Instance().Vars["Tutor.step"], "Step2");  // left as it was

  // A restart from that save: nothing is set up and the pointer stays hidden.
  engine().destroyImmediate(root);
  completed.clear();
  // Switched on by hand, so that finding it off later is the controller's doing and not just its
  // earlier state.
  hero->TutorArrow()->setActive(true);
  auto* again = build<TutorStep3, TutorStep3>();
  start();
  step(3);
  EXPECT_TRUE(again->isDone);
  EXPECT_FALSE(hero->TutorArrow()->activeSelf());
  EXPECT_FALSE(again->steps[0]->arrow->activeSelf());
  // The tomato from before is still in the hero's holder and would complete TutorStep3 at once if
  // any step were running.
  EXPECT_TRUE(completed.empty());
}

TEST_F(TutorialTest, TheSavedDoneFlagIsReadAsAStoredInteger) {
  struct Case {
    const char* saved;
    bool done;
  } cases[] = {{"1", true},    {"+1", true},   {"0", false},   {"1x", false},
               {"1.0", false}, {"+-1", false}, {"yes", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.saved + "'");
    PlayerData::Reset();
    PlayerData::Instance().Vars.Set("Tutor.isDone", c.saved);
    // A saved step goes with each flag, so a flag that does not count as done must still lead back
    // to "Step2" and not to the start.
    PlayerData::Instance().Vars.Set("Tutor.step", "Step2");
    auto* tc = build<TutorStep3, TutorStep3>();
    start();
    // The whole text has to be a number: one leading plus is accepted, while trailing characters
    // ("1x", "1.0") or a second sign ("+-1") make it count as not done.
    EXPECT_EQ(tc->isDone, c.done);
    EXPECT_EQ(tc->Step(), c.done ? "" : "Step2");
    engine().destroyImmediate(root);
  }
}

TEST_F(TutorialTest, FinishedFollowsTheControllerInTheLevelElseTheSave) {
  EXPECT_FALSE(TutorialController::Finished());  // a new installation
  PlayerData::Instance().Vars.Set("Tutor.isDone", "1");
  EXPECT_TRUE(TutorialController::Finished());

  PlayerData::Instance().Vars.Set("Tutor.isDone", "0");
  build<TutorStep3>();
  start();
  EXPECT_FALSE(TutorialController::Finished());
  giveTomato();
  // The tutorial is done now, but nothing has called StoreData(), so the save still holds "0". The
  // answer therefore comes from the live controller, and once that is destroyed the save decides
  // again.
  step(2);
  EXPECT_TRUE(TutorialController::Finished());  // before any save
  engine().destroyImmediate(root);
  EXPECT_FALSE(TutorialController::Finished());  // the save still says not done
}

TEST_F(TutorialTest, ASaveBeforeTheFirstRestoreKeepsTheSavedProgress) {
  struct Case {
    const char* done;
    const char* step;
  } cases[] = {{"1", "Step2"}, {"0", "Step2"}};
  // The two cases guard different losses: writing an unrestored controller's own state would turn
  // the first one's "1" into "0" and drop the second one's "Step2".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("done ") + c.done);
    PlayerData::Reset();
    VarStorage& vars = PlayerData::Instance().Vars;
    vars.Set("Tutor.isDone", c.done);
    vars.Set("Tutor.step", c.step);
    auto* tc = build<TutorStep3, TutorStep3>();
    // The root is still inactive, so the controller has not read the save yet and must leave both
    // values as they are.
    tc->StoreData();  // a focus change while the level still loads saves everything
    EXPECT_EQ(vars["Tutor.isDone"], c.done);
    EXPECT_EQ(vars["Tutor.step"], c.step);
    start();
    EXPECT_EQ(tc->isDone, std::string(c.done) == "1");
    EXPECT_EQ(tc->Step(), tc->isDone ? "" : c.step);
    engine().destroyImmediate(root);
  }
}

TEST_F(TutorialTest, AFinishedTutorialShowsNoMarkers) {
  PlayerData::Instance().Vars.Set("Tutor.isDone", "1");
  auto* tc = build<TutorStep1, TutorStep2, TutorStep4>();
  // No Setup runs in a finished tutorial, so the controller itself has to switch off markers that
  // were already on.
  for (auto& s : tc->steps) s->arrow->setActive(true);  // left on by the level
  hero->TutorArrow()->setActive(true);
  hero->FollowPets.push_back(create("Pet")->addComponent<Pet>());
  start();
  step(3);
  EXPECT_TRUE(tc->isDone);
  for (auto& s : tc->steps) EXPECT_FALSE(s->arrow->activeSelf()) << s->object().name();
  EXPECT_FALSE(hero->TutorArrow()->activeSelf());
}

TEST_F(TutorialTest, PointerShowsOnlyWhileTheTargetIsOffScreen) {
  auto* camObj = create("Camera");
  camObj->addComponent<engine::Camera>();  // at the origin, looking along +z
  auto* tc = build<TutorStep3>();
  // Two units to the side at depth 10 is well inside the view, so the marker itself can be seen
  // and the pointer isn't needed.
  tc->steps[0]->arrow->transform().setPosition({2, 0, 10});
  start();
  step();
  EXPECT_FALSE(hero->TutorArrow()->activeSelf());

  tc->steps[0]->arrow->transform().setPosition({2, 3, -10});  // behind the camera
  step();
  EXPECT_TRUE(hero->TutorArrow()->activeSelf());
  // Turned toward the target on the ground.
  const engine::Vec3 f = hero->TutorArrow()->transform().forward();
  // The target's height of 3 is dropped, so the pointer turns without tilting: (2, 0, -10)
  // normalises to about (0.196, 0, -0.981). The dot product of two unit vectors is 1 just when
  // they point the same way.
  const engine::Vec3 want = glm::normalize(engine::Vec3(2, 0, -10));
  EXPECT_NEAR(glm::dot(f, want), 1.0f, 1e-4f);
}

TEST_F(TutorialTest, SecondAviaryIsHeldClosedUntilTheBedIsBuilt) {
  auto* av = create("Aviary2")->addComponent<Aviary>();
  auto* hub = create("Bed")->addComponent<TomatoHub>();
  hub->startMode = TomatoHubMode::Build;
  auto* tc = build<TutorStep3, TutorStep2>();
  // The list holds base-class references, so a cast is needed to reach this step's own fields.
  // They are filled in before start(), while no step is running.
  auto* s2 = dynamic_cast<TutorStep2*>(tc->steps[1].get());
  s2->hub = hub;
  s2->second = av;
  start();
  // Made payable on purpose after the start, so that the Closed found below must come from the
  // running step.
  av->SetStage(AviaryStage::Build);
  giveTomato();
  // Enough frames for Step1 to complete and for Step2 to start and close the aviary.
  step(3);
  EXPECT_EQ(tc->Step(), "Step2");
  EXPECT_EQ(av->Stage(), AviaryStage::Closed);  // held while the bed is unpaid
  hub->SetMode(TomatoHubMode::Open);
  // One frame is enough both to finish the step and to put the aviary back into the Build stage.
  step();
  EXPECT_TRUE(tc->isDone);
  EXPECT_EQ(av->Stage(), AviaryStage::Build);  // payable again
}

}  // namespace
}  // namespace petshop
