#include "quarn/core/next_frame_call.h"

#include <sstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/host.h"

namespace Quarn {

namespace {

struct Queue {
  std::mutex lock;
  std::vector<NextFrameCall::Callback> queue;   // added since the last run
  std::vector<NextFrameCall::Callback> buffer;  // being run now (main thread only)
  std::atomic<bool> pending{false};
  Queue() {
    queue.reserve(8);
    buffer.reserve(8);
  }
};

Queue& q() {
  static Queue instance;
  return instance;
}

std::atomic<std::thread::id>& mainThread() {
  static std::atomic<std::thread::id> id{};
  return id;
}

// Every engine gets this system: at the start of each frame it makes sure the agent exists
// when work is waiting, so actions added from other threads (which must not create scene
// objects) still run. The agent's update then runs them in this same frame.
class Pump final : public engine::System {
 public:
  int order() const override { return -1000; }
  void pollEvents() override {
    if (!q().pending.load(std::memory_order_acquire)) return;
    NextFrameCall* agent = NextFrameCall::Instance();
    if (!agent || agent->destroying()) {
      try {
        ServiceContainer::AddComponent<NextFrameCall>();
      } catch (const std::exception& e) {
        CatchedException::Log("NextFrameCall", e);
      }
      agent = NextFrameCall::Instance();
    }
    // An agent that cannot update (switched off, its object inactive) must not stall the
    // queue: the frame loop runs it here instead.
    if (!agent || !agent->isActiveAndEnabled()) NextFrameCall::RunQueued();
  }
};

Pump& pumpSystem() {
  static Pump pump;
  return pump;
}

const bool kAttached = [] {
  engine::Engine::addCreationHook([](engine::Engine& eng) {
    mainThread().store(std::this_thread::get_id());
    eng.addSystem(&pumpSystem());
  });
  return true;
}();

}  // namespace

bool NextFrameCall::IsMainThread() {
  return mainThread().load() == std::this_thread::get_id();
}

void NextFrameCall::enqueue(Callback action, bool oneTime) {
  (void)kAttached;
  if (!action) {
    engine::Log::error("NextFrameCall Please remove call to empty Action");
    return;
  }
  if (debugMode) {
    std::ostringstream line;
    line << "NextFrameCall " << (oneTime ? "one-time " : "") << "action";
    if (action.target()) line << " of target " << action.target();
    engine::Log::info(line.str());
  }
  Queue& s = q();
  {
    std::lock_guard guard(s.lock);
    if (oneTime)
      for (const auto& waiting : s.queue)
        if (waiting == action) return;
    s.queue.push_back(std::move(action));
    s.pending.store(true, std::memory_order_release);
  }
  // Off the main thread (or before any engine) the pump system creates the agent instead.
  if (!IsMainThread() || !engine::Engine::current()) return;
  try {
    CheckAgent();
  } catch (const std::exception& e) {
    CatchedException::Log("NextFrameCall", e);
  }
}

void NextFrameCall::Add(Callback action) {
  enqueue(std::move(action), false);
}
void NextFrameCall::AddOneTimeCall(Callback action) {
  enqueue(std::move(action), true);
}

bool NextFrameCall::Contains(const Callback& action) {
  Queue& s = q();
  std::lock_guard guard(s.lock);
  for (const auto& waiting : s.queue)
    if (waiting == action) return true;
  return false;
}

namespace {
struct SavePrefsTag {};
const SavePrefsTag kSavePrefsTarget{};
}  // namespace

void NextFrameCall::SavePrefs() {
  AddOneTimeCall(Callback::keyed(&kSavePrefsTarget, 1, [] { Host::prefs().save(); }));
}

void NextFrameCall::RunQueued() {
  Queue& s = q();
  if (!s.pending.load(std::memory_order_acquire)) return;
  {
    std::lock_guard guard(s.lock);
    if (s.queue.empty()) return;
    s.buffer.swap(s.queue);  // both keep their capacity across frames
    s.queue.clear();
    s.pending.store(false, std::memory_order_release);
  }
  // A nested run (an action stepping the frame loop) must not see this buffer.
  std::vector<Callback> running;
  running.swap(s.buffer);
  for (const auto& action : running) {
    try {
      action();
    } catch (const std::exception& e) {
      CatchedException::Log("NextFrameCall", e);
    } catch (...) {
      CatchedException::Log("NextFrameCall", std::current_exception());
    }
  }
  running.clear();
  if (s.buffer.capacity() < running.capacity()) s.buffer.swap(running);
}

size_t NextFrameCall::QueuedCount() {
  Queue& s = q();
  std::lock_guard guard(s.lock);
  return s.queue.size();
}

void NextFrameCall::ClearQueue() {
  Queue& s = q();
  std::lock_guard guard(s.lock);
  s.queue.clear();
  s.pending.store(false);
}

}  // namespace Quarn
