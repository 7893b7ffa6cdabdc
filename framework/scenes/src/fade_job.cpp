#include "quarn/scenes/fade_job.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/routine_handler.h"
#include "quarn/scenes/service_fade.h"

namespace Quarn {

FadeJob::FadeJob(engine::ui::CanvasGroup* group, float target_alpha, float duration, Callback done)
    : alpha(std::clamp(target_alpha, 0.0f, 1.0f)), target(group), callback(std::move(done)) {
  const float present = group ? group->alpha : alpha;
  multiplier = duration > 0 ? std::fabs(alpha - present) / duration : 0;
}

void FadeJob::Start() {
  engine::RoutineHandle handle = RoutineHandler::Start(Run());
  // A job that ended in its first step has already cleared itself.
  job = handle.running() ? handle : engine::RoutineHandle{};
}

void FadeJob::Finish() {
  multiplier = 0;
  engine::RoutineHandle running = std::exchange(job, {});
  RoutineHandler::Stop(running);
  Callback done = std::exchange(callback, {});
  if (!done) return;
  try {
    done();
  } catch (...) {
    CatchedException::Log("Service Fade Callback", std::current_exception());
  }
}

engine::Routine FadeJob::Run() {
  // The routine keeps its job alive; the first step only checks whether there is anything to
  // do, so that a fade of `duration` seconds takes that many frames' worth of real time.
  std::shared_ptr<FadeJob> self = shared_from_this();
  bool first = true;
  for (;;) {
    engine::ui::CanvasGroup* group = target.get();
    if (!(multiplier > 0 && group && group->alpha != alpha)) break;
    if (!first) {
      const float step = engine::Engine::get().time().unscaledDeltaTime * multiplier;
      const float left = alpha - group->alpha;
      group->alpha = std::fabs(left) <= step ? alpha : group->alpha + std::copysign(step, left);
    }
    first = false;
    if (group->alpha == alpha) break;
    co_await engine::nextFrame();
  }
  ServiceFade::JobEnded(*self);
}

}  // namespace Quarn
