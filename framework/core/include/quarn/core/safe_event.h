#pragma once
// A subscriber list whose invocation survives subscribers that throw: the failure is logged
// and that subscriber is dropped. Subscribers may add or remove themselves or others during
// an invocation: one removed is not called afterwards, one added waits for the next call.

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/action.h"
#include "engine/core/log.h"
#include "quarn/core/catched_exception.h"

namespace Quarn {

template <class... Args>
class SafeEvent {
 public:
  using Delegate = engine::Action<void(Args...)>;

  SafeEvent() = default;
  SafeEvent(Delegate call) { Add(std::move(call)); }  // NOLINT: an event from one delegate
  // Copies share nothing: the copy holds the same delegates in a new list.
  SafeEvent(const SafeEvent& other) {
    for (const auto& n : other.nodes_)
      if (n->live) nodes_.push_back(std::make_shared<Node>(Node{n->call, true}));
  }
  SafeEvent& operator=(const SafeEvent& other) {
    if (this != &other) *this = SafeEvent(other);
    return *this;
  }
  SafeEvent(SafeEvent&&) noexcept = default;
  SafeEvent& operator=(SafeEvent&& other) noexcept {
    Clear();
    nodes_ = std::move(other.nodes_);
    return *this;
  }

  // Appends `call` unless it is empty or an equal delegate is already there.
  SafeEvent& Add(Delegate call) {
    if (!call || Contains(call)) return *this;
    nodes_.push_back(std::make_shared<Node>(Node{std::move(call), true}));
    return *this;
  }
  // Removes the first equal delegate.
  SafeEvent& Remove(const Delegate& call) {
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it)
      if ((*it)->call == call) {
        (*it)->live = false;
        nodes_.erase(it);
        break;
      }
    return *this;
  }
  SafeEvent& operator+=(Delegate call) { return Add(std::move(call)); }
  SafeEvent& operator-=(const Delegate& call) { return Remove(call); }

  bool Contains(const Delegate& call) const {
    for (const auto& n : nodes_)
      if (n->call == call) return true;
    return false;
  }
  void Clear() {
    for (auto& n : nodes_) n->live = false;
    nodes_.clear();
  }
  size_t Count() const { return nodes_.size(); }
  explicit operator bool() const { return !nodes_.empty(); }
  std::list<Delegate> CopyToList() const {
    std::list<Delegate> out;
    for (const auto& n : nodes_) out.push_back(n->call);
    return out;
  }
  std::vector<Delegate> GetInvocationList() const {
    std::vector<Delegate> out;
    out.reserve(nodes_.size());
    for (const auto& n : nodes_) out.push_back(n->call);
    return out;
  }

  // Calls every subscriber in order; one that throws is logged and removed.
  void Invoke(Args... args) {
    InvokeWhile([] { return true; }, args...);
  }
  // The same, but asks `goOn` before each subscriber and stops at its first false: a
  // subscriber that raised the event again with newer news leaves the rest of this older
  // call unsaid.
  template <class GoOn>
  void InvokeWhile(GoOn&& goOn, Args... args) {
    if (nodes_.empty()) return;
    auto snapshot = nodes_;  // nodes are shared: a removal marks them dead here too
    for (auto& n : snapshot) {
      if (!n->live) continue;
      if (!goOn()) return;
      if (!callGuarded(*n, "SafeEvent remove with TargetInvocationException: ", args...))
        Remove(n.get());
    }
  }
  // Takes the list away first (subscribers added meanwhile stay for later), then calls every
  // old subscriber; failures are only logged.
  void InvokeAndClear(Args... args) {
    if (nodes_.empty()) return;
    auto old = std::move(nodes_);
    nodes_.clear();
    for (auto& n : old) callGuarded(*n, "SafeEvent TargetInvocationException: ", args...);
    old.clear();
  }

 private:
  struct Node {
    Delegate call;
    bool live;
  };

  static bool callGuarded(Node& n, const char* unknownPrefix, Args&... args) {
    try {
      n.call(args...);
      return true;
    } catch (const std::exception& e) {
      CatchedException::Log("SafeEvent", e);
    } catch (...) {
      engine::Log::exception(std::string(unknownPrefix) + "unknown exception");
    }
    return false;
  }
  void Remove(Node* node) {
    node->live = false;
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it)
      if (it->get() == node) {
        nodes_.erase(it);
        return;
      }
  }

  std::vector<std::shared_ptr<Node>> nodes_;
};

}  // namespace Quarn
