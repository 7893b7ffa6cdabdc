/*
 * Starts engine routines that wait for something and then run a callback. An Instruction is a
 * function that makes a fresh wait routine each time it is called; InstructionCallback awaits it,
 * calls back and, if asked, begins again. Start places the result either on a runner object in the
 * scene or on the agent from CheckAgent. DelayedCallHandler and OnComplete are thin layers that
 * choose the instruction and the runner.
 */
#include "quarn/core/routine_handler.h"

#include "engine/core/engine.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/next_frame_call.h"

namespace Quarn {

// ---- instructions -------------------------------------------------------------------------

namespace {
// Wraps an awaiter in a routine. Taking it by value matters: the coroutine frame then owns it for
// as long as the wait lasts.
engine::Routine awaitOne(engine::WaitAwaiter wait) {
  co_await std::move(wait);
}
engine::Routine awaitHandle(engine::RoutineHandle handle) {
  co_await handle;
}

// Remembers the current scene runner. The reference can be empty or name an object being
// destroyed, so use routinesOnScene(), which turns both cases into null.
engine::Ref<RoutineHandler::ForThisScene>& sceneRunner() {
  static engine::Ref<RoutineHandler::ForThisScene> runner;
  return runner;
}
}  // namespace

Instruction Instructions::NextFrame() {
  return [] { return awaitOne(engine::nextFrame()); };
}
// The duration is captured and the wait is built on each call, which lets a repeating routine use
// the same instruction many times.
Instruction Instructions::Seconds(float s) {
  return [s] { return awaitOne(engine::seconds(s)); };
}
Instruction Instructions::RealSeconds(float s) {
  return [s] { return awaitOne(engine::realSeconds(s)); };
}
Instruction Instructions::EndOfFrame() {
  return [] { return awaitOne(engine::endOfFrame()); };
}
Instruction Instructions::For(engine::RoutineHandle routine) {
  return [routine] { return awaitHandle(routine); };
}
Instruction Instructions::Smooth(std::shared_ptr<DoSmoothInstruction> instruction) {
  return [instruction] {
    // Runs on each call, so a repeated instruction starts from its beginning again and not from
    // its finished state.
    instruction->Reset();
    return RunSmooth(instruction);
  };
}

// ---- RoutineHandler -----------------------------------------------------------------------

RoutineHandler::ForThisScene* RoutineHandler::routinesOnScene() {
  ForThisScene* r = sceneRunner().get();
  return r && !r->destroying() ? r : nullptr;
}

// An empty routine gives an empty handle and creates no runner.
engine::RoutineHandle RoutineHandler::Start(engine::Routine routine, bool bindOnScene) {
  if (!routine) return {};
  if (bindOnScene) {
    ForThisScene* runner = routinesOnScene();
    if (!runner) {
      // Made on demand and not marked persistent, unlike the service container's object. When it
      // is gone, the next scene-bound Start creates another.
      engine::SceneObject* o = engine::Engine::get().createObject(kSceneRunnerName);
      runner = o->addComponent<ForThisScene>();
      sceneRunner() = runner;
    }
    return runner->startRoutine(std::move(routine), "RoutineHandler.ForThisScene");
  }
  return CheckAgent()->startRoutine(std::move(routine), "RoutineHandler");
}

engine::RoutineHandle RoutineHandler::Start(Instruction instruction, Callback callback,
                                            bool bindOnScene, bool repeating) {
  return Start(InstructionCallback(std::move(instruction), std::move(callback), repeating),
               bindOnScene);
}

void RoutineHandler::Stop(const engine::RoutineHandle& handle) {
  handle.stop();
}

// Reaches only the scene runner; routines started on the agent keep going. No runner is created
// just to be stopped.
void RoutineHandler::StopAllOnScene() {
  if (ForThisScene* runner = routinesOnScene()) runner->stopAllRoutines();
}

// Waits, calls back and loops while repeating is set. The parameters are taken by value so that
// they live in the coroutine frame across the waits.
engine::Routine RoutineHandler::InstructionCallback(Instruction instruction, Callback callback,
                                                    bool repeating) {
  do {
    // Noted before the wait, so the check at the end of the loop can tell whether a frame has
    // passed.
    const uint64_t frame = engine::gameTime().frameCount;
    // An empty instruction (or one that makes no routine) waits one frame, so the callback
    // never runs inside Start, as with any other instruction.
    engine::Routine wait = instruction ? instruction() : engine::Routine();
    if (wait)
      co_await std::move(wait);
    else
      co_await engine::nextFrame();
    if (callback) {
      // A throwing callback is logged here and does not leave the routine, so a repeating call
      // carries on with its next round.
      try {
        callback();
      } catch (const std::exception& e) {
        CatchedException::Log("RoutineHandler", e);
      } catch (...) {
        CatchedException::Log("RoutineHandler", std::current_exception());
      }
    }
    // A repeating wait whose instruction took no time would spin inside one frame.
    if (repeating && engine::gameTime().frameCount == frame) co_await engine::nextFrame();
  } while (repeating);
}

// ---- DelayedCallHandler -------------------------------------------------------------------

engine::RoutineHandle DelayedCallHandler::DelayedCall(Callback callback, float t,
                                                      bool undestroyable) {
  // The flag is inverted because undestroyable means not bound to the scene. The same holds for
  // the other calls below.
  return RoutineHandler::Start(Instructions::RealSeconds(t), std::move(callback), !undestroyable,
                               false);
}

engine::RoutineHandle DelayedCallHandler::DelayedCallScaled(Callback callback, float t,
                                                            bool undestroyable) {
  return RoutineHandler::Start(Instructions::Seconds(t), std::move(callback), !undestroyable,
                               false);
}

// A time shorter than the current frame goes to the next-frame queue: with a deltaTime of 0.016, a
// time of 0.01 is queued and 0.5 starts a routine. The queued case returns an empty handle, so it
// cannot be stopped through it, and the realtime and undestroyable choices have no effect.
engine::RoutineHandle DelayedCallHandler::Invoke(const void* /*any*/, Callback callback, float time,
                                                 bool realtime, bool undestroyable) {
  if (!callback) throw ArgumentNullException("callback");
  if (time < engine::gameTime().deltaTime) {
    NextFrameCall::Add(std::move(callback));
    return {};
  }
  return RoutineHandler::Start(
      realtime ? Instructions::RealSeconds(time) : Instructions::Seconds(time), std::move(callback),
      !undestroyable, false);
}

engine::RoutineHandle DelayedCallHandler::InvokeRepeating(const void* /*any*/, Callback callback,
                                                          float repeat_rate, bool realtime,
                                                          bool undestroyable) {
  if (!callback) throw ArgumentNullException("callback");
  // Written as a negated comparison so that NaN is refused together with zero and negative rates.
  if (!(repeat_rate > 0)) throw ArgumentException("cannot be zero", "repeat_rate");
  return RoutineHandler::Start(
      realtime ? Instructions::RealSeconds(repeat_rate) : Instructions::Seconds(repeat_rate),
      std::move(callback), !undestroyable, true);
}

// The scene binding applies to the waiting routine alone, not to the target, which stays on the
// runner that started it.
engine::RoutineHandle RoutineExtensions::OnComplete(const engine::RoutineHandle& target,
                                                    RoutineHandler::Callback complete,
                                                    bool bindOnScene) {
  return RoutineHandler::Start(Instructions::For(target), std::move(complete), bindOnScene, false);
}

}  // namespace Quarn
