#pragma once
// Tweens: a value or a transform moved from a start to an end over a duration along an
// easing curve, stepped once per frame after the updates (with the routines).
//
//   Tween::scale(panel, {1, 1, 1}, 0.4f).setEase(Ease::InOutSine).onComplete([] { ... });
//   Tween t = Tween::value(0, 1, 2, [&](float a) { group->alpha = a; }).setUnscaled();
//   t.kill();                 // or Tween::kill(panel): every tween on that target
//
// Timing: a tween created during frame k shows its start value in that frame and its end
// value in the first frame at least `delay + duration` seconds later (scaled time, or real
// time when unscaled). Transform tweens read their start value when they start (after the
// delay) and stop silently when their object is destroyed.

#include <functional>
#include <memory>
#include <string_view>

#include "engine/core.h"

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

// The eased progress for t in [0, 1] (t is clamped); 0 at 0 and 1 at 1, overshooting in
// between for the back and elastic curves.
float ease(Ease curve, float t);
const char* easeName(Ease curve);
// "InOutSine", "OutBack", ...; false when the name is unknown.
bool parseEase(std::string_view name, Ease& out);

enum class LoopType { Restart, Yoyo };

namespace detail {
struct TweenState;
}

// A handle to a running tween; empty handles and finished tweens ignore every call.
class Tween {
 public:
  Tween() = default;

  // ---- creating ----
  static Tween value(float from, float to, float duration, std::function<void(float)> setter);
  static Tween value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> setter);
  static Tween value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> setter);
  static Tween color(Color from, Color to, float duration, std::function<void(Color)> setter);
  static Tween move(SceneObject& object, Vec3 to, float duration);       // world position
  static Tween moveLocal(SceneObject& object, Vec3 to, float duration);  // local position
  static Tween scale(SceneObject& object, Vec3 to, float duration);      // local scale
  static Tween rotate(SceneObject& object, Quat to, float duration);     // local rotation
  static Tween rotateEuler(SceneObject& object, Vec3 degrees, float duration);
  // Calls `fn` once after `delay` seconds.
  static Tween delayedCall(float delay, std::function<void()> fn);

  // ---- settings ----
  Tween& setEase(Ease curve);
  Tween& setDelay(float seconds);
  // Plays `count` times (-1: for ever); yoyo plays every second run backwards.
  Tween& setLoops(int count, LoopType type = LoopType::Restart);
  Tween& setUnscaled(bool unscaled = true);
  Tween& onComplete(std::function<void()> fn);
  Tween& onUpdate(std::function<void(float)> fn);  // with the eased progress
  // Ties a value tween to an object, so that kill(object) finds it.
  Tween& setTarget(const Object& target);

  // ---- control ----
  bool active() const;  // created and neither finished nor killed
  explicit operator bool() const { return active(); }
  // Stops the tween; with `complete` it first jumps to the end and runs on-complete.
  void kill(bool complete = false);
  void pause();
  void play();
  bool paused() const;
  float elapsed() const;  // seconds played, delay excluded
  int completedLoops() const;

  // ---- every tween ----
  // Kills the tweens of a target (an object, or the target given to setTarget); returns
  // how many.
  static int kill(const Object& target, bool complete = false);
  static int killAll(bool complete = false);
  static bool isTweening(const Object& target);
  static size_t activeCount();
  // Advances every tween; the tween runner calls this after the updates of each frame.
  static void update(float deltaTime, float unscaledDeltaTime);

 private:
  explicit Tween(std::shared_ptr<detail::TweenState> s) : state_(std::move(s)) {}
  static Tween add(std::shared_ptr<detail::TweenState> s);
  std::weak_ptr<detail::TweenState> state_;
};

}  // namespace engine
