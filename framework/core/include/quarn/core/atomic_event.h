#pragma once
// An event whose subscription may come from any thread: adding or removing swaps in a new
// listener list with compare-and-swap, and a call walks the list it found, so a listener
// added during a call waits for the next one. A listener removed during a call (by another
// listener, or from another thread) is not called from then on: removing marks its entry,
// which the walk looks at. Listeners run on the calling thread; an exception from one ends
// the call.

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "engine/core/action.h"

namespace Quarn {

template <class... Args>
class AtomicEvent {
 public:
  using Listener = engine::Action<void(Args...)>;

  void Add(Listener listener) {
    if (!listener) return;
    auto entry = std::make_shared<Entry>(std::move(listener));
    Update([&](List& list) { list.push_back(entry); });
  }
  // Removes the most recently added equal listener.
  void Remove(const Listener& listener) {
    Update([&](List& list) {
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->call == listener) {
          (*it)->live = false;
          list.erase(std::next(it).base());
          return;
        }
    });
  }
  void Invoke(Args... args) const {
    const std::shared_ptr<const List> now = listeners_.load();
    if (!now) return;
    for (const auto& e : *now)
      if (e->live) e->call(args...);
  }
  // The same, but an exception from a listener goes to `failed` and the next one is called.
  template <class OnError>
  void InvokeEach(OnError&& failed, Args... args) const {
    const std::shared_ptr<const List> now = listeners_.load();
    if (!now) return;
    for (const auto& e : *now) {
      if (!e->live) continue;
      try {
        e->call(args...);
      } catch (...) {
        failed(std::current_exception());
      }
    }
  }
  void Clear() {
    Update([](List& list) {
      for (auto& e : list) e->live = false;
      list.clear();
    });
  }
  size_t Count() const {
    const std::shared_ptr<const List> now = listeners_.load();
    return now ? now->size() : 0;
  }

 private:
  struct Entry {
    explicit Entry(Listener l) : call(std::move(l)) {}
    const Listener call;
    std::atomic<bool> live{true};  // false once removed: a walk under way skips it
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  template <class F>
  void Update(F&& change) {
    std::shared_ptr<const List> seen = listeners_.load();
    for (;;) {
      auto next = seen ? std::make_shared<List>(*seen) : std::make_shared<List>();
      change(*next);
      if (listeners_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next))))
        return;
    }
  }
  std::atomic<std::shared_ptr<const List>> listeners_;
};

}  // namespace Quarn
