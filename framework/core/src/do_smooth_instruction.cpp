/*
 * Moves a number or a vector towards a target at constant speed, one step per MoveNext call,
 * reporting each value through a callback. Both kinds share the Vec3 fields, with a plain number
 * kept in x. RunSmooth drives the steps once per frame until the last run ends.
 */
#include "quarn/core/do_smooth_instruction.h"

#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/engine.h"

namespace Quarn {

DoSmoothInstruction::DoSmoothInstruction(float currentIn, float targetIn, float duration,
                                         std::function<void(float)> onChange)
    : changeFloat(std::move(onChange)) {
  startValue = current = engine::Vec3(currentIn, 0, 0);
  target = engine::Vec3(targetIn, 0, 0);
  // The multiplier is a speed in units per second: from 0 to 10 in 2 seconds gives 5, so a 0.1
  // second frame moves 0.5. Without a positive duration the value starts at the target.
  if (duration > 0)
    multiplier = std::abs(targetIn - currentIn) / duration;
  else
    current = target;
}

DoSmoothInstruction::DoSmoothInstruction(engine::Vec3 currentIn, engine::Vec3 targetIn,
                                         float duration, std::function<void(engine::Vec3)> onChange)
    : likeVector(true), changeVector(std::move(onChange)) {
  startValue = current = currentIn;
  target = targetIn;
  if (duration > 0)
    multiplier = glm::length(targetIn - currentIn) / duration;
  else
    current = target;
}

DoSmoothInstruction& DoSmoothInstruction::OnComplete(std::function<void()> more) {
  if (!more) return *this;
  if (!complete) {
    complete = std::move(more);
  } else {
    // Callbacks add up and run in the order they were registered.
    complete = [first = std::move(complete), second = std::move(more)] {
      first();
      second();
    };
  }
  return *this;
}

DoSmoothInstruction& DoSmoothInstruction::SetUnscaleTime(bool unscale) {
  unscaledTime = unscale;
  return *this;
}

DoSmoothInstruction& DoSmoothInstruction::SetLoop(int count, bool yoyo) {
  // Stores the runs still to come after the first: 3 becomes 2, and 0 or 1 means a single run. A
  // negative count is never decremented, so it loops endlessly.
  loopCount = count > 0 ? count - 1 : count;
  likeYoyo = yoyo;
  return *this;
}

DoSmoothInstruction& DoSmoothInstruction::From() {
  std::swap(current, target);
  // The run now starts at the old target; loops and yoyo must come back here, not to the
  // old start, or every further run would be cut short.
  startValue = current;
  return *this;
}

bool DoSmoothInstruction::MoveNext() {
  if (ended_) return false;
  if (multiplier != 0) {
    const engine::Time& t = engine::gameTime();
    const float step = (unscaledTime ? t.unscaledDeltaTime : t.deltaTime) * multiplier;
    if (!likeVector) {
      // A step that would reach or pass the target lands exactly on it, so the value never
      // overshoots.
      const float left = target.x - current.x;
      if (step >= std::abs(left))
        current.x = target.x;
      else
        current.x += left > 0 ? step : -step;
    } else {
      const engine::Vec3 delta = target - current;
      const float d = glm::length(delta);
      if (step >= d || d == 0)
        current = target;
      else
        current += delta * (step / d);
    }
  }
  if (changeFloat) changeFloat(current.x);
  if (changeVector) changeVector(current);

  const engine::Vec3 left = target - current;
  // Compares the squared distance, so anything closer than 0.00001 counts as arrived.
  if (glm::dot(left, left) >= 1e-10f) return true;

  if (loopCount == 0) {
    // Set before the callback, so a MoveNext call made from inside it returns false.
    ended_ = true;
    if (complete) complete();
    return false;
  }
  if (likeYoyo) {
    // The way back starts where this run arrived: after 0 to 10, the start is 10 and the target 0.
    const engine::Vec3 oldStart = startValue;
    startValue = current;
    target = oldStart;
  } else {
    current = startValue;
  }
  if (loopCount > 0) --loopCount;
  return true;
}

// The coroutine holds its own shared_ptr, which keeps the instruction alive between frames. A null
// instruction finishes at once.
engine::Routine RunSmooth(std::shared_ptr<DoSmoothInstruction> instruction) {
  while (instruction && instruction->MoveNext()) co_await engine::nextFrame();
}

}  // namespace Quarn
