/*
 * Runs coroutines step by step on behalf of components, or of no host at all. A step ends when the
 * routine suspends on a wait, which queues it for the frame, fixed-step or end-of-frame pass, or
 * on a child routine, whose end resumes the parent. The passes take entries from their queues and
 * call resume(), which runs one step and then cleans up if the routine ended or was stopped.
 * Frames are destroyed only while they are not executing, so a stop from inside a step is
 * completed by resume().
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

using detail::RoutineState;
using detail::WaitKind;

namespace {
// The state keeps an untyped handle; rebuilding the typed one from its address gives access to the
// promise, which holds the error.
Routine::Handle typed(std::coroutine_handle<> h) {
  return Routine::Handle::from_address(h.address());
}
}  // namespace

// ---- handle ---------------------------------------------------------------------------------

bool RoutineHandle::running() const {
  auto s = state_.lock();
  return s && !s->finished;
}

void RoutineHandle::stop() const {
  if (auto s = state_.lock()) RoutineScheduler::stop(*s);
}

// ---- awaitables -----------------------------------------------------------------------------

void detail::suspendOn(Routine::Handle h, WaitKind kind, double arg,
                       std::function<bool()> predicate) {
  RoutineState* s = h.promise().state;
  s->wait = kind;
  s->predicate = std::move(predicate);
  // The deadline is fixed when the wait begins: 0.5 seconds awaited at time 2.0 wakes in the first
  // frame pass whose clock is at least 2.5.
  if (kind == WaitKind::Seconds) s->wakeAt = s->scheduler->now() + arg;
  if (kind == WaitKind::RealSeconds) s->wakeAt = s->scheduler->realNow() + arg;
  s->scheduler->enqueue(*s);
}

// Returning true leaves the parent suspended and hands control back to resume(); returning false
// lets it run on at once, without waiting for a pass.
bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  RoutineState* p = parent.promise().state;
  if (p->finished) return true;  // stopped during this step: the frame goes away on return
  auto c = p->scheduler->startChild(*p, std::exchange(child, {}));
  // The child's first step may have stopped the parent (its host destroyed or deactivated,
  // or a stop by handle): the parent must not run on, its host may be gone.
  if (p->finished) return true;
  if (c->finished) {  // the child ran to its end in its first step
    p->child.reset();
    p->wait = WaitKind::None;
    return false;
  }
  return true;
}

// ---- scheduler ------------------------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
  for (auto& s : hostless_) stop(*s);
}

RoutineHandle RoutineScheduler::start(Component* host, Routine routine, const char* name) {
  auto h = routine.release();
  if (!h) return {};
  auto s = std::make_shared<RoutineState>();
  s->frame = h;
  s->host = host;
  s->scheduler = this;
  s->name = name;
  // The promise points back to the state without owning it, so the state must outlive the frame.
  h.promise().state = s.get();
  if (host) {
    auto& list = host->routines_;
    std::erase_if(list, [](auto& r) { return r->finished; });
    // Listed before the first step, so that a stop of all the host's routines during that step
    // finds this one too.
    list.push_back(s);
  } else {
    std::erase_if(hostless_, [](auto& r) { return r->finished; });
    hostless_.push_back(s);
  }
  resume(s);
  return RoutineHandle(s);
}

std::shared_ptr<RoutineState> RoutineScheduler::startChild(RoutineState& parent,
                                                           Routine::Handle h) {
  auto s = std::make_shared<RoutineState>();
  s->frame = h;
  s->host = parent.host;
  s->scheduler = this;
  s->name = parent.name;
  h.promise().state = s.get();
  // The link and the wait kind are set before the child runs, because its first step may already
  // end or stop it, and finish() and stop() look at both.
  parent.child = s;
  parent.wait = WaitKind::Child;
  // The parent is the one awaiting: find its owning pointer through the child's weak link.
  s->parentWeak = parent.self;
  s->self = s;
  resume(s);
  return s;
}

void RoutineScheduler::enqueue(RoutineState& s) {
  // Each new wait makes older queue entries stale: an entry carrying token 3 is dropped once the
  // routine's token is 4, so nothing has to be searched for and removed.
  ++s.waitToken;
  std::shared_ptr<RoutineState> owner = s.self.lock();
  if (!owner) return;
  Entry e{std::move(owner), s.waitToken, frame_};
  switch (s.wait) {
    case WaitKind::FixedStep:
      fixedQueue_.push_back(std::move(e));
      break;
    case WaitKind::EndOfFrame:
      endQueue_.push_back(std::move(e));
      break;
    default:
      frameQueue_.push_back(std::move(e));
      break;
  }
}

void RoutineScheduler::resume(const std::shared_ptr<RoutineState>& s) {
  if (s->finished || !s->frame) return;
  // The weak self link lets enqueue() and startChild() get an owning pointer from a plain
  // reference. It is set here because start() does not set it.
  if (s->self.expired()) s->self = s;
  s->wait = WaitKind::None;
  s->child.reset();
  std::shared_ptr<RoutineState> keep = s;  // the host may drop its list while this runs
  s->executing = true;
  s->frame.resume();
  s->executing = false;
  if (s->finished) {  // stopped during the step
    destroyFrame(*s);
    return;
  }
  if (typed(s->frame).done()) finish(s);
}

// An exception ends only the routine that threw it. It is logged, not passed on, and a waiting
// parent continues as after a normal end.
void RoutineScheduler::finish(const std::shared_ptr<RoutineState>& s) {
  std::exception_ptr error = typed(s->frame).promise().error;
  s->finished = true;
  destroyFrame(*s);
  if (error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      Log::exception(std::string("routine '") + s->name + "' ended by an exception: " + e.what());
    } catch (...) {
      Log::exception(std::string("routine '") + s->name + "' ended by an unknown exception");
    }
  }
  // A parent still executing is inside await_suspend() during the child's first step. It goes on
  // from there by itself, and resuming it here would re-enter a running coroutine.
  if (auto p = s->parentWeak.lock();
      p && !p->finished && p->wait == WaitKind::Child && p->child == s && !p->executing)
    resume(p);
}

void RoutineScheduler::stop(RoutineState& s) {
  if (s.finished) return;
  // Marked before the child is stopped, so that the child's stop sees a finished parent and does
  // not queue it again.
  s.finished = true;
  if (s.child) stop(*s.child);
  // A running frame cannot be destroyed under itself; resume() does it when the step returns.
  if (!s.executing) destroyFrame(s);
  // A nested routine stopped on its own: its parent goes on next frame.
  if (auto p = s.parentWeak.lock();
      p && !p->finished && p->wait == WaitKind::Child && p->child.get() == &s) {
    p->wait = WaitKind::NextFrame;
    p->scheduler->enqueue(*p);
  }
}

void RoutineScheduler::stopAllStates(std::vector<std::shared_ptr<RoutineState>>& states) {
  // Moved out first, since destructors run by a stop may start routines or stop others and so
  // change the host's list during the loop.
  auto list = std::move(states);
  states.clear();
  for (auto& s : list) stop(*s);
}

void RoutineScheduler::destroyFrame(RoutineState& s) {
  if (!s.frame) return;
  // The handle is cleared before the destroy, so a stop arriving from a destructor inside the
  // frame finds nothing left to destroy.
  auto f = std::exchange(s.frame, {});
  s.predicate = nullptr;
  f.destroy();
}

void RoutineScheduler::runFramePass(double scaledTime, double unscaledTime) {
  setClock(scaledTime, unscaledTime);
  if (frameQueue_.empty()) return;
  std::vector<Entry> queue, waiting;
  // The spare buffers keep their capacity between passes to save allocations. Only the outermost
  // pass uses them; one nested inside a routine's step works with fresh vectors.
  const bool outer = !inFramePass_;
  if (outer) {
    queue.swap(spareFrame_);
    waiting.swap(spareWaiting_);
    inFramePass_ = true;
  }
  queue.swap(frameQueue_);  // routines queued during the pass go to the (empty) spare buffer
  for (auto& e : queue) {
    RoutineState& s = *e.state;
    if (s.finished || e.token != s.waitToken) continue;
    // An entry queued while frame_ is 7 is not tested until frame_ has moved on, so even a
    // next-frame wait lasts into a later frame.
    if (e.frame >= frame_) {  // started waiting during this frame
      waiting.push_back(std::move(e));
      continue;
    }
    bool ready = false;
    try {
      switch (s.wait) {
        case WaitKind::NextFrame:
          ready = true;
          break;
        case WaitKind::Seconds:
          ready = now_ >= s.wakeAt;
          break;
        case WaitKind::RealSeconds:
          ready = realNow_ >= s.wakeAt;
          break;
        case WaitKind::Until:
          ready = s.predicate();
          break;
        case WaitKind::While:
          ready = !s.predicate();
          break;
        default:
          continue;  // waiting on something else now
      }
    } catch (const std::exception& ex) {
      Log::exception(std::string("routine '") + s.name + "' wait condition threw: " + ex.what());
      // A condition that throws ends the routine; otherwise it would throw and be logged again on
      // every pass.
      stop(s);
      continue;
    }
    if (ready)
      resume(e.state);
    else
      waiting.push_back(std::move(e));
  }
  // Keep the waiting ones ahead of those queued during this pass.
  waiting.insert(waiting.end(), std::make_move_iterator(frameQueue_.begin()),
                 std::make_move_iterator(frameQueue_.end()));
  frameQueue_.clear();
  frameQueue_.swap(waiting);
  if (outer) {
    queue.clear();
    spareFrame_.swap(queue);
    spareWaiting_.swap(waiting);
    inFramePass_ = false;
  }
}

// Resumes every entry that is still valid, without a frame check. A routine that waits again
// during the pass lands in pending and runs in the next pass, even if that comes within the same
// frame.
void RoutineScheduler::runQueue(std::vector<Entry>& pending, std::vector<Entry>& spare,
                                bool& busy) {
  if (pending.empty()) return;
  std::vector<Entry> queue;
  const bool outer = !busy;
  if (outer) {
    queue.swap(spare);
    busy = true;
  }
  queue.swap(pending);
  for (auto& e : queue)
    if (!e.state->finished && e.token == e.state->waitToken) resume(e.state);
  if (outer) {
    queue.clear();
    spare.swap(queue);
    busy = false;
  }
}

void RoutineScheduler::runFixedPass() {
  runQueue(fixedQueue_, spareFixed_, inFixedPass_);
}

void RoutineScheduler::runEndOfFramePass() {
  runQueue(endQueue_, spareEnd_, inEndPass_);
}

size_t RoutineScheduler::waitingCount() const {
  size_t n = 0;
  // Queues may still hold finished or stale entries until their pass, so their sizes alone would
  // count too many.
  for (auto* q : {&frameQueue_, &fixedQueue_, &endQueue_})
    for (auto& e : *q) n += !e.state->finished && e.token == e.state->waitToken;
  return n;
}

}  // namespace engine
