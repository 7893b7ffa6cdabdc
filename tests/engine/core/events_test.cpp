// Actions with identity, and events changed during their own invocation.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include "engine/core/action.h"
#include "engine/core/log.h"

namespace engine {
namespace {

struct Listener {
  std::vector<int>* seen;
  int id;
  void onValue(int v) { seen->push_back(id * 100 + v); }
  void other(int) {}
};

TEST(ActionTest, BoundActionsCompareByTargetAndMethod) {
  std::vector<int> seen;
  Listener a{&seen, 1}, b{&seen, 2};
  using A = Action<void(int)>;
  EXPECT_EQ(A::bind(&a, &Listener::onValue), A::bind(&a, &Listener::onValue));
  EXPECT_FALSE(A::bind(&a, &Listener::onValue) == A::bind(&b, &Listener::onValue));
  EXPECT_FALSE(A::bind(&a, &Listener::onValue) == A::bind(&a, &Listener::other));
  A lambda = [](int) {};
  A copy = lambda;
  EXPECT_EQ(lambda, copy);
  EXPECT_FALSE(lambda == A([](int) {}));
  EXPECT_EQ(A::keyed(&a, 5, [](int) {}), A::keyed(&a, 5, [](int) {}));
}

TEST(EventTest, RemoveByRebuiltAction) {
  std::vector<int> seen;
  Listener a{&seen, 1};
  Event<int> e;
  e += Action<void(int)>::bind(&a, &Listener::onValue);
  e(3);
  EXPECT_TRUE(e.remove(Action<void(int)>::bind(&a, &Listener::onValue)));
  e(4);
  EXPECT_EQ(seen, (std::vector<int>{103}));
  EXPECT_FALSE(e.remove(Action<void(int)>::bind(&a, &Listener::onValue)));
}

TEST(EventTest, ACopyHasItsOwnListeners) {
  // Copies are how an instantiated button or toggle gets its events; a listener removed
  // from either side must stay on the other.
  std::vector<int> seen;
  Listener a{&seen, 1}, b{&seen, 2};
  const auto la = Action<void(int)>::bind(&a, &Listener::onValue);
  const auto lb = Action<void(int)>::bind(&b, &Listener::onValue);
  Event<int> original;
  original += la;
  original += lb;

  Event<int> constructed(original);
  Event<int> assigned;
  assigned += la;  // replaced by the assignment
  assigned = original;
  EXPECT_TRUE(constructed.remove(la));
  EXPECT_TRUE(assigned.remove(lb));
  original.remove(lb);
  original.remove(la);
  original(1);
  constructed(2);
  assigned(3);
  EXPECT_EQ(seen, (std::vector<int>{202, 103}));
}

TEST(EventTest, ChangesDuringInvocation) {
  struct Case {
    const char* name;
    // Builds listeners on `e` that record into `seen`; returns nothing.
    std::function<void(Event<>&, std::vector<std::string>&)> setup;
    std::vector<std::string> firstCall, secondCall;
  };
  using V = std::vector<std::string>;
  const std::vector<Case> cases = {
      {"a listener removes itself",
       [](Event<>& e, V& seen) {
         // Keyed actions are equal by key, so the listener can name itself.
         e += Action<void()>::keyed(nullptr, 1, [&e, &seen] {
           seen.push_back("a");
           e.remove(Action<void()>::keyed(nullptr, 1, [] {}));
         });
         e += [&seen] { seen.push_back("b"); };
       },
       V{"a", "b"}, V{"b"}},
      {"a listener removes the next one",
       [](Event<>& e, V& seen) {
         auto next = Action<void()>::keyed(nullptr, 2, [&seen] { seen.push_back("b"); });
         e += [&e, &seen, next] {
           seen.push_back("a");
           e.remove(next);
         };
         e += next;
       },
       V{"a"}, V{"a"}},
      {"a listener clears everything",
       [](Event<>& e, V& seen) {
         e += [&e, &seen] {
           seen.push_back("a");
           e.clear();
         };
         e += [&seen] { seen.push_back("b"); };
       },
       V{"a"}, V{}},
      {"a listener adds another: called from the next invocation on",
       [](Event<>& e, V& seen) {
         auto added = std::make_shared<bool>(false);
         e += [&e, &seen, added] {
           seen.push_back("a");
           if (!*added) {
             *added = true;
             e += [&seen] { seen.push_back("new"); };
           }
         };
       },
       V{"a"}, V{"a", "new"}},
      {"a listener raises the event again and removes the other inside",
       [](Event<>& e, V& seen) {
         auto depth = std::make_shared<int>(0);
         auto other = Action<void()>::keyed(nullptr, 3, [&seen] { seen.push_back("b"); });
         e += [&e, &seen, depth, other] {
           seen.push_back("a");
           if (++*depth == 1) {
             e();  // nested: "a" again (depth 2, nothing more), then "b"
             e.remove(other);
           }
         };
         e += other;
       },
       V{"a", "a", "b"}, V{"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Event<> e;
    V seen;
    c.setup(e, seen);
    e();
    EXPECT_EQ(seen, c.firstCall);
    seen.clear();
    e();
    EXPECT_EQ(seen, c.secondCall);
  }
}

TEST(EventTest, AListenerMayDestroyTheEventItIsCalledFrom) {
  auto owner = std::make_unique<Event<>>();
  std::vector<std::string> seen;
  *owner += [&] {
    seen.push_back("a");
    owner.reset();
  };
  *owner += [&] { seen.push_back("b"); };
  (*owner)();
  // The call finishes on the listeners it started with, and nothing reads the freed event.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(owner, nullptr);
}

TEST(EventTest, SizeCountsOnlyLiveListenersDuringACall) {
  Event<> e;
  size_t during = 0;
  auto second = Action<void()>::keyed(nullptr, 9, [] {});
  e += [&] {
    e.remove(second);
    during = e.size();
  };
  e += second;
  e();
  EXPECT_EQ(during, 1u);
  EXPECT_EQ(e.size(), 1u);
  EXPECT_FALSE(e.contains(second));
}

TEST(LogTest, CaptureSeesEveryLevel) {
  LogCapture capture;
  Log::info("hello");
  Log::warning("careful");
  Log::error("broken");
  Log::exception("thrown");
  EXPECT_EQ(capture.count(LogLevel::Info), 1u);
  EXPECT_TRUE(capture.contains(LogLevel::Warning, "care"));
  EXPECT_EQ(capture.messages(LogLevel::Error), (std::vector<std::string>{"broken"}));
  EXPECT_EQ(capture.count(LogLevel::Exception), 1u);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Worker threads (web requests, the native bridge) log while tests make and drop captures:
// a line already on its way to a capture must never reach a freed one.
TEST(LogTest, ACaptureMayGoWhileAnotherThreadLogs) {
  const LogSink outer = Log::setSink([](LogLevel, std::string_view) {});
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load()) Log::info("from the worker");
  });
  for (int i = 0; i < 500; ++i) {
    LogCapture capture(true);
    // Dropped only once the worker's lines reach it, so the worker is busy in it meanwhile.
    while (capture.count(LogLevel::Info) < 2) std::this_thread::yield();
  }
  stop = true;
  worker.join();
  Log::setSink(outer);
}

}  // namespace
}  // namespace engine
