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
      copyLive(other);
    }
    return *this;
  }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  void add(Listener listener) {
    if (!listener) return;
    entries_.push_back(std::make_shared<Entry>(Entry{std::move(listener), true}));
  }
  // Removes the most recently added equal listener; returns whether one was found.
  bool remove(const Listener& listener) {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
      if ((*it)->live && (*it)->action == listener) {
        (*it)->live = false;
        entries_.erase(std::next(it).base());
        return true;
      }
    }
    return false;
  }
  bool contains(const Listener& listener) const {
    for (auto& e : entries_)
      if (e->live && e->action == listener) return true;
    return false;
  }
  void clear() {
    for (auto& e : entries_) e->live = false;
    entries_.clear();
  }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  Event& operator+=(Listener l) {
    add(std::move(l));
    return *this;
  }
  Event& operator-=(const Listener& l) {
    remove(l);
    return *this;
  }

  void invoke(Args... args) const {
    if (entries_.empty()) return;
    auto snapshot = entries_;  // shared entries: removal flips `live` for the snapshot too
    for (auto& e : snapshot)
      if (e->live) e->action(args...);
  }
  void operator()(Args... args) const { invoke(args...); }

 private:
  struct Entry {
    Listener action;
    bool live;
  };
  void copyLive(const Event& other) {
    entries_.reserve(other.entries_.size());
    for (auto& e : other.entries_)
      if (e->live) entries_.push_back(std::make_shared<Entry>(*e));
  }
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace engine
