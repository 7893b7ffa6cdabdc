// Easing values and tween timing through the frame order.

#include <cmath>
#include <numbers>

#include "engine/tween/tween.h"
#include "engine_fixture.h"

namespace engine {
namespace {

using testing::EngineTest;

TEST(Easing, CurveValues) {
  struct Case {
    Ease curve;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InOutSine, 0.25f, 0.5f * (1 - std::cos(std::numbers::pi_v<float> * 0.25f))},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InOutSine, 0.75f, 0.5f * (1 - std::cos(std::numbers::pi_v<float> * 0.75f))},
      {Ease::OutBack, 0.5f, 1.0877057f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutSine, 0.5f, std::sin(std::numbers::pi_v<float> / 4)},
      {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(ease(c.curve, c.t), c.expected, 1e-4f) << easeName(c.curve);
  // Every curve starts at 0 and ends at 1; out-of-range progress is clamped.
  for (int i = 0; i <= int(Ease::InOutBounce); ++i) {
    EXPECT_NEAR(ease(Ease(i), 0), 0, 1e-6f) << easeName(Ease(i));
    EXPECT_NEAR(ease(Ease(i), 1), 1, 1e-6f) << easeName(Ease(i));
    EXPECT_NEAR(ease(Ease(i), 2), 1, 1e-6f) << easeName(Ease(i));
    Ease back;
    ASSERT_TRUE(parseEase(easeName(Ease(i)), back));
    EXPECT_EQ(back, Ease(i));
  }
  Ease e;
  EXPECT_FALSE(parseEase("Wobble", e));
}

class TweenTest : public EngineTest {};  // 60 frames per second

TEST_F(TweenTest, ReachesTheEndExactlyAfterItsDuration) {
  float value = -1;
  int completions = 0;
  Tween t = Tween::value(0, 10, 0.5f, [&](float v) { value = v; }).setEase(Ease::Linear);
  t.onComplete([&] { ++completions; });
  step();  // the first frame shows the start
  EXPECT_FLOAT_EQ(value, 0);
  step(15);
  EXPECT_NEAR(value, 5, 1e-3f);
  step(14);
  EXPECT_LT(value, 10);
  EXPECT_TRUE(t.active());
  step();
  EXPECT_FLOAT_EQ(value, 10);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.active());
  step(5);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Tween::activeCount(), 0u);
}

TEST_F(TweenTest, DelayLoopsAndTimeScale) {
  float delayed = -1, scaled = 0, unscaled = 0, yoyo = -1;
  Tween::value(0, 1, 0.5f, [&](float v) { delayed = v; }).setEase(Ease::Linear).setDelay(0.5f);
  Tween::value(0, 1, 1, [&](float v) { scaled = v; }).setEase(Ease::Linear);
  Tween::value(0, 1, 1, [&](float v) { unscaled = v; }).setEase(Ease::Linear).setUnscaled();
  int yoyoDone = 0;
  Tween y = Tween::value(0, 1, 0.25f, [&](float v) { yoyo = v; })
                .setEase(Ease::Linear)
                .setLoops(2, LoopType::Yoyo)
                .onComplete([&] { ++yoyoDone; });
  step();
  step(15);  // a quarter second: the yoyo is at its far end, the delayed one has not begun
  EXPECT_EQ(delayed, -1);
  EXPECT_NEAR(yoyo, 1, 1e-3f);
  EXPECT_EQ(y.completedLoops(), 1);
  step(15);  // half a second
  EXPECT_NEAR(yoyo, 0, 1e-3f);
  EXPECT_EQ(yoyoDone, 1);
  EXPECT_NEAR(delayed, 0, 1e-3f);
  engine().time().timeScale = 0;  // paused game: only the unscaled tween moves
  step(30);
  EXPECT_NEAR(scaled, 0.5f, 1e-3f);
  EXPECT_NEAR(unscaled, 1, 1e-3f);
  engine().time().timeScale = 1;
  step(30);
  EXPECT_NEAR(delayed, 1, 1e-3f);
  EXPECT_NEAR(scaled, 1, 1e-3f);
}

TEST_F(TweenTest, TransformTweensKillAndDestroyedTargets) {
  SceneObject* panel = create("Panel");
  panel->transform().setLocalScale({0.1f, 0.1f, 0.1f});
  int completed = 0;
  Tween show = Tween::scale(*panel, {1, 1, 1}, 0.4f).setEase(Ease::InOutSine).onComplete([&] {
    ++completed;
  });
  step();
  step(12);  // 0.2 s: half way, in-out sine is at 0.5
  EXPECT_NEAR(panel->transform().localScale().x, 0.55f, 1e-3f);
  show.kill();
  step(30);
  EXPECT_NEAR(panel->transform().localScale().x, 0.55f, 1e-3f);
  EXPECT_EQ(completed, 0);
  show.kill();  // killing twice is harmless

  // Kill by target: every tween on the object; with completion they jump to the end.
  Tween::moveLocal(*panel, {5, 0, 0}, 1).onComplete([&] { ++completed; });
  Tween::rotateEuler(*panel, {0, 90, 0}, 1);
  float untouched = 0;
  Tween other = Tween::value(0, 1, 1, [&](float v) { untouched = v; });
  step(3);
  EXPECT_TRUE(Tween::isTweening(*panel));
  EXPECT_EQ(Tween::kill(*panel, true), 2);
  EXPECT_FALSE(Tween::isTweening(*panel));
  EXPECT_NEAR(panel->transform().localPosition().x, 5, 1e-4f);
  EXPECT_EQ(completed, 1);
  EXPECT_TRUE(other.active());

  // A destroyed object ends its tweens without completing them.
  Tween move = Tween::move(*panel, {0, 3, 0}, 1).onComplete([&] { ++completed; });
  step(2);
  engine().destroy(panel);
  step(90);
  EXPECT_FALSE(move.active());
  EXPECT_EQ(completed, 1);
  EXPECT_GT(untouched, 0.99f);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
  std::vector<std::string> order;
  Tween second;
  Tween::delayedCall(0.1f, [&] {
    order.push_back("first");
    second = Tween::value(0, 1, 0.1f, nullptr).onComplete([&] { order.push_back("second"); });
  });
  Tween throwing = Tween::value(0, 1, 1, [](float v) {
    if (v > 0.5f) throw std::runtime_error("broken setter");
  });
  LogCapture log;
  stepSeconds(0.5);
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(throwing.active());  // a failing tween ends; the others go on
  EXPECT_TRUE(log.contains(LogLevel::Exception, "broken setter"));
}

}  // namespace
}  // namespace engine
