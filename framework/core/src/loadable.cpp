/*
 * Runs nested step sequences as a single engine routine. An Enumerator owns a coroutine frame and
 * advances it one yield at a time, while RunEnumerator keeps a stack of them and drives the one on
 * top. A yielded nested enumerator is pushed and runs to its end before its parent goes on.
 */
#include "quarn/core/loadable.h"

#include <vector>

#include "quarn/core/quarn_debug.h"

namespace Quarn {

Enumerator& Enumerator::operator=(Enumerator&& other) noexcept {
  if (this != &other) {
    if (frame_) frame_.destroy();
    frame_ = std::exchange(other.frame_, {});
  }
  return *this;
}

Enumerator::~Enumerator() {
  if (frame_) frame_.destroy();
}

bool Enumerator::MoveNext() {
  if (!frame_ || frame_.done()) return false;
  // Cleared before resuming, so a value from the previous yield is not taken for a new one.
  frame_.promise().current = {};
  frame_.resume();
  if (std::exception_ptr error = std::exchange(frame_.promise().error, nullptr))
    std::rethrow_exception(error);
  return !frame_.done();
}

const YieldValue& Enumerator::Current() const {
  static const YieldValue none;
  return frame_ ? frame_.promise().current : none;
}

engine::Routine RunEnumerator(EnumeratorPtr root, std::string context,
                              std::function<void()> afterStep, std::function<void()> afterResume) {
  std::vector<EnumeratorPtr> stack;
  stack.reserve(5);
  if (root) stack.push_back(std::move(root));
  while (!stack.empty()) {
    bool moved = false;
    try {
      moved = stack.back()->MoveNext();
    } catch (const std::exception& e) {
      QuarnDebugExtensions::Exception(QuarnDebug::SceneLoader, context, e);
    } catch (...) {
      CatchedException::Log(QuarnDebugExtensions::GetTag(QuarnDebug::SceneLoader) + context,
                            std::current_exception());
    }
    if (!moved) {
      // Reached both at a normal end and after a logged exception: only the top enumerator is
      // dropped, and its parent continues with its next step.
      stack.pop_back();
      continue;
    }
    if (afterStep) afterStep();
    YieldValue step = stack.back()->Current();
    if (step.nested) {
      stack.push_back(std::move(step.nested));
      continue;
    }
    if (step.wait)
      co_await step.wait();
    else
      co_await engine::nextFrame();
    if (afterResume) afterResume();
  }
}

}  // namespace Quarn
