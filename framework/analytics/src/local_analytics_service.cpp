/*
 * Writes each analytics event as one JSON line to a local log and, when an endpoint is set, also
 * queues it for posting in batches. The same line goes to the log, the outbox file and the request
 * body, so it is built once. The frame loop drives Update, which has at most one batch in flight;
 * the answer comes back through onAnswer, which either removes the batch or sets the next try. The
 * queue in memory decides what is sent, while the outbox file mirrors it so that a later run can
 * take up what was left. Create must build the client, because sending relies on shared ownership.
 */
#include "quarn/analytics/local_analytics_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/json_excerpt.h"
#include "engine/data/json_text.h"
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/folders.h"
#include "engine/platform/stored_file.h"
#include "engine/platform/web_request.h"
#include "quarn/core/host.h"

namespace Quarn {

using nlohmann::json;

// ==== settings ===============================================================================

namespace {

// Checks the kind first, then the range, and assigns `out` only at the end, so a refused member
// leaves the default already in `out`. A missing member is no problem and adds no line; a null
// `valid` accepts every value of the right kind.
template <class T>
void readMember(const json& doc, const char* key, T& out, std::string_view source,
                std::vector<std::string>* problems, bool (*valid)(const T&) = nullptr) {
  auto it = doc.find(key);
  if (it == doc.end()) return;
  auto report = [&](const char* what) {
    if (problems)
      problems->push_back(std::string(source) + ": member '" + key + "' " + what +
                          "; the default is used");
  };
  T value{};
  if constexpr (std::is_same_v<T, std::string>) {
    if (!it->is_string()) return report("must be a text");
    value = it->get<std::string>();
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!it->is_number()) return report("must be a number");
    value = it->get<T>();
  } else {
    // The parser marks only non-negative whole numbers as unsigned, so -1, 2.5 and 20.0 are all
    // refused here instead of being wrapped or cut.
    if (!it->is_number_unsigned()) return report("must be a whole number of at least 0");
    value = it->get<T>();
  }
  if (valid && !valid(value)) return report("is out of range");
  out = value;
}

// Settings and event lines are a few levels deep; deeper text is refused before it is built.
constexpr size_t kMaxLineDepth = 16;

bool positiveCount(const size_t& v) {
  return v > 0;
}
bool positiveBytes(const uint64_t& v) {
  return v > 0;
}
// NaN and infinity are refused too, since these seconds feed the retry arithmetic and comparisons
// in Update and onAnswer.
bool positiveSeconds(const double& v) {
  return std::isfinite(v) && v > 0;
}
bool notNegativeSeconds(const double& v) {
  return std::isfinite(v) && v >= 0;
}
bool webUrl(const std::string& v) {
  return v.empty() || v.rfind("http://", 0) == 0 || v.rfind("https://", 0) == 0;
}

}  // namespace

LocalAnalyticsSettings LocalAnalyticsSettings::FromJson(std::string_view text,
                                                        std::string_view source,
                                                        std::vector<std::string>* problems) {
  LocalAnalyticsSettings s;
  json doc;
  std::string why;
  // Text that is not an object gives the full set of defaults, with one line for the whole
  // document instead of one for each member.
  if (!engine::parseJsonText(text, doc, why, kMaxLineDepth) || !doc.is_object()) {
    if (problems)
      problems->push_back(std::string(source) + ": not a JSON object" +
                          (why.empty() ? "" : " (" + engine::textExcerpt(why, 160) + ")") +
                          "; the default analytics settings are used");
    return s;
  }
  readMember(doc, "folder", s.folder, source, problems);
  readMember(doc, "endpoint", s.endpoint, source, problems, &webUrl);
  readMember(doc, "batch_size", s.batch_size, source, problems, &positiveCount);
  readMember(doc, "flush_interval", s.flush_interval, source, problems, &notNegativeSeconds);
  readMember(doc, "max_queue", s.max_queue, source, problems, &positiveCount);
  readMember(doc, "retry_min", s.retry_min, source, problems, &positiveSeconds);
  readMember(doc, "retry_max", s.retry_max, source, problems, &positiveSeconds);
  readMember(doc, "timeout", s.timeout, source, problems, &positiveSeconds);
  readMember(doc, "ca_file", s.ca_file, source, problems);
  readMember(doc, "max_log_bytes", s.max_log_bytes, source, problems);
  readMember(doc, "max_outbox_bytes", s.max_outbox_bytes, source, problems, &positiveBytes);
  // The two limits are checked one by one above, so they can still contradict each other. A
  // retry_min of 300 with the default retry_max of 120 gives 300 for both; otherwise the cap would
  // cut even the first wait below retry_min.
  if (s.retry_max < s.retry_min) s.retry_max = s.retry_min;
  return s;
}

LocalAnalyticsSettings LocalAnalyticsSettings::Load() {
  const auto text = Host::loadResourceText(kResourceName);
  if (!text) return {};
  std::vector<std::string> problems;
  LocalAnalyticsSettings s = FromJson(*text, kResourceName, &problems);
  for (const auto& p : problems) engine::Log::warning("Analytics settings: " + p);
  return s;
}

// ==== frame driver ===========================================================================

namespace {

// Live clients; each frame of every engine updates them.
std::vector<std::weak_ptr<LocalAnalyticsService>>& liveServices() {
  static std::vector<std::weak_ptr<LocalAnalyticsService>> list;
  return list;
}

void updateLiveServices() {
  auto& list = liveServices();
  std::erase_if(list, [](const auto& w) { return w.expired(); });
  // Walks a copy, so a client created during an Update cannot invalidate the loop; it joins on the
  // next frame. The locked pointer keeps each client alive for the length of its call.
  const auto snapshot = list;
  for (const auto& w : snapshot)
    if (auto s = w.lock()) s->Update();
}

// At quit this only starts a request and does not wait for the answer. Events leave the outbox on
// a successful answer, so an unanswered batch is still queued.
void flushLiveServices() {
  for (const auto& w : liveServices())
    if (auto s = w.lock()) s->Flush();
}

// Lives as long as its engine (an engine service), so it never outlives the frame loop.
class AnalyticsPump final : public engine::System {
 public:
  // The engine holds a plain pointer to this object, so registration and removal are tied to its
  // lifetime, and copying is deleted to keep the pair matched.
  explicit AnalyticsPump(engine::Engine& engine) : engine_(engine) { engine_.addSystem(this); }
  ~AnalyticsPump() override { engine_.removeSystem(this); }
  AnalyticsPump(const AnalyticsPump&) = delete;
  AnalyticsPump& operator=(const AnalyticsPump&) = delete;
  void endOfFrame() override { updateLiveServices(); }
  void onQuit() override { flushLiveServices(); }

 private:
  engine::Engine& engine_;
};

std::string utcTimestamp() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // Keeps only the part below one second: 1250 ms since the epoch is second 1 and 250 ms.
  const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, int(millis));
  return buffer;
}

// Joins two 32-bit draws into 64 bits, printed as 16 hex digits with leading zeros; the buffer's
// 17th byte is the terminator. The id sets this run's events apart from those an earlier run left
// in the outbox.
std::string newRunId() {
  std::random_device device;
  const uint64_t id = (uint64_t(device()) << 32) ^ device();
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(id));
  return buffer;
}

// Invalid UTF-8 in a name or text is replaced, never allowed to stop the line.
std::string dumpLine(const json& j) {
  // Indent -1 puts everything on one line, and JSON escapes line breaks inside texts. loadOutbox
  // relies on this when it splits the file at each '\n'.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// What a failed transfer came to, in words for the log.
std::string describeFailure(long status, const std::string& error) {
  // Called only for failed requests, so a 2xx status here means that the answer began well but was
  // not completed. The excerpt keeps a long error text from flooding the log.
  const std::string what = engine::textExcerpt(error, 200);
  if (status == 0) return "no answer: " + what;
  if (status >= 200 && status <= 299)
    return "the answer broke off after status " + std::to_string(status) + ": " + what;
  if (status >= 300 && status <= 399) return "redirected: " + what;
  return "the server answered: " + what;
}

// Never through a link: a link planted at the name is left as it is, and not written to.
std::FILE* openAppend(const std::string& path, uint64_t* size = nullptr, bool truncate = false) {
  std::string why;
  std::FILE* f = engine::openStoredFileForAppend(path, truncate, why, size);
  if (!f)
    engine::Log::error("Analytics: cannot write '" + path + "' (" + why +
                       "); it is left as it is and events are not kept there");
  return f;
}

}  // namespace

// ==== the client =============================================================================

std::shared_ptr<LocalAnalyticsService> LocalAnalyticsService::Create(
    LocalAnalyticsSettings settings) {
  // The constructor is private, so make_shared cannot reach it. The object must be owned by a
  // shared_ptr from the start, since send takes weak_from_this.
  std::shared_ptr<LocalAnalyticsService> service(new LocalAnalyticsService(std::move(settings)));
  liveServices().push_back(service);
  engine::Engine::serviceOnEveryEngine<AnalyticsPump>();
  return service;
}

LocalAnalyticsService::LocalAnalyticsService(LocalAnalyticsSettings settings)
    : settings_(std::move(settings)), runId_(newRunId()) {
  // Settings filled in by hand do not pass through FromJson's checks. A batch size of 0 would make
  // send index queue_[count - 1] with a count of 0, and a bound of 0 would drop every event as it
  // arrives.
  if (settings_.batch_size == 0) settings_.batch_size = 1;
  if (settings_.max_queue == 0) settings_.max_queue = 1;
  const std::string folder = settings_.folder.empty()
                                 ? engine::Folders::persistentData() + "/analytics"
                                 : settings_.folder;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec)
    engine::Log::error("Analytics: cannot create the folder '" + folder + "': " + ec.message());
  logPath_ = folder + "/" + kLogFileName;
  oldLogPath_ = folder + "/" + kOldLogFileName;
  outboxPath_ = folder + "/" + kOutboxFileName;

  // logBytes_ carries on from the size of the existing file, so the limit counts what earlier runs
  // wrote as well.
  log_ = openAppend(logPath_, &logBytes_);

  posting_ = !settings_.endpoint.empty();
  if (posting_ && !webUrl(settings_.endpoint)) {
    engine::Log::error(
        "Analytics settings: member 'endpoint' must be an http or https URL; events are only "
        "written to the local log");
    posting_ = false;
  }
  // Without a usable endpoint the outbox is neither read nor rewritten, so events waiting there
  // stay for a run that can post them.
  if (posting_) loadOutbox();
}

LocalAnalyticsService::~LocalAnalyticsService() {
  if (log_) std::fclose(log_);
  if (outbox_) std::fclose(outbox_);
}

double LocalAnalyticsService::now() {
  using namespace std::chrono;
  // The steady clock does not jump when the device's time is changed. Its values mean something
  // only as differences, so they are used for waits and never written to an event.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void LocalAnalyticsService::LogEvent(const std::string& name) {
  record(name, nullptr);
}

void LocalAnalyticsService::LogEvent(const std::string& name,
                                     const std::vector<AnalyticsParameter>& parameters) {
  record(name, &parameters);
}

void LocalAnalyticsService::record(const std::string& name,
                                   const std::vector<AnalyticsParameter>* parameters) {
  // An event without parameters still gets an empty "params" array, so each line has the same
  // members.
  json params = json::array();
  if (parameters)
    for (const auto& p : *parameters) {
      json entry = json::object();
      entry["name"] = p.name;
      if (const auto* i = std::get_if<int64_t>(&p.value)) {
        entry["type"] = "int";
        entry["value"] = *i;
      } else if (const auto* d = std::get_if<double>(&p.value)) {
        entry["type"] = "double";
        entry["value"] = *d;
      } else {
        entry["type"] = "string";
        entry["value"] = std::get<std::string>(p.value);
      }
      params.push_back(std::move(entry));
    }
  json event = json::object();
  // The counter is raised before use, so the first event of a run ends in "-1". The id is part of
  // the stored line, so a resend carries the same one.
  event["id"] = runId_ + "-" + std::to_string(++counter_);
  event["time"] = utcTimestamp();
  event["name"] = name;
  event["params"] = std::move(params);
  std::string line = dumpLine(event);
  // The log gets the line first because enqueue takes it over by move.
  appendLog(line);
  if (posting_) enqueue(std::move(line));
}

void LocalAnalyticsService::appendLog(const std::string& line) {
  if (!log_) return;  // refused or unwritable: nothing at that name is touched
  // The extra 1 is the line break. A limit of 0 turns the rotation off, and an empty log is never
  // moved, so a single line longer than the limit is still written.
  if (settings_.max_log_bytes > 0 && logBytes_ + line.size() + 1 > settings_.max_log_bytes &&
      logBytes_ > 0) {
    // One older generation is kept; the log never grows past about twice the limit.
    std::fclose(log_);
    std::error_code ec;
    std::filesystem::rename(logPath_, oldLogPath_, ec);
    if (ec)
      engine::Log::warning("Analytics: cannot move '" + logPath_ + "' aside: " + ec.message());
    // If the move failed, the full log is still at this name, so it is emptied to keep the limit.
    // After a successful move there is nothing to cut.
    log_ = openAppend(logPath_, nullptr, /*truncate=*/bool(ec));
    logBytes_ = 0;
    if (!log_) return;
  }
  std::fputs(line.c_str(), log_);
  std::fputc('\n', log_);
  // Flushed line by line, so a crash of the process does not lose events still held in the
  // stream's buffer.
  std::fflush(log_);
  logBytes_ += line.size() + 1;
}

void LocalAnalyticsService::enqueue(std::string line) {
  // The wait is measured from the front of the queue, so later events do not restart it.
  if (queue_.empty()) oldestSince_ = now();
  if (outbox_) {
    std::fputs(line.c_str(), outbox_);
    std::fputc('\n', outbox_);
    std::fflush(outbox_);
    ++outboxLines_;
  }
  queue_.push_back(Pending{nextSeq_++, std::move(line)});
  if (queue_.size() > settings_.max_queue) {
    const size_t excess = queue_.size() - settings_.max_queue;
    // Warns at the first drop and then each time the total passes another thousand, for example
    // from 999 to 1000, so a long offline spell does not fill the log.
    if (dropped_ == 0 || (dropped_ + excess) / 1000 != dropped_ / 1000)
      engine::Log::warning("Analytics: the outbox is full (" + std::to_string(settings_.max_queue) +
                           " events); the oldest waiting events are dropped");
    // This may remove events of the batch in flight. onAnswer copes because it compares sequence
    // numbers instead of removing a fixed count.
    for (size_t i = 0; i < excess; ++i) queue_.pop_front();
    dropped_ += excess;
    oldestSince_ = now();
  }
  // The file keeps dropped lines until it holds as many again as the bound; then it is
  // rewritten, so appending stays cheap while the file stays bounded.
  if (outboxLines_ > queue_.size() + settings_.max_queue) rewriteOutbox();
}

void LocalAnalyticsService::loadOutbox() {
  std::string text, why;
  switch (engine::readStoredFile(outboxPath_, settings_.max_outbox_bytes, text, why)) {
    case engine::StoredRead::Missing:
    case engine::StoredRead::Ok:
      break;
    case engine::StoredRead::TooLarge: {
      // Far beyond what the bound lets a run leave: kept aside, not read.
      std::string error;
      const std::string aside = engine::moveFileAside(outboxPath_, &error);
      if (aside.empty()) {
        outboxUsable_ = false;
        engine::Log::error("Analytics: '" + outboxPath_ + "' is not used (" + why +
                           ") and cannot be moved aside (" + error +
                           "); events wait only in memory this run");
        return;
      }
      engine::Log::warning("Analytics: '" + outboxPath_ + "' is not read (" + why +
                           "); moved to '" + aside + "'");
      break;
    }
    default:
      // A link, a folder, a file we may not read: it may hold events of earlier runs, so it
      // is neither replaced nor written through.
      outboxUsable_ = false;
      engine::Log::error("Analytics: '" + outboxPath_ + "' cannot be used (" + why +
                         "); it is left as it is and events wait only in memory this run");
      return;
  }
  size_t lineNumber = 0;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    // A last line without a line break is still examined; if it parses as a whole event, it is
    // kept.
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + begin, end - begin);
    begin = end + 1;
    ++lineNumber;
    if (line.empty()) continue;
    json doc;
    std::string error;
    if (!engine::parseJsonText(line, doc, error, kMaxLineDepth) || !doc.is_object() ||
        !doc.contains("name")) {
      // A line cut short by a crash while it was written, or damaged on the disk.
      engine::Log::warning("Analytics: '" + outboxPath_ + "' line " + std::to_string(lineNumber) +
                           " is not an event; it is skipped");
      continue;
    }
    // Sequence numbers are given afresh in file order, as they are not stored. The text is kept as
    // it was, with the id from its own run, so a receiver can recognise a repeat.
    queue_.push_back(Pending{nextSeq_++, std::string(line)});
  }
  if (queue_.size() > settings_.max_queue) {
    const size_t excess = queue_.size() - settings_.max_queue;
    queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(excess));
    dropped_ += excess;
  }
  if (!queue_.empty()) {
    oldestSince_ = now();
    flushWanted_ = true;  // what an earlier run left goes out first
  }
  // Done even when nothing was left over: it removes skipped and excess lines, ends the file on a
  // complete line and opens the handle that enqueue appends to.
  rewriteOutbox();
}

void LocalAnalyticsService::rewriteOutbox() {
  if (!outboxUsable_) return;
  // The append handle is closed before the file is replaced and opened again afterwards; a handle
  // kept open could go on writing to the old file.
  if (outbox_) {
    std::fclose(outbox_);
    outbox_ = nullptr;
  }
  std::string data;
  for (const auto& p : queue_) {
    data += p.line;
    data += '\n';
  }
  std::string error;
  if (!engine::writeFileAtomically(outboxPath_, data, &error))
    engine::Log::error("Analytics: cannot write '" + outboxPath_ + "': " + error);
  outboxLines_ = queue_.size();
  outbox_ = openAppend(outboxPath_);
}

void LocalAnalyticsService::Flush() {
  // The wish outlasts this call: if a retry delay, a batch in flight or a lost connection holds
  // Update back, the flag stays set until send puts a batch together.
  flushWanted_ = true;
  Update();
}

void LocalAnalyticsService::Update() {
  // One batch at a time: the batch stays at the front of the queue until its answer comes, so a
  // second send would post the same events again.
  if (!posting_ || inFlight_ || queue_.empty()) return;
  const double t = now();
  if (t < nextTry_) return;
  const bool due = flushWanted_ || queue_.size() >= settings_.batch_size ||
                   t - oldestSince_ >= settings_.flush_interval;
  if (!due) return;
  if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable)
    return;  // kept in the outbox until the device is back online
  send();
}

void LocalAnalyticsService::send() {
  engine::WebClient* client = engine::WebClient::current();
  // Returns before anything is marked as in flight, so the following frames try again; the warning
  // comes only once.
  if (!client) {
    if (!warnedNoClient_)
      engine::Log::warning("Analytics: no web client runs; events wait in the outbox");
    warnedNoClient_ = true;
    return;
  }
  // With 45 events waiting and a batch size of 20, three successful posts carry 20, 20 and 5.
  const size_t count = std::min(queue_.size(), settings_.batch_size);
  std::string body = "[";
  for (size_t i = 0; i < count; ++i) {
    if (i) body += ',';
    body += queue_[i].line;
  }
  body += ']';
  // Remembers the batch by its last sequence number, not by position, because the front of the
  // queue can move while the request runs.
  const uint64_t last = queue_[count - 1].seq;
  // Set before the request is handed over, so that onAnswer's reset to 0 cannot be overwritten,
  // whenever the answer comes.
  inFlight_ = last;
  flushWanted_ = false;

  engine::WebRequestOptions options;
  options.url = settings_.endpoint;
  options.method = engine::HttpMethod::Post;
  options.headers = {{"Content-Type", "application/json"}};
  options.body = std::move(body);
  options.timeoutSeconds = settings_.timeout;
  options.caFile = settings_.ca_file;
  options.maxResponseBytes = kMaxAnswerBytes;
  // The callback holds no ownership, so a pending request does not prolong the client's life; an
  // answer that arrives after its end is ignored.
  std::weak_ptr<LocalAnalyticsService> self = weak_from_this();
  client->send(std::move(options), [self, last, count](const engine::WebResponse& r) {
    if (auto s = self.lock()) s->onAnswer(last, count, r.status, r.error);
  });
}

void LocalAnalyticsService::onAnswer(uint64_t lastSeq, size_t count, long status,
                                     const std::string& error) {
  inFlight_ = 0;
  if (!error.empty()) {
    // Only a 2xx answer to this very request takes events out; whatever else happened (no
    // answer, an answer cut short or too long, a redirect, a refusal), they wait for the next
    // try.
    ++failures_;
    // The first failure waits retry_min, and each further one doubles it. The defaults give 2, 4,
    // 8, 16, 32, 64 and then 120 seconds, as 128 is beyond the cap.
    const double delay =
        std::min(settings_.retry_max, settings_.retry_min * std::pow(2.0, failures_ - 1.0));
    nextTry_ = now() + delay;
    // Logs the first failure in a row and then every tenth, so a server that stays down does not
    // add a line for each try.
    if (failures_ == 1 || failures_ % 10 == 0)
      engine::Log::warning("Analytics: sending " + std::to_string(count) + " events failed (" +
                           describeFailure(status, error) + "); they stay in the outbox, " +
                           "trying again in " + std::to_string(int(std::ceil(delay))) + " s");
    return;
  }
  failures_ = 0;
  nextTry_ = 0;
  // If the batch held events 1 to 20 and the bound dropped 1 to 5 meanwhile, this removes 6 to 20
  // and leaves 21 onwards untouched.
  while (!queue_.empty() && queue_.front().seq <= lastSeq) {
    queue_.pop_front();
    ++sent_;
  }
  // Dating the start back by a full interval makes the remainder due at the next Update, even when
  // it is smaller than a batch.
  if (!queue_.empty()) oldestSince_ = now() - settings_.flush_interval;  // the rest goes next
  // The file still lists the events just accepted; rewriting it now keeps a restart from posting
  // them again.
  rewriteOutbox();
}

}  // namespace Quarn
