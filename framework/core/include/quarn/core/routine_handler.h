#pragma once
// Routines that survive scene changes (hosted on the service container) or die with the
// current scene (hosted on a scene runner), and the delayed and repeated calls built on them.

#include <functional>
#include <memory>

#include "engine/core/action.h"
#include "engine/core/routine.h"
#include "quarn/core/agent_object.h"
#include "quarn/core/do_smooth_instruction.h"

namespace Quarn {

// What a wait waits for: a factory that makes one wait routine; a repeating wait calls it
// again for every round.
using Instruction = std::function<engine::Routine()>;

struct Instructions {
  static Instruction NextFrame();
  static Instruction Seconds(float seconds);      // scaled game time; stops at time scale 0
  static Instruction RealSeconds(float seconds);  // unscaled time
  static Instruction EndOfFrame();
  static Instruction For(engine::RoutineHandle routine);  // until that routine has ended
  static Instruction Smooth(std::shared_ptr<DoSmoothInstruction> instruction);
};

class RoutineHandler : public AgentObject<RoutineHandler> {
 public:
  using Callback = engine::Action<void()>;

  // The host of scene-bound routines: an ordinary object of the active scene.
  class ForThisScene : public engine::Component {
   public:
    const char* typeName() const override { return "RoutineHandler.ForThisScene"; }
  };
  static constexpr const char* kSceneRunnerName = "RoutineHandler.ForThisScene";

  // Runs `routine` on the scene runner (made when missing) or on the persistent agent.
  static engine::RoutineHandle Start(engine::Routine routine, bool bindOnScene = false);
  // Waits for `instruction`, then calls `callback`; with `repeating` again and again.
  static engine::RoutineHandle Start(Instruction instruction, Callback callback,
                                     bool bindOnScene = false, bool repeating = false);
  static engine::RoutineHandle StartOnScene(engine::Routine routine) {
    return Start(std::move(routine), true);
  }
  static void Stop(const engine::RoutineHandle& handle);
  static void StopAllOnScene();
  // The wait-then-call routine, not started. A callback that throws is logged.
  static engine::Routine InstructionCallback(Instruction instruction, Callback callback,
                                             bool repeating);

  // The current scene runner, or null.
  static ForThisScene* routinesOnScene();

  const char* typeName() const override { return "RoutineHandler"; }
};

class DelayedCallHandler {
 public:
  using Callback = engine::Action<void()>;

  // Calls `callback` once after `t` seconds of real time. Without `undestroyable` the call
  // belongs to the current scene and is lost when the scene changes.
  static engine::RoutineHandle DelayedCall(Callback callback, float t, bool undestroyable = false);
  // The same in game time (it waits while the time scale is 0).
  static engine::RoutineHandle DelayedCallScaled(Callback callback, float t,
                                                 bool undestroyable = false);
  static void StopDelayedCall(const engine::RoutineHandle& call) { RoutineHandler::Stop(call); }

  // Calls `callback` after `time` seconds; a time shorter than the last frame hands it to the
  // next-frame queue and returns an empty handle. `any` is not used.
  // Throws ArgumentNullException("callback") for an empty callback.
  static engine::RoutineHandle Invoke(const void* any, Callback callback, float time,
                                      bool realtime = false, bool undestroyable = false);
  // Calls `callback` every `repeat_rate` seconds, the first time after one period, until
  // stopped. Throws ArgumentNullException("callback") and, for a rate of 0 or less,
  // ArgumentException("cannot be zero", "repeat_rate").
  static engine::RoutineHandle InvokeRepeating(const void* any, Callback callback,
                                               float repeat_rate, bool realtime = false,
                                               bool undestroyable = false);
};

struct RoutineExtensions {
  static void Kill(const engine::RoutineHandle& handle) { RoutineHandler::Stop(handle); }
  // Calls `complete` once `target` has ended.
  static engine::RoutineHandle OnComplete(const engine::RoutineHandle& target,
                                          RoutineHandler::Callback complete,
                                          bool bindOnScene = false);
};

}  // namespace Quarn
