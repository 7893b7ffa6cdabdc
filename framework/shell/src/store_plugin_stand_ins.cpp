/*
 * Plays scripted answers in place of the store's update and review plug-ins. Load reads the script
 * from a JSON resource, and Register installs one ScriptedPlugin for each bridge class. A call on
 * it creates a Play: a pump on the main thread releases each step when it is due, and a worker
 * thread makes the callback. Unregister stops the plays and joins their threads.
 */
#include "quarn/shell/store_plugin_stand_ins.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/threading.h"
#include "engine/data/json_text.h"
#include "engine/platform/native_bridge.h"
#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/utils.h"
#include "quarn/shell/in_app_review.h"
#include "quarn/shell/in_app_update.h"

namespace Quarn {

namespace {

using engine::NativeArgs;
using engine::NativeListenerPtr;
using engine::NativeResult;
using engine::NativeStatus;

double deviceSeconds() {
  return std::chrono::duration<double>(Utils::Now().time_since_epoch()).count();
}

// One call's answers. The plug-in's thread makes each callback once the main thread, which
// keeps the device's time, has released it; the main thread waits until it is made, so the
// same run sees each answer at the same frame (a seed replays the same game).
struct Play {
  NativeListenerPtr listener;
  std::vector<StorePluginScript::Step> steps;
  std::mutex mutex;
  std::condition_variable wake;
  // Both are counts, not indexes: released at 3 lets steps 0 to 2 be made, and delivered at 3 says
  // that they were.
  size_t released = 0;
  size_t delivered = 0;
  bool stopping = false;

  void Run() {
    for (size_t i = 0; i < steps.size(); ++i) {
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || released > i; });
        // Stopping wins over a released step: one that has not begun by now is not delivered.
        if (stopping) return;
      }
      // Called without the mutex, so Stop and the pump's timed wait can take it while the listener
      // works.
      Deliver(i);
      {
        std::lock_guard lock(mutex);
        delivered = i + 1;
      }
      wake.notify_all();
    }
  }
  void Deliver(size_t i) {
    NativeArgs args;
    // A negative count means a callback without arguments; 0 is still sent as a count.
    if (steps[i].bytes >= 0) args.emplace_back(steps[i].bytes);
    // An exception that left the thread's function would end the whole process, so it is logged
    // here and the next step still follows.
    try {
      listener->onNativeCall(steps[i].call, args);
    } catch (const std::exception& e) {
      engine::Log::error("Store plug-in stand-in: " + steps[i].call + " threw: " + e.what());
    }
  }
  void Stop() {
    {
      std::lock_guard lock(mutex);
      // Set under the mutex, so a waiting thread cannot test its condition just before the change
      // and then miss the wake-up.
      stopping = true;
    }
    wake.notify_all();
  }
  // Main thread, once per frame: releases step `next` once the device's time reaches `due`.
  static void Pump(std::weak_ptr<Play> weak, size_t next, double due) {
    // The chain of pumps holds the play weakly and ends by itself once the play is gone.
    auto play = weak.lock();
    if (!play || next >= play->steps.size()) return;
    {
      std::lock_guard lock(play->mutex);
      if (play->stopping) return;
    }
    if (deviceSeconds() >= due) {
      if constexpr (!engine::kThreadsAvailable) {
        // No plug-in thread in this build: the answer is made here, in the same frame.
        play->Deliver(next);
        play->delivered = next + 1;
      } else {
        std::unique_lock lock(play->mutex);
        play->released = next + 1;
        play->wake.notify_all();
        // The wait frees the mutex for the worker. It is limited, so a slow callback holds the
        // frame for two seconds at most; the worker then catches up in order, since released only
        // grows.
        play->wake.wait_for(lock, std::chrono::seconds(2),
                            [&] { return play->stopping || play->delivered > next; });
      }
      if (++next >= play->steps.size()) return;
      // Counted from the previous due time, not from now, so late frames do not add up. Started at
      // 10 with delays of 1 and 2, the steps are due at 11 and 13, even if the first is made at
      // 11.4.
      due += play->steps[next].after;
    }
    // The next step waits for another frame even with a delay of 0, so a frame releases at most
    // one step of a play.
    NextFrameCall::Add([weak, next, due] { Pump(weak, next, due); });
  }
};

// One stand-in class: each call plays the script to the listener on a thread of its own,
// timed in the device's time (the engine's wall clock, which follows a headless simulation).
class ScriptedPlugin final : public engine::NativeObject {
 public:
  ScriptedPlugin(std::string method, StorePluginScript::Plugin script)
      : method_(std::move(method)), script_(std::move(script)) {}
  ~ScriptedPlugin() override { Stop(); }

  NativeResult call(std::string_view method, const NativeArgs& args,
                    const NativeListenerPtr& listener) override {
    if (method != method_)
      return NativeResult::failure(NativeStatus::UnknownMethod,
                                   "no method '" + std::string(method) + "'");
    if (!args.empty() || !listener)
      return NativeResult::failure(NativeStatus::BadArguments,
                                   method_ + " takes the listener only");
    if (script_.call == "throw") throw std::runtime_error("the plug-in threw in " + method_);
    if (script_.call == "fail")
      return NativeResult::failure(NativeStatus::Failed, "the plug-in refused " + method_);
    if (script_.steps.empty()) return NativeResult::success();  // a plug-in that never answers
    auto play = std::make_shared<Play>();
    play->listener = listener;
    play->steps = script_.steps;
    {
      std::lock_guard lock(mutex_);
      plays_.push_back(play);
      // The thread shares ownership of the play, which therefore outlives Run even after Stop has
      // emptied plays_.
      if (engine::kThreadsAvailable) threads_.emplace_back([play] { play->Run(); });
    }
    // The first pump runs inside the call, so a first step with no delay can reach the listener
    // before the call returns.
    Play::Pump(play, 0, deviceSeconds() + play->steps[0].after);
    return NativeResult::success();
  }

  void Stop() {
    // Both lists are swapped out under the lock and the joins happen without it. A second Stop, as
    // from the destructor after Unregister, finds them empty.
    std::vector<std::thread> threads;
    std::vector<std::shared_ptr<Play>> plays;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
      plays.swap(plays_);
    }
    // Every play is told to stop before the first join, because a worker still waiting for a
    // release would otherwise never return.
    for (auto& p : plays) p->Stop();
    for (std::thread& t : threads) t.join();
  }

 private:
  std::string method_;
  StorePluginScript::Plugin script_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Play>> plays_;
  std::vector<std::thread> threads_;
};

struct Registered {
  std::mutex mutex;
  std::shared_ptr<ScriptedPlugin> update, review;
};
Registered& registered() {
  static Registered r;
  return r;
}

// Builds a separate result and writes to out only at the end, so a mistake in any step leaves the
// caller's script whole. On failure, why holds the reason.
bool readPlugin(const nlohmann::json& v, StorePluginScript::Plugin& out, std::string& why) {
  if (!v.is_object()) return why = "should be an object", false;
  StorePluginScript::Plugin p;
  // Default steps are not kept once an entry is given: {"call": "ok"} without steps makes a
  // plug-in that accepts the call and never answers.
  p.steps.clear();
  if (auto it = v.find("call"); it != v.end()) {
    if (!it->is_string() || (*it != "ok" && *it != "fail" && *it != "throw"))
      return why = "'call' should be \"ok\", \"fail\" or \"throw\"", false;
    p.call = it->get<std::string>();
  }
  if (auto it = v.find("steps"); it != v.end()) {
    if (!it->is_array()) return why = "'steps' should be a list", false;
    for (const auto& s : *it) {
      StorePluginScript::Step step;
      if (!s.is_object() || !s.contains("call") || !s["call"].is_string())
        return why = "every step needs a 'call' text", false;
      step.call = s["call"].get<std::string>();
      if (s.contains("after")) {
        if (!s["after"].is_number() || s["after"].get<double>() < 0 ||
            s["after"].get<double>() > 3600)
          return why = "'after' should be 0 to 3600 seconds", false;
        step.after = s["after"].get<double>();
      }
      if (s.contains("bytes")) {
        if (!s["bytes"].is_number_integer() || s["bytes"].get<int64_t>() < 0)
          return why = "'bytes' should be a byte count", false;
        step.bytes = s["bytes"].get<int64_t>();
      }
      p.steps.push_back(std::move(step));
    }
  }
  out = std::move(p);
  return true;
}

}  // namespace

StorePluginScript StorePluginScript::FromJson(std::string_view text, std::string_view source) {
  StorePluginScript script;
  nlohmann::json root;
  std::string why;
  if (!engine::parseJsonText(text, root, why) || !root.is_object()) {
    engine::Log::warning(std::string(source) + ": not a JSON object" +
                         (why.empty() ? "" : " (" + why + ")") +
                         "; the plug-in stand-ins answer at once");
    return script;
  }
  // The pairs hold pointers into script, so readPlugin fills it in place. A bad entry for one
  // plug-in does not affect the other.
  for (auto [name, plugin] :
       {std::pair{"update", &script.update}, std::pair{"review", &script.review}}) {
    auto it = root.find(name);
    if (it == root.end()) continue;
    if (!readPlugin(*it, *plugin, why))
      engine::Log::warning(std::string(source) + ": '" + name + "' " + why +
                           "; its default script is used");
  }
  return script;
}

StorePluginScript StorePluginScript::Load() {
  if (auto text = Host::loadResourceText(kResourceName))
    return FromJson(*text, std::string("Resources/") + kResourceName + ".json");
  return {};
}

void StorePluginStandIns::Register(StorePluginScript script) {
  // Stops and joins an earlier pair before the new one takes over the same class names.
  Unregister();
  auto update = std::make_shared<ScriptedPlugin>("check", std::move(script.update));
  auto review = std::make_shared<ScriptedPlugin>("launch", std::move(script.review));
  engine::NativeBridge::registerClass(InAppUpdateAndroid::bridgeClass, update);
  engine::NativeBridge::registerClass(InAppReviewAndroid::bridgeClass, review);
  Registered& r = registered();
  std::lock_guard lock(r.mutex);
  r.update = std::move(update);
  r.review = std::move(review);
}

void StorePluginStandIns::Unregister() {
  // Taken out under the lock but stopped outside it, since joining can last as long as a callback
  // that is still running.
  std::shared_ptr<ScriptedPlugin> update, review;
  {
    Registered& r = registered();
    std::lock_guard lock(r.mutex);
    update = std::move(r.update);
    review = std::move(r.review);
    r.update.reset();
    r.review.reset();
  }
  if (update) {
    // The class leaves the bridge before Stop, so no new call through it starts a play after the
    // lists were emptied.
    engine::NativeBridge::unregisterClass(InAppUpdateAndroid::bridgeClass);
    update->Stop();
  }
  if (review) {
    engine::NativeBridge::unregisterClass(InAppReviewAndroid::bridgeClass);
    review->Stop();
  }
}

}  // namespace Quarn
