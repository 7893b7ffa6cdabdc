#pragma once
// The engine's log: five levels, one replaceable sink, listeners beside it, capture for tests.
//
//   auto id = Log::addListener([](LogLevel level, std::string_view line) { ... });
//   ...
//   Log::removeListener(id);
//
// Listeners hear every line of every level, after the sink, on the thread that wrote it. Adding
// and removing is safe from any thread and from inside a listener. A line already on its way
// on another thread may still reach a listener while it is being removed, so a listener keeps
// what it writes to in shared state of its own, never in an object that may be gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Assert: a check that failed and was logged instead of stopping the program (Log::check).
enum class LogLevel { Info, Warning, Error, Assert, Exception };

const char* toString(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string message;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;
using LogListener = std::function<void(LogLevel, std::string_view)>;

class Log {
 public:
  static void info(std::string_view message) { write(LogLevel::Info, message); }
  static void warning(std::string_view message) { write(LogLevel::Warning, message); }
  static void error(std::string_view message) { write(LogLevel::Error, message); }
  static void exception(std::string_view message) { write(LogLevel::Exception, message); }
  // A check that logs instead of aborting: returns `condition`, and writes `message` as an
  // assert line when it is false.
  static bool check(bool condition, std::string_view message) {
    if (!condition) write(LogLevel::Assert, message);
    return condition;
  }
  static void write(LogLevel level, std::string_view message);

  // Replaces the sink; returns the previous one. An empty sink restores the default
  // (stderr, with the level as prefix).
  static LogSink setSink(LogSink sink);
  // The default sink drops lines below this level (info is shown unless raised).
  static void setMinimumLevel(LogLevel level);

  // Adds a listener; the id removes it again (ids are never reused). An empty listener is
  // not added and gets 0.
  static uint64_t addListener(LogListener listener);
  // Unknown ids (and 0) are ignored.
  static void removeListener(uint64_t id);
};

// Collects every log line written while it lives (and still forwards to the previous sink
// when `forward` is set). Used by tests to assert on messages.
class LogCapture {
 public:
  explicit LogCapture(bool forward = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const;
  std::vector<std::string> messages(LogLevel level) const;
  // True when some line of `level` contains `fragment`.
  bool contains(LogLevel level, std::string_view fragment) const;
  size_t count(LogLevel level) const;
  void clear();

 private:
  // Shared with the installed sink, which may still be called on another thread while the
  // capture is destroyed.
  struct State {
    std::mutex mutex;
    std::vector<LogEntry> entries;
    LogSink previous;
    bool forward = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace engine
