#pragma once
// The next-frame queue: actions run on the main thread at the next frame. The one entry of
// the framework that any thread may call, at any time (even before the first engine exists):
// the queue is a process-wide static, and every engine's frame loop pumps it.

#include <atomic>
#include <mutex>
#include <vector>

#include "engine/core/action.h"
#include "quarn/core/agent_object.h"

namespace Quarn {

class NextFrameCall : public AgentObject<NextFrameCall> {
 public:
  using Callback = engine::Action<void()>;

  static constexpr const char* debugModePref = "Editor.Nextframe.debugmode";
  // When on, every add is logged. Off in the player.
  static inline std::atomic<bool> debugMode{false};

  // Queues `action` for the next frame. Thread-safe.
  static void Add(Callback action);
  // The same, unless an equal action (same target and method) is already waiting.
  static void AddOneTimeCall(Callback action);
  // Whether an equal action is waiting (not counting the ones running now). Thread-safe.
  static bool Contains(const Callback& action);
  // One preference save at the next frame, however many changes came before it.
  static void SavePrefs();

  // Runs the queued actions; the agent calls this once per frame. Main thread only.
  static void RunQueued();
  static size_t QueuedCount();
  // Drops every queued action (tests, a restarted engine).
  static void ClearQueue();
  // Whether the caller is on the thread that created the current engine.
  static bool IsMainThread();

  void update() override { RunQueued(); }
  const char* typeName() const override { return "NextFrameCall"; }

 private:
  static void enqueue(Callback action, bool oneTime);
};

// Another name for the next-frame queue.
class MainThreadDispatcher : public NextFrameCall {
 public:
  static void Enqueue(Callback action) { Add(std::move(action)); }
};

}  // namespace Quarn
