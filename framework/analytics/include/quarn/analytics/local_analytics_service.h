#pragma once
// The analytics client of this build: every event is appended as one JSON line to
// "events.jsonl" in the analytics folder of the data folder, and, when an endpoint is set,
// posted over HTTP in batches.
//
//   {"id":"5f0c9a4e21b7d3c8-17","time":"2026-05-01T12:00:00.250Z","name":"Aviary Buy_Cat",
//    "params":[{"name":"level","type":"int","value":3}]}
//
// Posting: events wait in an outbox ("outbox.jsonl" beside the log), so that nothing is lost
// while the device is offline or the server fails, and a restart resends what was left. The
// outbox holds at most `max_queue` events; beyond that the oldest are dropped (and counted).
// A batch is a JSON array of event objects, posted when `batch_size` events wait or the
// oldest has waited `flush_interval` seconds. Events leave the outbox only when the server
// answers their own request with a 2xx status (redirects are not followed for a post, and the
// answer may hold at most 64 KB). Every other outcome (no answer, an answer that breaks off or
// runs too long, a redirect, any other status) keeps the batch, says what happened in the log
// and tries again after a delay that doubles from `retry_min` up to `retry_max`. Each event
// carries an id unique to the run, so a receiver can ignore a batch it sees twice.
//
// The log and the outbox are never written through a symbolic link. An outbox that cannot be
// read (a link, a folder, no permission) is left untouched, with an error line, and the run's
// events then wait in memory only; one larger than `max_outbox_bytes` is moved aside unread.
//
// Event names are data: they go into the lines and the batches, never into a file name.
// Main thread only; the web requests run on the web client's worker and their results come
// back during the frame.

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/analytics/analytics_service.h"

namespace Quarn {

struct LocalAnalyticsSettings {
  static constexpr const char* kResourceName = "AnalyticsSettings";

  std::string folder;         // empty: "<persistent data>/analytics"
  std::string endpoint;       // http(s) URL batches are posted to; empty: none are
  size_t batch_size = 20;     // events per request, > 0
  double flush_interval = 5;  // seconds the oldest waiting event may wait for a full batch
  size_t max_queue = 2000;    // events waiting to be posted, > 0
  double retry_min = 2;       // seconds after the first failure, > 0
  double retry_max = 120;     // seconds, the longest wait between tries
  double timeout = 15;        // seconds for one request
  std::string ca_file;        // extra certificates (PEM) for the endpoint; empty: the system's
  uint64_t max_log_bytes = 8u << 20;      // the log moves to "events.1.jsonl" beyond this
  uint64_t max_outbox_bytes = 16u << 20;  // a larger outbox left by a run is moved aside, > 0

  // Reads the JSON object form; missing members keep their defaults. A member of the wrong
  // kind or out of range keeps its default and adds a line naming `source` and the member.
  static LocalAnalyticsSettings FromJson(std::string_view text, std::string_view source,
                                         std::vector<std::string>* problems = nullptr);
  // The "AnalyticsSettings" resource, or the defaults when there is none; problems are logged.
  static LocalAnalyticsSettings Load();
};

class LocalAnalyticsService final : public AnalyticsService,
                                    public std::enable_shared_from_this<LocalAnalyticsService> {
 public:
  static constexpr const char* kLogFileName = "events.jsonl";
  static constexpr const char* kOldLogFileName = "events.1.jsonl";
  static constexpr const char* kOutboxFileName = "outbox.jsonl";
  static constexpr uint64_t kMaxAnswerBytes = 64u << 10;  // a longer answer fails the post

  // Opens the folder and takes up the outbox left by an earlier run. It is driven every
  // frame of the current and of every later engine while it lives.
  static std::shared_ptr<LocalAnalyticsService> Create(LocalAnalyticsSettings settings);
  ~LocalAnalyticsService() override;
  LocalAnalyticsService(const LocalAnalyticsService&) = delete;
  LocalAnalyticsService& operator=(const LocalAnalyticsService&) = delete;

  void LogEvent(const std::string& name) override;
  void LogEvent(const std::string& name,
                const std::vector<AnalyticsParameter>& parameters) override;

  // Sends a batch when one is due; the frame loop calls this.
  void Update();
  // Sends the next batch without waiting for it to fill (still after a retry delay).
  void Flush();

  const LocalAnalyticsSettings& settings() const { return settings_; }
  const std::string& logPath() const { return logPath_; }
  const std::string& outboxPath() const { return outboxPath_; }
  size_t queued() const { return queue_.size(); }  // waiting, in flight included
  bool sending() const { return inFlight_ != 0; }
  uint64_t sentCount() const { return sent_; }
  uint64_t droppedCount() const { return dropped_; }   // beyond the bound
  uint32_t failureCount() const { return failures_; }  // consecutive failed tries

 private:
  explicit LocalAnalyticsService(LocalAnalyticsSettings settings);
  struct Pending {
    uint64_t seq;
    std::string line;
  };
  void record(const std::string& name, const std::vector<AnalyticsParameter>* parameters);
  void appendLog(const std::string& line);
  void enqueue(std::string line);
  void loadOutbox();
  void rewriteOutbox();
  void send();
  void onAnswer(uint64_t lastSeq, size_t count, long status, const std::string& error);
  static double now();

  LocalAnalyticsSettings settings_;
  bool posting_ = false;      // an endpoint is set and usable
  bool outboxUsable_ = true;  // false: the file is not ours to replace this run
  std::string logPath_, oldLogPath_, outboxPath_;
  std::FILE* log_ = nullptr;
  std::FILE* outbox_ = nullptr;
  uint64_t logBytes_ = 0;
  size_t outboxLines_ = 0;  // lines in the outbox file, sent or dropped ones included
  std::string runId_;
  uint64_t counter_ = 0;  // events of this run
  std::deque<Pending> queue_;
  uint64_t nextSeq_ = 1;
  uint64_t inFlight_ = 0;   // seq of the last event of the batch in flight, 0: none
  double oldestSince_ = 0;  // when the front of the queue started waiting
  double nextTry_ = 0;
  bool flushWanted_ = false;
  uint32_t failures_ = 0;
  uint64_t sent_ = 0, dropped_ = 0;
  bool warnedNoClient_ = false;
};

}  // namespace Quarn
