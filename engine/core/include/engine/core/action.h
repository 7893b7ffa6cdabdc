#pragma once
// Callable with identity, and events that tolerate changes during their own invocation.
//
// Action<void(int)>::bind(obj, &T::onValue) equals any other action bound to the same object
// and member function, so it can be unsubscribed later by building it again. A plain lambda
// is unique, unless it is given a key.

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace detail {
uint64_t nextActionId();
}

template <class Signature>
class Action;

template <class R, class... Args>
class Action<R(Args...)> {
 public:
  Action() = default;
  Action(std::nullptr_t) {}
  // A unique action: equal only to its own copies.
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Action>>>
  Action(F&& fn)  // NOLINT(google-explicit-constructor)
      : fn_(std::forward<F>(fn)), target_(nullptr), method_{detail::nextActionId(), 0} {}

  // An action whose identity is the given key (target and a user id).
  template <class F>
  static Action keyed(const void* target, uint64_t key, F&& fn) {
    Action a;
    a.fn_ = std::forward<F>(fn);
    a.target_ = target;
    a.method_ = {key, 1};
    return a;
  }

  // Identity: the target object and the member function.
  template <class T, class M>
  static Action bind(T* target, M method) {
    static_assert(std::is_member_function_pointer_v<M>);
    Action a;
    a.fn_ = [target, method](Args... args) -> R {
      return (target->*method)(std::forward<Args>(args)...);
    };
    a.target_ = target;
    a.method_ = methodKey(method);
    return a;
  }

  R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  const void* target() const { return target_; }

  friend bool operator==(const Action& a, const Action& b) {
    if (!a.fn_ || !b.fn_) return !a.fn_ && !b.fn_;
    return a.target_ == b.target_ && a.method_ == b.method_;
  }

 private:
  template <class M>
  static std::pair<uint64_t, uint64_t> methodKey(M method) {
    // A member function pointer is up to two words; compare its bytes. The high bit marks
    // bound actions so they never collide with unique ids.
    uint64_t words[2] = {0, 0};
    static_assert(sizeof(M) <= sizeof(words));
    std::memcpy(words, &method, sizeof(M));
    return {words[0], words[1] | (uint64_t(1) << 63)};
  }

  std::function<R(Args...)> fn_;
  const void* target_ = nullptr;
  std::pair<uint64_t, uint64_t> method_{0, 0};
};

// A multicast event. During invoke(): a listener removed is not called afterwards, one added
// is first called by the next invoke(). Not thread-safe (main thread only).
//
// Raising an event allocates nothing: the listeners are walked in place (each held by its
// own pointer, so one added during the walk moves none of them), removals during a walk are
// only marked and swept when the outermost walk ends, and the walk holds the list alive
// should a listener destroy the event's owner.
template <class... Args>
class Event {
 public:
  using Listener = Action<void(Args...)>;

  Event() = default;
  // A copy gets its own entries: removing a listener from one never touches the other.
  Event(const Event& other) { copyLive(other); }
  Event& operator=(const Event& other) {
    if (this != &other) {
      clear();
      state_.reset();
      copyLive(other);
    }
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  void add(Listener listener) {
    if (!listener) return;
    State& s = state();
    s.entries.push_back(std::make_unique<Entry>(Entry{std::move(listener), true}));
    ++s.live;
  }
  // Removes the most recently added equal listener; returns whether one was found.
  bool remove(const Listener& listener) {
    if (!state_) return false;
    State& s = *state_;
    for (size_t i = s.entries.size(); i-- > 0;) {
      Entry& e = *s.entries[i];
      if (e.live && e.action == listener) {
        e.live = false;
        --s.live;
        if (s.walking > 0)
          s.swept = false;
        else
          s.entries.erase(s.entries.begin() + std::ptrdiff_t(i));
        return true;
      }
    }
    return false;
  }
  bool contains(const Listener& listener) const {
    if (state_)
      for (auto& e : state_->entries)
        if (e->live && e->action == listener) return true;
    return false;
  }
  void clear() {
    if (!state_) return;
    State& s = *state_;
    for (auto& e : s.entries) e->live = false;
    s.live = 0;
    if (s.walking > 0)
      s.swept = false;
    else
      s.entries.clear();
  }
  size_t size() const { return state_ ? state_->live : 0; }
  bool empty() const { return size() == 0; }

  Event& operator+=(Listener l) {
    add(std::move(l));
    return *this;
  }
  Event& operator-=(const Listener& l) {
    remove(l);
    return *this;
  }

  void invoke(Args... args) const {
    if (!state_ || state_->live == 0) return;
    const std::shared_ptr<State> keep = state_;  // the event may go away during a call
    State& s = *keep;
    const size_t n = s.entries.size();  // those added during the walk wait for the next
    ++s.walking;
    try {
      for (size_t i = 0; i < n && i < s.entries.size(); ++i) {
        Entry* e = s.entries[i].get();
        if (e->live) e->action(args...);
      }
    } catch (...) {
      endWalk(s);
      throw;
    }
    endWalk(s);
  }
  void operator()(Args... args) const { invoke(args...); }

 private:
  struct Entry {
    Listener action;
    bool live;
  };
  struct State {
    std::vector<std::unique_ptr<Entry>> entries;
    size_t live = 0;  // entries not removed
    int walking = 0;  // invocations under way
    bool swept = true;
  };
  static void endWalk(State& s) {
    if (--s.walking > 0 || s.swept) return;
    std::erase_if(s.entries, [](const std::unique_ptr<Entry>& e) { return !e->live; });
    s.swept = true;
  }
  State& state() {
    if (!state_) state_ = std::make_shared<State>();
    return *state_;
  }
  void copyLive(const Event& other) {
    if (!other.state_) return;
    for (auto& e : other.state_->entries)
      if (e->live) add(e->action);
  }
  std::shared_ptr<State> state_;
};

}  // namespace engine
