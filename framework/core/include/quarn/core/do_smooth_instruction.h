#pragma once
// Moves a number or a 3-vector towards a target at constant speed, one step per frame, with
// optional loops (restart or go back the way it came) and a completion action.
//
//   auto move = DoSmoothInstruction::Make(0.f, 1.f, 0.5f, [&](float v) { bar.fill = v; });
//   move->SetLoop(2, true).OnComplete([] { ... });
//   RoutineHandler::Start(RunSmooth(move));

#include <functional>
#include <memory>

#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"

namespace Quarn {

class DoSmoothInstruction {
 public:
  DoSmoothInstruction(float current, float target, float duration,
                      std::function<void(float)> onChange);
  DoSmoothInstruction(engine::Vec3 current, engine::Vec3 target, float duration,
                      std::function<void(engine::Vec3)> onChange);

  template <class... A>
  static std::shared_ptr<DoSmoothInstruction> Make(A&&... args) {
    return std::make_shared<DoSmoothInstruction>(std::forward<A>(args)...);
  }

  // Adds to the completion action (several combine, called in the order added).
  DoSmoothInstruction& OnComplete(std::function<void()> complete);
  // Advance by unscaled frame time instead of game time.
  DoSmoothInstruction& SetUnscaleTime(bool unscale);
  // 0 and 1 mean a single run, n > 1 runs n times, a negative count runs without end.
  DoSmoothInstruction& SetLoop(int loopCount, bool likeYoyo);
  // Runs from the target to the start value instead.
  DoSmoothInstruction& From();

  // One step; false once the last run has ended.
  bool MoveNext();
  void Reset() {}

  engine::Vec3 startValue{0};
  engine::Vec3 current{0};
  engine::Vec3 target{0};
  float multiplier = 0;  // units per second; 0: no motion
  bool likeVector = false;
  bool unscaledTime = false;
  int loopCount = 0;  // further runs after this one; negative: endless
  bool likeYoyo = false;
  std::function<void()> complete;
  std::function<void(float)> changeFloat;
  std::function<void(engine::Vec3)> changeVector;

 private:
  bool ended_ = false;
};

// A routine that steps `instruction` once per frame until it has ended (the first step runs
// when the routine starts).
engine::Routine RunSmooth(std::shared_ptr<DoSmoothInstruction> instruction);

}  // namespace Quarn
