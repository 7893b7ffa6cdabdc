// Log listeners: every line with its level, beside the sink; added and removed from any thread.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// Collects the lines a log listener hears, under a mutex because the listener runs on whichever
// thread is logging. The tests hold it by shared_ptr and the listener captures a copy, so it lives
// as long as either needs it. They check what a listener hears beside the sink, what happens when
// the list changes during a call, and the same with several threads at once.
struct Heard {
  std::mutex mutex;
  std::vector<LogEntry> lines;
  void add(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex);
    lines.push_back({level, std::string(line)});
  }
};

TEST(LogListenerTest, HearsEveryLevelBesideTheSinkUntilRemoved) {
  LogCapture sink;  // the sink still gets every line
  auto heard = std::make_shared<Heard>();
  // The id is the handle for removal; 0 is what a refused listener gets.
  const uint64_t id =
      Log::addListener([heard](LogLevel level, std::string_view line) { heard->add(level, line); });
  ASSERT_NE(id, 0u);
  Log::info("i");
  Log::warning("w");
  Log::error("e");
  // A check that holds logs nothing; a failed one returns false and writes its text at level
  // Assert, so two calls give one line.
  EXPECT_TRUE(Log::check(true, "holds"));
  EXPECT_FALSE(Log::check(false, "broken"));
  Log::exception("x");
  Log::removeListener(id);
  Log::error("after");
  const std::vector<std::pair<LogLevel, std::string>> want = {{LogLevel::Info, "i"},
                                                              {LogLevel::Warning, "w"},
                                                              {LogLevel::Error, "e"},
                                                              {LogLevel::Assert, "broken"},
                                                              {LogLevel::Exception, "x"}};
  ASSERT_EQ(heard->lines.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(heard->lines[i].level, want[i].first);
    EXPECT_EQ(heard->lines[i].message, want[i].second);
  }
  // The extra entry is "after", logged once the listener was gone: five lines heard, six in the
  // sink.
  EXPECT_EQ(sink.entries().size(), want.size() + 1);
  EXPECT_STREQ(toString(LogLevel::Assert), "assert");
}

TEST(LogListenerTest, ListenersMayChangeTheListAndFailWithoutHarm) {
  LogCapture sink;
  int calls = 0;
  uint64_t self = 0;
  // Removes itself during its first call and adds a thrower, which the next line survives.
  self = Log::addListener([&](LogLevel, std::string_view) {
    ++calls;
    // self is captured by reference because its value is known only after addListener has
    // returned, which is before the first line is logged.
    Log::removeListener(self);
    Log::addListener([](LogLevel, std::string_view) { throw std::runtime_error("listener"); });
  });
  Log::info("one");
  Log::info("two");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sink.count(LogLevel::Info), 2u);
  // An empty function is refused with id 0, and removing 0 or an id that is already gone does
  // nothing.
  EXPECT_EQ(Log::addListener(nullptr), 0u);
  Log::removeListener(0);
  Log::removeListener(self);  // already gone
}

TEST(LogListenerTest, WorkerThreadsWriteAddAndRemoveTogether) {
  LogCapture sink;
  auto heard = std::make_shared<Heard>();
  const uint64_t main =
      Log::addListener([heard](LogLevel level, std::string_view line) { heard->add(level, line); });
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < 3; ++t)
    workers.emplace_back([t] {
      for (int i = 0; i < 200; ++i) Log::error("worker " + std::to_string(t));
    });
  // Meanwhile another thread keeps adding and removing listeners of its own.
  std::thread churn([&stop] {
    while (!stop) {
      auto scratch = std::make_shared<Heard>();
      // The listener shares ownership of scratch, so a line still being delivered has somewhere to
      // go after this round ends.
      const uint64_t id = Log::addListener(
          [scratch](LogLevel level, std::string_view line) { scratch->add(level, line); });
      Log::removeListener(id);
    }
  });
  for (auto& w : workers) w.join();
  stop = true;
  churn.join();
  Log::removeListener(main);
  std::lock_guard lock(heard->mutex);
  // Three workers with 200 lines each: the changing list must neither lose a line for this
  // listener nor deliver one twice.
  EXPECT_EQ(heard->lines.size(), 600u);
}

}  // namespace
}  // namespace engine
