#pragma once
// An event whose subscription may come from any thread: adding or removing swaps in a new
// listener list with compare-and-swap, and a call walks the list it found, so a listener
// added during a call waits for the next one. Listeners run on the calling thread; an
// exception from one ends the call.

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
    Update([&](List& list) { list.push_back(listener); });
  }
  // Removes the most recently added equal listener.
  void Remove(const Listener& listener) {
    Update([&](List& list) {
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it == listener) {
          list.erase(std::next(it).base());
          return;
        }
    });
  }
  void Invoke(Args... args) const {
    const std::shared_ptr<const List> now = listeners_.load();
    if (!now) return;
    for (const Listener& l : *now) l(args...);
  }
  // The same, but an exception from a listener goes to `failed` and the next one is called.
  template <class OnError>
  void InvokeEach(OnError&& failed, Args... args) const {
    const std::shared_ptr<const List> now = listeners_.load();
    if (!now) return;
    for (const Listener& l : *now) {
      try {
        l(args...);
      } catch (...) {
        failed(std::current_exception());
      }
    }
  }
  void Clear() {
    Update([](List& list) { list.clear(); });
  }
  size_t Count() const {
    const std::shared_ptr<const List> now = listeners_.load();
    return now ? now->size() : 0;
  }

 private:
  using List = std::vector<Listener>;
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
