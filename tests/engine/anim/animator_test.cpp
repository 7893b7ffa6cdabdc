// The animator stand-in: states, parameters and transitions.

#include "engine/anim/animator.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

// The fixture builds one animator on a single object, with all its parameters, states and
// transitions on layer 0, and each test then steps the engine and reads the state back. Parameters
// set between steps take effect when the next step evaluates the transitions. Two probes show what
// ran: the Walk motion moves the object and counts its calls, and the listener records each
// state's name on entry.
class AnimatorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    model = create("Pet");
    anim = model->addComponent<Animator>();
    anim->addParameter("Walk", Animator::ParamType::Bool);
    anim->addParameter("Jump", Animator::ParamType::Trigger);
    anim->addParameter("Speed", Animator::ParamType::Float);
    anim->addState(0, "Idle");
    anim->addState(0, "Walk").motion = [this](SceneObject& o, float t, float) {
      o.transform().setLocalPosition({0, t, 0});
      ++walkFrames;
    };
    anim->addState(0, "Jump", 0.5f, false);
    anim->addState(0, "Run");
    anim->addTransition(0, "Idle", "Walk", {{"Walk", Animator::Op::If}});
    anim->addTransition(0, "Walk", "Idle", {{"Walk", Animator::Op::IfNot}});
    anim->addTransition(0, "Walk", "Run", {{"Speed", Animator::Op::Greater, 2}});
    // The empty source name makes this transition start from whichever state is current, so the
    // test can jump out of Run.
    anim->addTransition(0, "", "Jump", {{"Jump", Animator::Op::If}});
    anim->addTransition(0, "Jump", "Idle", {}, 1.0f);  // when the jump has played
    anim->onStateEntered.add([this](int, const std::string& s) { entered.push_back(s); });
  }
  SceneObject* model = nullptr;
  Animator* anim = nullptr;
  std::vector<std::string> entered;
  int walkFrames = 0;
};

TEST_F(AnimatorTest, ParametersDriveTheStates) {
  step();
  EXPECT_EQ(anim->currentState(), "Idle");
  anim->setBool("Walk", true);
  step();
  EXPECT_TRUE(anim->isInState("Walk"));
  step(29);
  EXPECT_GT(walkFrames, 0);
  // The Walk motion writes the time it is given into y, so this proves that motions receive
  // normalized time, not seconds.
  EXPECT_NEAR(model->transform().localPosition().y, anim->normalizedTime(), 1e-5f);

  anim->setFloat("Speed", 3);
  step();
  EXPECT_EQ(anim->currentState(), "Run");

  // A trigger fires one transition from any state and is used up.
  anim->setTrigger("Jump");
  // With Speed left at 3, the return to Walk would meet the Greater 2 condition and could go on to
  // Run.
  anim->setFloat("Speed", 0);
  step();
  EXPECT_EQ(anim->currentState(), "Jump");
  step(15);  // half the jump's 0.5 s
  EXPECT_EQ(anim->currentState(), "Jump");
  step(16);  // played out: back to idle, then walking again (Walk is still set)
  step();
  EXPECT_EQ(entered, (std::vector<std::string>{"Idle", "Walk", "Run", "Jump", "Idle", "Walk"}));
}

TEST_F(AnimatorTest, PlayByNameAndBadNames) {
  step();
  EXPECT_TRUE(anim->play("Run"));
  EXPECT_EQ(anim->currentState(), "Run");
  const int head = anim->addLayer("Head");
  anim->addState(head, "Nod");
  EXPECT_TRUE(anim->play("Nod"));  // any layer
  EXPECT_EQ(anim->currentState(head), "Nod");
  EXPECT_EQ(anim->currentState(0), "Run");

  LogCapture log;
  EXPECT_FALSE(anim->play("Fly"));
  anim->setBool("Swim", true);
  anim->setFloat("Walk", 1);  // wrong kind
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no state 'Fly'"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Swim' does not exist"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Walk' is a bool"));
  // Walk was never set here, so a setFloat that converted 1 to true would show up.
  EXPECT_FALSE(anim->getBool("Walk"));
  EXPECT_EQ(anim->currentState(0), "Run");
}

}  // namespace
}  // namespace engine
