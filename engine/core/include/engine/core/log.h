#pragma once
// The engine's log: four levels, one replaceable sink, capture for tests.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Exception };

const char* toString(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string message;
};

using LogSink = std::function<void(LogLevel, std::string_view)>;

class Log {
 public:
  static void info(std::string_view message) { write(LogLevel::Info, message); }
  static void warning(std::string_view message) { write(LogLevel::Warning, message); }
  static void error(std::string_view message) { write(LogLevel::Error, message); }
  static void exception(std::string_view message) { write(LogLevel::Exception, message); }
  static void write(LogLevel level, std::string_view message);

  // Replaces the sink; returns the previous one. An empty sink restores the default
  // (stderr, with the level as prefix).
  static LogSink setSink(LogSink sink);
  // The default sink drops lines below this level (info is shown unless raised).
  static void setMinimumLevel(LogLevel level);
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
