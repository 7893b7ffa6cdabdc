/*
 * Runs DoSmoothInstruction frame by frame and checks the values it hands to its callback, its
 * completion actions and its loops. Some tests call MoveNext themselves, others start the
 * instruction through the RoutineHandler and only step the engine. The expected figures follow
 * from speed being distance divided by duration, and from a frame of 1/60 s. The callbacks capture
 * locals of the test by reference, so those locals have to live as long as the instruction runs.
 */
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using testing::QuarnTest;

// Steps until the instruction has ended; returns the values it reported, one per step.
struct Recorder {
  std::vector<float> values;
  int completions = 0;
};

TEST_F(QuarnTest, SmoothNumberMovesAtConstantSpeedAndCompletesOnce) {
  Recorder r;
  auto move = DoSmoothInstruction::Make(0.f, 2.f, 1.0f, [&](float v) { r.values.push_back(v); });
  move->OnComplete([&] { ++r.completions; }).OnComplete([&] { ++r.completions; });
  // The multiplier is the speed in units per second: a distance of 2 in 1 s gives 2.
  EXPECT_FLOAT_EQ(move->multiplier, 2.0f);
  step();
  RoutineHandler::Start(RunSmooth(move));
  step(30);
  // Every step moves one frame's worth: 2 units/s × 1/60 s.
  for (size_t i = 1; i < r.values.size(); ++i)
    EXPECT_NEAR(r.values[i] - r.values[i - 1], 2.0f / 60.0f, 1e-4f);
  // With the 30 steps before, 70 frames have passed where the run needs about 60, so a second
  // completion would show up here.
  step(40);
  EXPECT_NEAR(r.values.back(), 2.0f, 1e-5f);
  EXPECT_EQ(r.completions, 2);  // both completion actions, once
  EXPECT_NEAR(float(r.values.size()), 60.0f, 1.5f);
  // An ended instruction stays ended: asking again must not start another run.
  EXPECT_FALSE(move->MoveNext());
}

TEST_F(QuarnTest, SmoothWithoutDurationReportsTheTargetAtOnce) {
  std::vector<engine::Vec3> seen;
  int done = 0;
  auto jump = DoSmoothInstruction::Make(engine::Vec3(0), engine::Vec3(1, 2, 2), 0.0f,
                                        [&](engine::Vec3 v) { seen.push_back(v); });
  jump->OnComplete([&] { ++done; });
  // No step() is needed first: the very first call reports the target, completes and returns
  // false.
  EXPECT_FALSE(jump->MoveNext());
  EXPECT_EQ(seen, (std::vector<engine::Vec3>{{1, 2, 2}}));
  EXPECT_EQ(done, 1);
}

TEST_F(QuarnTest, SmoothVectorFollowsTheStraightLine) {
  engine::Vec3 last{0};
  auto move = DoSmoothInstruction::Make(engine::Vec3(0), engine::Vec3(3, 0, 4), 0.5f,
                                        [&](engine::Vec3 v) { last = v; });
  // The vector (3, 0, 4) has length 5, and 5 units in 0.5 s make a speed of 10.
  EXPECT_FLOAT_EQ(move->multiplier, 10.0f);
  step();
  move->MoveNext();
  // The ratio 3/4 holds at every point of the straight line, so it checks the direction apart from
  // the distance covered.
  EXPECT_NEAR(last.x / last.z, 0.75f, 1e-5f);
  EXPECT_NEAR(glm::length(last), 10.0f / 60.0f, 1e-4f);
}

// The end values each run arrived at, in order.
std::vector<float> arrivals(const std::vector<float>& values, float a, float b) {
  std::vector<float> out;
  // An end counts only when the value before was not already there, so repeated reports are one
  // arrival: {0.5, 1, 1, 0.5, 0} gives {1, 0}.
  for (size_t i = 0; i < values.size(); ++i)
    for (float end : {a, b})
      if (std::abs(values[i] - end) < 1e-4f && (i == 0 || std::abs(values[i - 1] - end) >= 1e-4f))
        out.push_back(end);
  return out;
}

TEST_F(QuarnTest, SmoothLoopsAndYoyoRunTheirFullLength) {
  struct Case {
    const char* name;
    // Number of runs; 0 and 1 both mean a single one.
    int loops;
    bool yoyo, reversed;
    std::vector<float> ends;  // where each run ended
  };
  const Case cases[] = {
      {"yoyo twice", 2, true, false, {1, 0}},       {"yoyo three times", 3, true, false, {1, 0, 1}},
      {"restart twice", 2, false, false, {1, 1}},   {"reversed yoyo", 2, true, true, {0, 1}},
      {"reversed restart", 2, false, true, {0, 0}}, {"single run for 1", 1, true, false, {1}},
      {"single run for 0", 0, true, false, {1}},
  };
  for (const Case& c : cases) {
    std::vector<float> values;
    int completions = 0;
    auto move = DoSmoothInstruction::Make(0.f, 1.f, 0.1f, [&](float v) { values.push_back(v); });
    move->SetLoop(c.loops, c.yoyo).OnComplete([&] { ++completions; });
    if (c.reversed) move->From();
    int steps = 0;
    step();
    // The cap of 1000 keeps a loop that never ends from hanging the test. The final MoveNext
    // returns false without being counted, hence steps + 1 below.
    while (move->MoveNext() && steps < 1000) {
      step();
      ++steps;
    }
    EXPECT_EQ(arrivals(values, 0, 1), c.ends) << c.name;
    EXPECT_EQ(completions, 1) << c.name;
    // Every run covers the full distance of 1 at 10 units/s: 6 frames of 1/60 s each.
    EXPECT_NEAR(float(steps + 1), 6.0f * float(c.ends.size()), 1.0f) << c.name;
    // No run starts or stops short: every reported value lies on the segment.
    for (float v : values) EXPECT_TRUE(v >= -1e-5f && v <= 1 + 1e-5f) << c.name;
  }
}

TEST_F(QuarnTest, SmoothEndlessLoopKeepsGoing) {
  auto move = DoSmoothInstruction::Make(0.f, 1.f, 0.05f, [](float) {});
  move->SetLoop(-1, true);
  step();
  // At 0.05 s a run, 200 calls of one frame each go far beyond a single run.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(move->MoveNext());
  EXPECT_EQ(move->loopCount, -1);
}

TEST_F(QuarnTest, SmoothUnscaledTimeRunsWhileTheGameIsPaused) {
  engine().time().timeScale = 0;
  float scaledValue = 0, unscaledValue = 0;
  auto scaled = DoSmoothInstruction::Make(0.f, 1.f, 1.0f, [&](float v) { scaledValue = v; });
  auto unscaled = DoSmoothInstruction::Make(0.f, 1.f, 1.0f, [&](float v) { unscaledValue = v; });
  EXPECT_TRUE(unscaled->SetUnscaleTime(true).unscaledTime);
  RoutineHandler::Start(RunSmooth(scaled));
  RoutineHandler::Start(RunSmooth(unscaled));
  stepSeconds(0.5);
  EXPECT_FLOAT_EQ(scaledValue, 0.0f);
  // The tolerance allows for almost two frames of start-up and rounding.
  EXPECT_NEAR(unscaledValue, 0.5f, 0.03f);
}

TEST_F(QuarnTest, SmoothAsARepeatingInstruction) {
  int rounds = 0;
  auto move = DoSmoothInstruction::Make(0.f, 1.f, 0.05f, [](float) {});
  RoutineHandler::Start(
      Instructions::Smooth(move), [&] { ++rounds; }, false, true);
  step(20);
  // The instruction has ended after its run; later rounds do not spin within a frame.
  EXPECT_GE(rounds, 2);
  // Twenty frames at no more than one round per frame.
  EXPECT_LE(rounds, 20);
}

}  // namespace
}  // namespace Quarn
