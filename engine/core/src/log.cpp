#include "engine/core/log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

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

// Copied on change: a line walks the list it took without holding the lock, so listeners may
// add or remove listeners, or write lines, from inside their call.
struct Listeners {
  std::mutex mutex;
  std::shared_ptr<const std::vector<std::pair<uint64_t, LogListener>>> list =
      std::make_shared<const std::vector<std::pair<uint64_t, LogListener>>>();
  uint64_t nextId = 1;
};
Listeners& listeners() {
  static Listeners l;
  return l;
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
    case LogLevel::Assert:
      return "assert";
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
  std::shared_ptr<const std::vector<std::pair<uint64_t, LogListener>>> heard;
  {
    Listeners& l = listeners();
    std::lock_guard lock(l.mutex);
    heard = l.list;
  }
  for (const auto& [id, listener] : *heard) {
    // A failing listener must not turn a log line into a failure of its writer; it is not
    // logged either, which could fail again.
    try {
      listener(level, message);
    } catch (...) {
      std::fprintf(stderr, "[error] log listener %llu failed\n", (unsigned long long)id);
    }
  }
}

uint64_t Log::addListener(LogListener listener) {
  if (!listener) return 0;
  Listeners& l = listeners();
  std::lock_guard lock(l.mutex);
  auto next = std::make_shared<std::vector<std::pair<uint64_t, LogListener>>>(*l.list);
  const uint64_t id = l.nextId++;
  next->emplace_back(id, std::move(listener));
  l.list = std::move(next);
  return id;
}

void Log::removeListener(uint64_t id) {
  if (id == 0) return;
  Listeners& l = listeners();
  std::shared_ptr<const std::vector<std::pair<uint64_t, LogListener>>> old;
  {
    std::lock_guard lock(l.mutex);
    auto next = std::make_shared<std::vector<std::pair<uint64_t, LogListener>>>(*l.list);
    std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
    old = std::move(l.list);  // released outside the lock: it may hold the last copy of a capture
    l.list = std::move(next);
  }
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
