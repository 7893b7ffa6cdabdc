#pragma once
// Loadables: resources that the next scene transition waits for (a language table, a content
// package, an update check), and the step-by-step enumerators that load them.
//
//   Enumerator LoadTable(Table& t) {
//     co_yield Instructions::RealSeconds(0.5f);  // a wait, then the next step
//     co_yield ReadRows(t);                      // a nested enumerator runs to its end first
//     t.ready = true;
//   }
//
// Whoever drives an enumerator calls MoveNext once per step and looks at Current: nothing
// (go on at the next frame), a wait, or a nested enumerator, which is advanced at once and
// runs depth-first. An exception escaping a step comes out of MoveNext. RunEnumerator is that
// driver as a routine; the scene loader has its own that also reports progress.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/routine.h"
#include "quarn/core/routine_handler.h"

namespace Quarn {

class IEnumerator;
using EnumeratorPtr = std::shared_ptr<IEnumerator>;

// What one step hands to the driver.
struct YieldValue {
  Instruction wait;      // set: wait for it before the next step
  EnumeratorPtr nested;  // set: run this one to its end before the next step
};

class IEnumerator {
 public:
  virtual ~IEnumerator() = default;
  // One step; false once the enumerator has ended (then Current is meaningless).
  virtual bool MoveNext() = 0;
  virtual const YieldValue& Current() const = 0;
  virtual void Reset() {}
};

// An enumerator written as a coroutine: `co_yield` a YieldValue, an Instruction, a nested
// enumerator (an Enumerator or an EnumeratorPtr), or `co_yield nullptr` for the next frame.
// The body starts at the first MoveNext. Destroying it mid-way destroys the suspended body.
class Enumerator final : public IEnumerator {
 public:
  struct promise_type {
    YieldValue current;
    std::exception_ptr error;
    Enumerator get_return_object() {
      return Enumerator(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
    std::suspend_always yield_value(YieldValue v) {
      current = std::move(v);
      return {};
    }
    std::suspend_always yield_value(std::nullptr_t) { return yield_value(YieldValue{}); }
    std::suspend_always yield_value(Instruction wait) {
      return yield_value(YieldValue{std::move(wait), nullptr});
    }
    std::suspend_always yield_value(EnumeratorPtr nested) {
      return yield_value(YieldValue{nullptr, std::move(nested)});
    }
    std::suspend_always yield_value(Enumerator&& nested) {
      return yield_value(EnumeratorPtr(std::make_shared<Enumerator>(std::move(nested))));
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Enumerator(Enumerator&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
  Enumerator& operator=(Enumerator&& other) noexcept;
  Enumerator(const Enumerator&) = delete;
  Enumerator& operator=(const Enumerator&) = delete;
  ~Enumerator() override;

  bool MoveNext() override;
  const YieldValue& Current() const override;
  // A shared enumerator made from this one (for the interfaces that hand out EnumeratorPtr).
  EnumeratorPtr Share() && { return std::make_shared<Enumerator>(std::move(*this)); }

 private:
  explicit Enumerator(Handle h) : frame_(h) {}
  Handle frame_;
};

// Runs `root` as a routine: the stack of nested enumerators is advanced depth-first, a wait is
// awaited, anything else costs one frame. An exception from a step ends that enumerator only;
// it is logged with `context` on the SceneLoader channel and the enclosing one goes on.
// `afterStep` runs after every step that did not end its enumerator; `afterResume` when the
// routine goes on after a wait or a frame.
engine::Routine RunEnumerator(EnumeratorPtr root, std::string context = "Loadable",
                              std::function<void()> afterStep = {},
                              std::function<void()> afterResume = {});

// What the scene loader needs of a resource it waits for before showing the next scene.
// Create loadables with std::make_shared: the loader keeps them by shared pointer.
class ILoadable {
 public:
  virtual ~ILoadable() = default;
  // Unique among the loadables waiting at one time; used to remove one.
  virtual std::string identifier() const = 0;
  // Loading finished, or the loadable was disposed.
  virtual bool isDone() const = 0;
  // Progress of the current loading, 0..1.
  virtual float progress() const = 0;
  // A byte progress such as "1.5/3.25 Mb"; empty when unknown.
  virtual std::string GetProgressBytesString() const = 0;
  // The steps that load it; null when there is nothing to run.
  virtual EnumeratorPtr GetEnumerator() = 0;
  virtual void Dispose() = 0;
  // The last loading ended without finishing (its step threw, or its routine was stopped).
  // Such a loadable is not loaded, but nobody should wait for it any longer.
  virtual bool isFailed() const { return false; }
};

using LoadablePtr = std::shared_ptr<ILoadable>;

}  // namespace Quarn
