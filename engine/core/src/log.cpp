#include "engine/core/log.h"

#include <cstdio>

namespace engine {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogLevel& minimumLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}
void defaultSink(LogLevel level, std::string_view message) {
  if (level < minimumLevel()) return;
  std::fprintf(stderr, "[%s] %.*s\n", toString(level), int(message.size()), message.data());
}
LogSink& sink() {
  static LogSink s = defaultSink;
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
  LogSink current;
  {
    std::lock_guard lock(sinkMutex());
    current = sink();
  }
  if (current) current(level, message);
}

LogSink Log::setSink(LogSink s) {
  std::lock_guard lock(sinkMutex());
  LogSink previous = std::move(sink());
  sink() = s ? std::move(s) : LogSink(defaultSink);
  return previous;
}

void Log::setMinimumLevel(LogLevel level) {
  minimumLevel() = level;
}

LogCapture::LogCapture(bool forward) : forward_(forward) {
  previous_ = Log::setSink([this](LogLevel level, std::string_view message) {
    {
      std::lock_guard lock(mutex_);
      entries_.push_back({level, std::string(message)});
    }
    if (forward_ && previous_) previous_(level, message);
  });
}

LogCapture::~LogCapture() {
  Log::setSink(std::move(previous_));
}

std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::vector<std::string> LogCapture::messages(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& e : entries_)
    if (e.level == level) out.push_back(e.message);
  return out;
}

bool LogCapture::contains(LogLevel level, std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (auto& e : entries_)
    if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
  return false;
}

size_t LogCapture::count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  size_t n = 0;
  for (auto& e : entries_) n += e.level == level;
  return n;
}

void LogCapture::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
}

}  // namespace engine
