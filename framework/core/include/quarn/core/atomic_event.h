#pragma once
// An event whose subscription may come from any thread: adding or removing swaps in a new
// listener list with compare-and-swap, and a call walks the list it found, so a listener
// added during a call waits for the next one, and one removed during a call (by another
// listener, or from another thread) is skipped from then on. Listeners run on the calling
// thread; an exception from one ends the call.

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
    Update([&](List& list) {
      list.push_back(entry);
      return true;
    });
  }
  // Removes the most recently added equal listener.
  void Remove(const Listener& listener) {
    std::shared_ptr<Entry> removed;
    Update([&](List& list) {
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->call == listener) {
          removed = *it;
          list.erase(std::next(it).base());
          return true;
        }
      removed.reset();
      return false;
    });
    if (removed) removed->live.store(false);
  }
  void Invoke(Args... args) const {
    const std::shared_ptr<const List> now = Snapshot();
    if (!now) return;
    for (const auto& e : *now)
      if (e->live.load()) e->call(args...);
  }
  // The same, but an exception from a listener goes to `failed` and the next one is called.
  template <class OnError>
  void InvokeEach(OnError&& failed, Args... args) const {
    const std::shared_ptr<const List> now = Snapshot();
    if (!now) return;
    for (const auto& e : *now) {
      if (!e->live.load()) continue;
      try {
        e->call(args...);
      } catch (...) {
        failed(std::current_exception());
      }
    }
  }
  void Clear() {
    std::shared_ptr<const List> old = listeners_.exchange(std::make_shared<const List>());
    if (old)
      for (const auto& e : *old) e->live.store(false);
  }
  size_t Count() const {
    const std::shared_ptr<const List> now = Snapshot();
    return now ? now->size() : 0;
  }

 private:
  struct Entry {
    explicit Entry(Listener l) : call(std::move(l)) {}
    const Listener call;
    std::atomic<bool> live{true};  // false once removed: a walk already under way skips it
  };
  using List = std::vector<std::shared_ptr<Entry>>;
  // `change` edits a copy of the current list and answers whether it changed anything.
  template <class F>
  void Update(F&& change) {
    std::shared_ptr<const List> seen = Snapshot();
    for (;;) {
      auto next = seen ? std::make_shared<List>(*seen) : std::make_shared<List>();
      if (!change(*next)) return;
      if (listeners_.compare_exchange_weak(seen, std::shared_ptr<const List>(std::move(next))))
        return;
    }
  }
  // The list now. Not load(): the standard library we build with releases its internal lock
  // there with relaxed order, so a change made next by another thread is not ordered after
  // this read (ThreadSanitizer reports it, and a weakly ordered processor may reorder it). A
  // compare-exchange expecting no list releases the lock in order whether it fails (the
  // usual case, giving the list) or succeeds (there was none: it stores none again).
  std::shared_ptr<const List> Snapshot() const {
    std::shared_ptr<const List> seen;
    listeners_.compare_exchange_strong(seen, seen);
    return seen;
  }
  mutable std::atomic<std::shared_ptr<const List>> listeners_;
};

}  // namespace Quarn
