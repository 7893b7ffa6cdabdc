#pragma once
// One fade of the cover's alpha towards a target at constant speed, in unscaled time, run as a
// routine on the persistent routine handler.

#include <memory>

#include "engine/core/action.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/ui/canvas.h"

namespace Quarn {

class FadeJob : public std::enable_shared_from_this<FadeJob> {
 public:
  using Callback = engine::Action<void()>;

  // `alpha` is clamped to 0..1; the speed makes the whole way from the present alpha take
  // `duration` seconds (no movement at all for a duration of 0).
  FadeJob(engine::ui::CanvasGroup* target, float alpha, float duration, Callback callback);

  // Runs the job on the persistent routine handler. When it already ended in its first step
  // (the cover was at the target), `job` is empty afterwards.
  void Start();
  // Stops where the alpha is now, without events, and calls the callback (a throwing callback
  // is logged).
  void Finish();

  float multiplier = 0;  // alpha units per second
  float alpha = 0;       // the target, 0..1
  engine::Ref<engine::ui::CanvasGroup> target;
  Callback callback;
  engine::RoutineHandle job;

  // Whether the job's routine is still moving the alpha.
  bool running() const { return job.running(); }

 private:
  engine::Routine Run();
};

}  // namespace Quarn
