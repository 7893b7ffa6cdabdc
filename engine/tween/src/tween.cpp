/*
 * Runs tweens from a single shared list of states. The creating calls build a state whose closures
 * write the value, and Tween::add queues it and returns a weak handle to it. A runner component on
 * a persistent object calls Tween::update after each frame's updates; this advances every state,
 * works out its progress, eases it and applies it. Ending a tween only marks its state dead, and a
 * later sweep removes it. Callbacks may create or kill tweens, so loops that can run them walk a
 * copy of the list.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <tweeny/easing.h>
#pragma GCC diagnostic pop

namespace engine {

// ---- easing ----------------------------------------------------------------------------------

float ease(Ease curve, float t) {
  using E = tweeny::easing;
  // A NaN or infinite t counts as 0. The ends are returned exactly, so a finished tween lands on
  // its end value whatever rounding its curve has.
  t = std::clamp(std::isfinite(t) ? t : 0.0f, 0.0f, 1.0f);
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // Running each curve from 0 to 1 makes the result a progress factor, which the callers use to
  // blend their own types.
  constexpr float a = 0, b = 1;
  switch (curve) {
    case Ease::Linear:
      return E::linear.run(t, a, b);
    case Ease::InSine:
      return E::sinusoidalIn.run(t, a, b);
    case Ease::OutSine:
      return E::sinusoidalOut.run(t, a, b);
    case Ease::InOutSine:
      return E::sinusoidalInOut.run(t, a, b);
    case Ease::InQuad:
      return E::quadraticIn.run(t, a, b);
    case Ease::OutQuad:
      return E::quadraticOut.run(t, a, b);
    case Ease::InOutQuad:
      return E::quadraticInOut.run(t, a, b);
    case Ease::InCubic:
      return E::cubicIn.run(t, a, b);
    case Ease::OutCubic:
      return E::cubicOut.run(t, a, b);
    case Ease::InOutCubic:
      return E::cubicInOut.run(t, a, b);
    case Ease::InQuart:
      return E::quarticIn.run(t, a, b);
    case Ease::OutQuart:
      return E::quarticOut.run(t, a, b);
    case Ease::InOutQuart:
      return E::quarticInOut.run(t, a, b);
    case Ease::InQuint:
      return E::quinticIn.run(t, a, b);
    case Ease::OutQuint:
      return E::quinticOut.run(t, a, b);
    case Ease::InOutQuint:
      return E::quinticInOut.run(t, a, b);
    case Ease::InExpo:
      return E::exponentialIn.run(t, a, b);
    case Ease::OutExpo:
      return E::exponentialOut.run(t, a, b);
    case Ease::InOutExpo:
      return E::exponentialInOut.run(t, a, b);
    case Ease::InCirc:
      return E::circularIn.run(t, a, b);
    case Ease::OutCirc:
      return E::circularOut.run(t, a, b);
    case Ease::InOutCirc:
      return E::circularInOut.run(t, a, b);
    case Ease::InBack:
      return E::backIn.run(t, a, b);
    case Ease::OutBack:
      return E::backOut.run(t, a, b);
    case Ease::InOutBack:
      return E::backInOut.run(t, a, b);
    case Ease::InElastic:
      return E::elasticIn.run(t, a, b);
    case Ease::OutElastic:
      return E::elasticOut.run(t, a, b);
    case Ease::InOutElastic:
      return E::elasticInOut.run(t, a, b);
    case Ease::InBounce:
      return E::bounceIn.run(t, a, b);
    case Ease::OutBounce:
      return E::bounceOut.run(t, a, b);
    case Ease::InOutBounce:
      return E::bounceInOut.run(t, a, b);
  }
  return t;
}

namespace {
// Indexed by the numeric value of Ease, so the order must match the enum; a curve added there
// needs its name at the same position.
constexpr const char* kEaseNames[] = {
    "Linear",    "InSine",     "OutSine",    "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic", "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",     "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",    "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce"};
}  // namespace

const char* easeName(Ease curve) {
  const size_t i = size_t(curve);
  // A value outside the enum is named "Linear" instead of reading past the table.
  return i < std::size(kEaseNames) ? kEaseNames[i] : "Linear";
}

// The match is exact, including case, and `out` is left untouched when the name is unknown.
bool parseEase(std::string_view name, Ease& out) {
  for (size_t i = 0; i < std::size(kEaseNames); ++i)
    if (name == kEaseNames[i]) {
      out = Ease(i);
      return true;
    }
  return false;
}

// ---- state -----------------------------------------------------------------------------------

namespace detail {
// Everything known about one tween. The shared list owns it and handles refer to it weakly, so it
// normally expires once it is swept from the list.
struct TweenState {
  std::function<void()> begin;       // reads the start value (transform tweens)
  std::function<void(float)> apply;  // writes the value for an eased progress
  std::function<void()> complete;
  std::function<void(float)> updated;
  Ref<SceneObject> object;  // transform tweens: stop when it is gone
  // Tells a value tween, which has no object, from a transform tween whose object is gone; the
  // reference is null in both cases.
  bool hasObject = false;
  uint64_t target = 0;  // instance id for kill-by-target, 0: none
  float duration = 0;
  float delay = 0;
  float elapsed = 0;  // since creation, delay included
  Ease curve = Ease::OutQuad;
  // Either -1 for endless or at least 1; setLoops keeps it so.
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool unscaled = false;
  bool firstPass = true;
  // Set once `begin` has had its turn, so that the start value is read a single time, after the
  // delay.
  bool begun = false;
  bool paused = false;
  // Ends the tween without touching the list, which may be in the middle of a pass; update()
  // removes the entry later.
  bool dead = false;
};
}  // namespace detail

namespace {

using StatePtr = std::shared_ptr<detail::TweenState>;

std::vector<StatePtr>& tweens() {
  static std::vector<StatePtr> list;
  return list;
}

// Steps the tweens through the frame order; lives on a persistent object so that tweens
// end with the engine that ran them.
class TweenRunner final : public Component, public System {
 public:
  int order() const override { return 0; }
  void afterUpdate() override {
    const Time& t = Engine::get().time();
    Tween::update(t.deltaTime, t.unscaledDeltaTime);
  }
  void onCreate() override { Engine::get().addSystem(this); }
  void onDestroy() override {
    // The engine may already be gone during shutdown, hence the check. The tweens are then killed
    // without completing, so no on-complete callbacks run.
    if (Engine* e = Engine::current()) e->removeSystem(this);
    Tween::killAll();
  }
  const char* typeName() const override { return "TweenRunner"; }
};

Ref<TweenRunner> g_runner;
Engine* g_runnerEngine = nullptr;  // the engine the runner was made for

// Makes a runner unless a usable one exists. A new one is needed when the old is gone, is being
// destroyed or was made for another engine. Without a current engine nothing is made, and the next
// tween added tries again.
void ensureRunner() {
  Engine* engine = Engine::current();
  if (!engine) return;
  if (TweenRunner* r = g_runner.get(); r && !r->destroying() && g_runnerEngine == engine) return;
  SceneObject* o = engine->createObject("[Tween Runner]");
  engine->markPersistent(*o);
  g_runner = o->addComponent<TweenRunner>();
  g_runnerEngine = engine;
}

// Runs a user callback and keeps its exceptions out of the update pass: they are logged and the
// tween is marked dead, so one failing callback does not stop the others. Returns false when it
// threw.
bool guardedCall(detail::TweenState& s, const std::function<void()>& fn) {
  try {
    fn();
    return true;
  } catch (const std::exception& e) {
    Log::exception(std::string("tween callback threw: ") + e.what());
  } catch (...) {
    Log::exception("tween callback threw an unknown exception");
  }
  s.dead = true;
  return false;
}

bool objectGone(const detail::TweenState& s) {
  return s.hasObject && !s.object.get();
}

// The progress of the present loop run, and whether every run has been played.
float progressAt(const detail::TweenState& s, float played, bool& finished, int* loopsDone) {
  finished = false;
  // Without a duration there is nothing to divide by, so the tween is at its end at once. An
  // endless one never reports finished.
  if (s.duration <= 0) {
    finished = s.loops >= 0;
    if (loopsDone) *loopsDone = std::max(1, s.loops);
    // An even number of yoyo runs ends where it began, so the final progress is 0: two runs go 0
    // to 1 and back to 0.
    const bool backwards = s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
    return backwards ? 0.0f : 1.0f;
  }
  const float runs = played / s.duration;
  // The small tolerance lets a tween finish in the expected frame when summed frame times fall
  // just short of the total.
  if (s.loops >= 0 && runs >= float(s.loops) - 1e-5f) {
    finished = true;
    if (loopsDone) *loopsDone = s.loops;
    const bool backwards = s.loopType == LoopType::Yoyo && s.loops % 2 == 0 && s.loops > 0;
    return backwards ? 0.0f : 1.0f;
  }
  // The whole part counts finished runs and the rest is the place within the present one. With
  // duration 2 and 3.5 seconds played, runs is 1.75, so run is 1 and t is 0.75; yoyo turns that
  // odd run round to 0.25.
  const int run = int(std::floor(runs));
  if (loopsDone) *loopsDone = run;
  float t = runs - float(run);
  if (s.loopType == LoopType::Yoyo && run % 2 == 1) t = 1 - t;
  return t;
}

// Writes the value first and then reports the same eased progress to on-update, which is skipped
// when the setter threw.
void applyAt(detail::TweenState& s, float t) {
  const float e = ease(s.curve, t);
  if (s.apply && !guardedCall(s, [&] { s.apply(e); })) return;
  if (s.updated) guardedCall(s, [&] { s.updated(e); });
}

void finish(detail::TweenState& s) {
  // Marked dead before the callback, so that killing this tween from inside its own on-complete
  // returns early and cannot run it twice.
  s.dead = true;
  if (s.complete) {
    // The callback is moved to a local so that it survives while it runs, even if it replaces the
    // tween's on-complete.
    auto fn = std::move(s.complete);
    s.complete = nullptr;
    guardedCall(s, fn);
  }
}

void jumpToEnd(detail::TweenState& s) {
  if (objectGone(s)) return;
  // A tween killed during its delay has not read its start value yet, so that happens here before
  // anything is applied.
  if (!s.begun) {
    s.begun = true;
    if (s.begin && !guardedCall(s, s.begin)) return;
  }
  bool done = false;
  // A huge played time makes progressAt report the final state, including the yoyo direction.
  // Endless tweens have no last run, so they go to the end value.
  const float t = s.loops < 0 ? 1.0f : progressAt(s, 1e30f, done, nullptr);
  applyAt(s, t);
}

// One step of one tween: check the object, add time, wait out the delay, read the start, apply,
// and finish if the last run is done. With duration 0.4 and steps of 0.1 the passes see 0, 0.1,
// 0.2, 0.3 and 0.4, and the fifth one finishes.
void advance(detail::TweenState& s, float dt) {
  if (s.dead || s.paused) return;
  if (objectGone(s)) {
    s.dead = true;
    return;
  }
  if (s.firstPass)
    s.firstPass = false;  // the frame of creation shows the start
  else
    s.elapsed += std::max(0.0f, dt);
  // Until the delay has passed nothing is applied, so the target keeps whatever value it has.
  if (s.elapsed < s.delay - 1e-6f) return;
  if (!s.begun) {
    s.begun = true;
    if (s.begin && !guardedCall(s, s.begin)) return;
  }
  bool done = false;
  const float t = progressAt(s, std::max(0.0f, s.elapsed - s.delay), done, nullptr);
  applyAt(s, t);
  // The setter or on-update may have thrown or killed the tween; on-complete must not run then.
  if (s.dead) return;
  if (done) finish(s);
}

StatePtr makeState(float duration) {
  auto s = std::make_shared<detail::TweenState>();
  // Negative, NaN and infinite durations become 0, so that later arithmetic on the duration stays
  // finite.
  s->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  return s;
}

StatePtr transformState(SceneObject& o, float duration) {
  auto s = makeState(duration);
  s->object = o.ref();
  s->hasObject = true;
  // Lets kill(object) and isTweening(object) find transform tweens without setTarget.
  s->target = o.instanceId();
  return s;
}

template <class V>
V lerpValue(const V& a, const V& b, float t) {
  return a + (b - a) * t;
}

}  // namespace

// ---- creating --------------------------------------------------------------------------------

Tween Tween::add(StatePtr s) {
  // The list takes the owning reference and the caller gets a weak one, so dropping the handle
  // does not stop the tween.
  ensureRunner();
  tweens().push_back(s);
  return Tween(s);
}

Tween Tween::value(float from, float to, float duration, std::function<void(float)> setter) {
  auto s = makeState(duration);
  s->apply = [from, to, setter = std::move(setter)](float e) {
    if (setter) setter(lerpValue(from, to, e));
  };
  return add(s);
}

Tween Tween::value(Vec2 from, Vec2 to, float duration, std::function<void(Vec2)> setter) {
  auto s = makeState(duration);
  s->apply = [from, to, setter = std::move(setter)](float e) {
    if (setter) setter(lerpValue(from, to, e));
  };
  return add(s);
}

Tween Tween::value(Vec3 from, Vec3 to, float duration, std::function<void(Vec3)> setter) {
  auto s = makeState(duration);
  s->apply = [from, to, setter = std::move(setter)](float e) {
    if (setter) setter(lerpValue(from, to, e));
  };
  return add(s);
}

Tween Tween::color(Color from, Color to, float duration, std::function<void(Color)> setter) {
  auto s = makeState(duration);
  s->apply = [from, to, setter = std::move(setter)](float e) {
    if (setter) setter(Color::lerp(from, to, e));
  };
  return add(s);
}

namespace {
// A transform tween: `read` takes the start when the tween begins, `write` sets a value.
template <class V, class Read, class Write>
StatePtr transformTween(SceneObject& o, V to, float duration, Read read, Write write) {
  auto s = transformState(o, duration);
  // Both closures share this value: `begin` fills it and `apply` reads it. They are stored
  // separately, so a plain captured variable would give each its own copy.
  auto start = std::make_shared<V>();
  Ref<SceneObject> ref = o.ref();
  s->begin = [ref, start, read] {
    if (SceneObject* obj = ref.get()) *start = read(*obj);
  };
  s->apply = [ref, start, to, write](float e) {
    // The object is looked up on every step and skipped when gone, so neither closure keeps it
    // alive or holds a raw pointer.
    if (SceneObject* obj = ref.get()) write(*obj, *start, to, e);
  };
  return s;
}
}  // namespace

Tween Tween::move(SceneObject& object, Vec3 to, float duration) {
  return add(transformTween(
      object, to, duration, [](SceneObject& o) { return o.transform().position(); },
      [](SceneObject& o, Vec3 a, Vec3 b, float e) {
        o.transform().setPosition(lerpValue(a, b, e));
      }));
}

Tween Tween::moveLocal(SceneObject& object, Vec3 to, float duration) {
  return add(transformTween(
      object, to, duration, [](SceneObject& o) { return o.transform().localPosition(); },
      [](SceneObject& o, Vec3 a, Vec3 b, float e) {
        o.transform().setLocalPosition(lerpValue(a, b, e));
      }));
}

Tween Tween::scale(SceneObject& object, Vec3 to, float duration) {
  return add(transformTween(
      object, to, duration, [](SceneObject& o) { return o.transform().localScale(); },
      [](SceneObject& o, Vec3 a, Vec3 b, float e) {
        o.transform().setLocalScale(lerpValue(a, b, e));
      }));
}

Tween Tween::rotate(SceneObject& object, Quat to, float duration) {
  return add(transformTween(
      object, to, duration, [](SceneObject& o) { return o.transform().localRotation(); },
      [](SceneObject& o, Quat a, Quat b, float e) {
        // Slerp cannot overshoot; curves past 1 are held at the ends.
        o.transform().setLocalRotation(glm::slerp(a, b, std::clamp(e, 0.0f, 1.0f)));
      }));
}

Tween Tween::rotateEuler(SceneObject& object, Vec3 degrees, float duration) {
  // Euler angles tween per component, so turns of more than 180 degrees keep their way.
  return add(transformTween(
      object, degrees, duration, [](SceneObject& o) { return o.transform().localEulerAngles(); },
      [](SceneObject& o, Vec3 a, Vec3 b, float e) {
        o.transform().setLocalEulerAngles(lerpValue(a, b, e));
      }));
}

Tween Tween::delayedCall(float delay, std::function<void()> fn) {
  // With a duration of 0 and no setter, the first step after the delay goes straight to finish(),
  // which calls `fn`.
  auto s = makeState(0);
  s->delay = std::isfinite(delay) ? std::max(0.0f, delay) : 0.0f;
  s->complete = std::move(fn);
  return add(s);
}

// ---- settings --------------------------------------------------------------------------------

Tween& Tween::setEase(Ease curve) {
  // Settings reach the state through the weak handle and do nothing once it has expired. Those
  // chained onto the creating call are in place before the first step, which only comes with an
  // update.
  if (auto s = state_.lock()) s->curve = curve;
  return *this;
}
Tween& Tween::setDelay(float seconds) {
  if (auto s = state_.lock()) s->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  return *this;
}
Tween& Tween::setLoops(int count, LoopType type) {
  if (auto s = state_.lock()) {
    // Any negative count means endless and 0 is raised to 1, the two forms that progressAt
    // expects.
    s->loops = count < 0 ? -1 : std::max(1, count);
    s->loopType = type;
  }
  return *this;
}
Tween& Tween::setUnscaled(bool unscaled) {
  if (auto s = state_.lock()) s->unscaled = unscaled;
  return *this;
}
Tween& Tween::onComplete(std::function<void()> fn) {
  if (auto s = state_.lock()) s->complete = std::move(fn);
  return *this;
}
Tween& Tween::onUpdate(std::function<void(float)> fn) {
  if (auto s = state_.lock()) s->updated = std::move(fn);
  return *this;
}
Tween& Tween::setTarget(const Object& target) {
  if (auto s = state_.lock()) s->target = target.instanceId();
  return *this;
}

// ---- control ---------------------------------------------------------------------------------

bool Tween::active() const {
  auto s = state_.lock();
  return s && !s->dead;
}

void Tween::kill(bool complete) {
  // The local reference keeps the state alive while callbacks run, even if one of them empties the
  // list.
  auto s = state_.lock();
  if (!s || s->dead) return;
  if (complete) {
    // The end value is applied before on-complete, so the callback sees the final state.
    jumpToEnd(*s);
    finish(*s);
  }
  s->dead = true;
}

void Tween::pause() {
  if (auto s = state_.lock()) s->paused = true;
}
void Tween::play() {
  if (auto s = state_.lock()) s->paused = false;
}
bool Tween::paused() const {
  auto s = state_.lock();
  return s && s->paused;
}
float Tween::elapsed() const {
  auto s = state_.lock();
  return s ? std::max(0.0f, s->elapsed - s->delay) : 0.0f;
}
int Tween::completedLoops() const {
  auto s = state_.lock();
  if (!s) return 0;
  bool done = false;
  int loops = 0;
  // Called only for its loop count. During the delay the time played is held at 0, so a tween with
  // a duration reports 0 loops.
  progressAt(*s, std::max(0.0f, s->elapsed - s->delay), done, &loops);
  return loops;
}

int Tween::kill(const Object& target, bool complete) {
  const uint64_t id = target.instanceId();
  int n = 0;
  // Completing a tween can run callbacks that add to the list, which would invalidate iterators,
  // hence the copy. Killed entries stay listed until the next update.
  for (const StatePtr& s : std::vector<StatePtr>(tweens()))
    if (!s->dead && s->target == id) {
      Tween(s).kill(complete);
      ++n;
    }
  return n;
}

int Tween::killAll(bool complete) {
  int n = 0;
  for (const StatePtr& s : std::vector<StatePtr>(tweens()))
    if (!s->dead) {
      Tween(s).kill(complete);
      ++n;
    }
  // Emptied at once instead of at the next sweep. An update in progress still holds its own
  // snapshot and skips these states because they are dead.
  tweens().clear();
  return n;
}

bool Tween::isTweening(const Object& target) {
  const uint64_t id = target.instanceId();
  for (const StatePtr& s : tweens())
    if (!s->dead && s->target == id) return true;
  return false;
}

size_t Tween::activeCount() {
  size_t n = 0;
  // Killed tweens can linger in the list until the next sweep, so its size alone would count too
  // many.
  for (const StatePtr& s : tweens()) n += s->dead ? 0 : 1;
  return n;
}

void Tween::update(float deltaTime, float unscaledDeltaTime) {
  // Tweens added by callbacks during this pass are first stepped by the next one.
  const std::vector<StatePtr> snapshot = tweens();
  // The snapshot's references keep each state alive during its step. A tween killed by an earlier
  // callback in this pass is skipped by advance().
  for (const StatePtr& s : snapshot) advance(*s, s->unscaled ? unscaledDeltaTime : deltaTime);
  // Sweeps the live list, not the snapshot, so tweens added during the pass are kept.
  std::erase_if(tweens(), [](const StatePtr& s) { return s->dead; });
}

}  // namespace engine
