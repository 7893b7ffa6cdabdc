/*
 * Checks what SafeEvent<int> does with its subscriber list when a subscriber throws, removes
 * others, adds others or is added twice. Each test lets the subscribers record their own calls, so
 * the expected values show who ran and, in the lists, in what order. Count() then tells who is
 * still subscribed.
 */
#include "quarn_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::QuarnTest;
using Event = SafeEvent<int>;

TEST_F(QuarnTest, FailingSubscriberIsLoggedOnceAndDropped) {
  engine::LogCapture log;
  Event e;
  std::vector<std::string> calls;
  e += [&](int v) { calls.push_back("a" + std::to_string(v)); };
  e += [&](int) {
    calls.push_back("bad");
    throw std::out_of_range("no slot");
  };
  e += [&](int v) { calls.push_back("c" + std::to_string(v)); };
  e.Invoke(1);
  e.Invoke(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "bad", "c1", "a2", "c2"}));
  // One entry for two calls, because the thrower left the list during the first. The text joins
  // the event, the exception type without its namespace and the what() message.
  EXPECT_EQ(log.messages(LogLevel::Exception),
            (std::vector<std::string>{"SafeEvent out_of_range - no slot"}));
  EXPECT_EQ(e.Count(), 2u);
}

TEST_F(QuarnTest, SubscribersMayRemoveThemselvesOthersOrEverything) {
  struct Case {
    const char* name;
    int removeWhat;  // 0 itself, 1 the next one, 2 everything
    std::vector<std::string> first, second;
  };
  // Removal counts within the running call: when b removes cc or clears the event, "c" is already
  // missing from the first list.
  const Case cases[] = {
      {"itself", 0, {"a", "b", "c"}, {"a", "c"}},
      {"the next", 1, {"a", "b"}, {"a", "b"}},
      {"everything", 2, {"a", "b"}, {}},
  };
  for (const Case& c : cases) {
    Event e;
    std::vector<std::string> calls;
    Event::Delegate a = [&](int) { calls.push_back("a"); };
    Event::Delegate cc = [&](int) { calls.push_back("c"); };
    Event::Delegate b;
    // b is captured by reference, so the body sees the delegate assigned here and can remove it.
    b = [&, what = c.removeWhat](int) {
      calls.push_back("b");
      if (what == 0) e -= b;
      if (what == 1) e -= cc;
      if (what == 2) e.Clear();
    };
    e += a;
    e += b;
    e += cc;
    e.Invoke(0);
    EXPECT_EQ(calls, c.first) << c.name;
    calls.clear();
    e.Invoke(0);
    EXPECT_EQ(calls, c.second) << c.name;
  }
}

TEST_F(QuarnTest, AddedDuringACallWaitsForTheNextAndNoDuplicates) {
  Event e;
  int late = 0, early = 0;
  Event::Delegate lateOne = [&](int) { ++late; };
  Event::Delegate first = [&](int) {
    ++early;
    // Runs in both calls: the first add comes too late for that call, the second is a duplicate
    // and is ignored.
    e += lateOne;
  };
  e += first;
  e += first;  // the same delegate once only
  EXPECT_EQ(e.Count(), 1u);
  e.Invoke(0);
  EXPECT_EQ(late, 0);
  e.Invoke(0);
  EXPECT_EQ(early, 2);
  EXPECT_EQ(late, 1);
  EXPECT_EQ(e.GetInvocationList().size(), 2u);
  EXPECT_TRUE(static_cast<bool>(e));
  e -= first;
  e -= lateOne;
  EXPECT_FALSE(static_cast<bool>(e));
}

TEST_F(QuarnTest, InvokeAndClearCallsTheOldListOnceAndKeepsNewSubscribers) {
  engine::LogCapture log;
  Event e;
  std::vector<std::string> calls;
  Event::Delegate added = [&](int) { calls.push_back("added"); };
  e += [&](int) {
    calls.push_back("a");
    e += added;
  };
  e += [&](int) { throw std::runtime_error("x"); };
  e += [&](int) { calls.push_back("c"); };
  e.InvokeAndClear(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(log.count(LogLevel::Exception), 1u);
  EXPECT_EQ(e.Count(), 1u);
  calls.clear();
  e.Invoke(0);
  EXPECT_EQ(calls, (std::vector<std::string>{"added"}));
}

TEST_F(QuarnTest, BoundDelegatesCompareByTargetAndMethod) {
  struct Listener {
    int hits = 0;
    void on(int) { ++hits; }
    void other(int) {}
  } l;
  Event e;
  e += Event::Delegate::bind(&l, &Listener::on);
  e += Event::Delegate::bind(&l, &Listener::on);
  e += Event::Delegate::bind(&l, &Listener::other);
  EXPECT_EQ(e.Count(), 2u);
  // A newly bound delegate equals the earlier one, so the original need not be kept for removal.
  e -= Event::Delegate::bind(&l, &Listener::on);
  e.Invoke(1);
  EXPECT_EQ(l.hits, 0);
  EXPECT_EQ(e.Count(), 1u);
}

}  // namespace
}  // namespace Quarn
