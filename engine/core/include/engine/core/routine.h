#pragma once
// Routines: C++20 coroutines hosted on a component and resumed by the frame loop.
//
//   Routine Blink(Light* l) {
//     for (;;) { l->on = !l->on; co_await seconds(0.5f); }
//   }
//   RoutineHandle h = component->startRoutine(Blink(light));
//
// Rules: starting runs the first step synchronously; a routine ends when it returns, when it
// is stopped by its handle, when its host component is destroyed, or when the host's object is
// deactivated. Stopping a routine stops the routine it awaits. An exception escaping a step is
// logged and ends that routine only (a parent awaiting it resumes).

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
class RoutineScheduler;
class Routine;

namespace detail {

enum class WaitKind : uint8_t {
  None,       // running or not waiting
  NextFrame,  // resume in the next frame's routine pass
  Seconds,    // scaled time reaches wakeAt
  RealSeconds,
  Until,      // predicate true
  While,      // predicate false
  FixedStep,  // after the next fixed step
  EndOfFrame,
  Child,  // a nested routine finishes
};

struct RoutineState {
  std::coroutine_handle<> frame;
  Component* host = nullptr;
  RoutineScheduler* scheduler = nullptr;
  std::weak_ptr<RoutineState> self;        // the owning pointer, for queue entries
  std::weak_ptr<RoutineState> parentWeak;  // the routine awaiting this one (nested)
  std::shared_ptr<RoutineState> child;     // the nested routine this one awaits
  WaitKind wait = WaitKind::None;
  double wakeAt = 0;
  std::function<bool()> predicate;
  uint32_t waitToken = 0;  // bumped on each wait so stale queue entries are skipped
  bool finished = false;
  bool executing = false;
  const char* name = "routine";
};

}  // namespace detail

// Refers to a started routine; safe to keep after it ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool running() const;
  void stop() const;
  bool valid() const { return !state_.expired(); }
  friend bool operator==(const RoutineHandle& a, const RoutineHandle& b) {
    return !a.state_.owner_before(b.state_) && !b.state_.owner_before(a.state_);
  }
  // co_await handle: resumes once the routine has ended (or at once if it already has).
  bool await_ready() const noexcept { return !running(); }
  template <class P>
  void await_suspend(std::coroutine_handle<P> h) const;
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<detail::RoutineState> state_;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    std::exception_ptr error;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (frame_) frame_.destroy();
      frame_ = std::exchange(other.frame_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (frame_) frame_.destroy();
  }
  explicit operator bool() const { return static_cast<bool>(frame_); }
  Handle release() { return std::exchange(frame_, {}); }

  // co_await Routine(...): runs it as a nested routine on the same host.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
    ~ChildAwaiter() {
      if (child) child.destroy();
    }
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  explicit Routine(Handle h) : frame_(h) {}
  Handle frame_;
};

// ---- awaitables -------------------------------------------------------------------------

namespace detail {
void suspendOn(Routine::Handle h, WaitKind kind, double arg, std::function<bool()> predicate);
}

struct WaitAwaiter {
  detail::WaitKind kind;
  double arg = 0;
  std::function<bool()> predicate;
  bool await_ready() const {
    if (kind == detail::WaitKind::Until) return predicate();
    if (kind == detail::WaitKind::While) return !predicate();
    return false;
  }
  void await_suspend(Routine::Handle h) { detail::suspendOn(h, kind, arg, std::move(predicate)); }
  void await_resume() const noexcept {}
};

// Resumes in the next frame's routine pass.
inline WaitAwaiter nextFrame() {
  return {detail::WaitKind::NextFrame, 0, {}};
}
// Waits this many scaled seconds (at least one frame).
inline WaitAwaiter seconds(float s) {
  return {detail::WaitKind::Seconds, s, {}};
}
// Waits this many unscaled seconds (at least one frame).
inline WaitAwaiter realSeconds(float s) {
  return {detail::WaitKind::RealSeconds, s, {}};
}
// Resumes after the next fixed step's physics.
inline WaitAwaiter fixedStep() {
  return {detail::WaitKind::FixedStep, 0, {}};
}
// Resumes after this frame's rendering.
inline WaitAwaiter endOfFrame() {
  return {detail::WaitKind::EndOfFrame, 0, {}};
}
// Continues once `pred` is true (checked now, then once per frame).
inline WaitAwaiter until(std::function<bool()> pred) {
  return {detail::WaitKind::Until, 0, std::move(pred)};
}
// Continues once `pred` is false (checked now, then once per frame).
inline WaitAwaiter whileTrue(std::function<bool()> pred) {
  return {detail::WaitKind::While, 0, std::move(pred)};
}

template <class P>
void RoutineHandle::await_suspend(std::coroutine_handle<P> h) const {
  auto s = state_;
  detail::suspendOn(h, detail::WaitKind::Until, 0, [s] { return !RoutineHandle(s).running(); });
}

// ---- scheduler ----------------------------------------------------------------------------

// Owned by the engine; one per engine. Components start routines through startRoutine().
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Runs the first step now. `host` owns the routine's life; it may be null for engine use,
  // in which case the scheduler keeps the routine until it ends.
  RoutineHandle start(Component* host, Routine routine, const char* name = "routine");
  static void stop(detail::RoutineState& state);
  // Stops every routine of the list and empties it.
  static void stopAllStates(std::vector<std::shared_ptr<detail::RoutineState>>& states);

  // Frame-loop passes.
  void runFramePass(double scaledTime, double unscaledTime);
  void runFixedPass();
  void runEndOfFramePass();

  size_t waitingCount() const;

  // Internal: used by the awaitables.
  void enqueue(detail::RoutineState& s);
  void resume(const std::shared_ptr<detail::RoutineState>& s);
  std::shared_ptr<detail::RoutineState> startChild(detail::RoutineState& parent, Routine::Handle h);
  void setClock(double scaledTime, double unscaledTime) {
    now_ = scaledTime, realNow_ = unscaledTime;
  }
  // The frame being run; a routine that waits for a frame, a time or a condition is looked at
  // again only in a later frame than the one it started waiting in.
  void setFrame(uint64_t frame) { frame_ = frame; }
  double now() const { return now_; }
  double realNow() const { return realNow_; }

 private:
  struct Entry {
    std::shared_ptr<detail::RoutineState> state;
    uint32_t token;
    uint64_t frame;  // the frame it was queued in: frame waits look at it from the next one on
  };
  void finish(const std::shared_ptr<detail::RoutineState>& s);
  static void destroyFrame(detail::RoutineState& s);
  // Resumes every entry of `pending` that still waits; entries queued meanwhile stay for the
  // next pass.
  void runQueue(std::vector<Entry>& pending, std::vector<Entry>& spare, bool& busy);

  std::vector<Entry> frameQueue_, fixedQueue_, endQueue_;
  // Buffers the passes work in, kept from pass to pass so that a steady frame allocates
  // nothing; a pass run from inside another (a routine stepping the engine) makes its own.
  std::vector<Entry> spareFrame_, spareWaiting_, spareFixed_, spareEnd_;
  bool inFramePass_ = false, inFixedPass_ = false, inEndPass_ = false;
  std::vector<std::shared_ptr<detail::RoutineState>> hostless_;
  double now_ = 0, realNow_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace engine
