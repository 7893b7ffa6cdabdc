#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace engine {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::atomic<LogLevel>& minimumLevel() {
  static std::atomic<LogLevel> level{LogLevel::Info};
  return level;
}
void defaultSink(LogLevel level, std::string_view message) {
  if (level < minimumLevel().load()) return;
  std::fprintf(stderr, "[%s] %.*s\n", toString(level), int(message.size()), message.data());
}
// Shared: a line being written on another thread keeps the sink it took alive until it is
// done, even when the sink is replaced (a capture destroyed) meanwhile.
std::shared_ptr<const LogSink>& sink() {
  static std::shared_ptr<const LogSink> s = std::make_shared<const LogSink>(defaultSink);
  return s;
}

}  // namespace

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
    case LogLevel::Exception:
      return "exception";
  }
  return "?";
}

void Log::write(LogLevel level, std::string_view message) {
  std::shared_ptr<const LogSink> current;
  {
    std::lock_guard lock(sinkMutex());
    current = sink();
  }
  if (*current) (*current)(level, message);
}

LogSink Log::setSink(LogSink s) {
  auto next = std::make_shared<const LogSink>(s ? std::move(s) : LogSink(defaultSink));
  std::lock_guard lock(sinkMutex());
  LogSink previous = *sink();
  sink() = std::move(next);
  return previous;
}

void Log::setMinimumLevel(LogLevel level) {
  minimumLevel() = level;
}

LogCapture::LogCapture(bool forward) : state_(std::make_shared<State>()) {
  state_->forward = forward;
  // The sink holds the state, not the capture: a line still on its way when the capture
  // goes lands in the state, which lives until that line is done.
  LogSink previous = Log::setSink([state = state_](LogLevel level, std::string_view message) {
    LogSink next;
    {
      std::lock_guard lock(state->mutex);
      state->entries.push_back({level, std::string(message)});
      if (state->forward) next = state->previous;
    }
    if (next) next(level, message);
  });
  std::lock_guard lock(state_->mutex);
  state_->previous = std::move(previous);
}

LogCapture::~LogCapture() {
  LogSink previous;
  {
    std::lock_guard lock(state_->mutex);
    previous = state_->previous;
  }
  Log::setSink(std::move(previous));
}

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries;
}

std::vector<std::string> LogCapture::messages(LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> out;
  for (auto& e : state_->entries)
    if (e.level == level) out.push_back(e.message);
  return out;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(state_->mutex);
  for (auto& e : state_->entries)
    if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::count(LogLevel level) const {
  std::lock_guard lock(state_->mutex);
  size_t n = 0;
  for (auto& e : state_->entries) n += e.level == level;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(state_->mutex);
  state_->entries.clear();
}

}  // namespace engine
