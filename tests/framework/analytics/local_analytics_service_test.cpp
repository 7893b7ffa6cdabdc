// The local client: one JSON line per event, and batches posted to a loopback server with
// retries, an outbox that survives restarts, and a bound on what waits.

#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "analytics_fixture.h"
#include "engine/platform/web_request.h"
#include "json_file.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using nlohmann::json;
using testing::AnalyticsTest;
using Clock = std::chrono::steady_clock;

// A file that cannot be opened gives an empty list, so callers that expect lines must check the
// count. Blank lines are skipped, while a damaged line makes json::parse throw and fails the test.
std::vector<json> readLines(const std::string& path) {
  std::vector<json> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(json::parse(line));
  return out;
}

// at() throws when an event has no name, so a malformed event cannot slip through as an empty
// string.
std::vector<std::string> names(const std::vector<json>& events) {
  std::vector<std::string> out;
  for (const auto& e : events) out.push_back(e.at("name").get<std::string>());
  return out;
}

// Collects posted batches; answers with the statuses queued by the test, then 200.
class CollectingServer {
 public:
  CollectingServer() {
    server_.Post("/events", [this](const httplib::Request& req, httplib::Response& res) {
      // Handlers run on the server's threads while the test thread reads the results, so every
      // access to the shared members goes through this mutex.
      std::lock_guard lock(mutex_);
      int status = 200;
      if (!statuses_.empty()) {
        status = statuses_.front();
        statuses_.pop_front();
      }
      ++requests_;
      // Refused batches are counted in requests_ but not stored. That lets a test tell how often
      // the client tried from what was accepted.
      if (status == 200) {
        contentType_ = req.get_header_value("Content-Type");
        batches_.push_back(::testing::parseJson(req.body, "a posted batch"));
      }
      res.status = status;
      res.set_content("{}", "application/json");
    });
    // Each connection carries one request, so none is left open and idle between batches or when
    // the server stops.
    server_.set_keep_alive_max_count(1);
    // Binding happens before the thread starts, so the port is already known when url() is called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop() makes the listening call return, which lets the join finish. Destroying a thread that
  // is still joinable would end the process.
  ~CollectingServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/events"; }
  // Statuses are appended and used up one per request. Queue them before logging events, or the
  // first batch may already have been answered with 200.
  void answerNext(std::initializer_list<int> statuses) {
    std::lock_guard lock(mutex_);
    statuses_.insert(statuses_.end(), statuses);
  }
  // Returns a copy, so the caller can walk through it while further batches arrive.
  std::vector<json> batches() const {
    std::lock_guard lock(mutex_);
    return batches_;
  }
  // Every accepted event's name, in arrival order.
  std::vector<std::string> received() const {
    // Takes no lock of its own, because batches() already does and a std::mutex must not be locked
    // twice by the same thread.
    std::vector<std::string> out;
    for (const auto& b : batches())
      for (const auto& e : b) out.push_back(e.at("name").get<std::string>());
    return out;
  }
  int requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  std::string contentType() const {
    std::lock_guard lock(mutex_);
    return contentType_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::deque<int> statuses_;
  std::vector<json> batches_;
  int requests_ = 0;
  std::string contentType_;
};

class LocalClientTest : public AnalyticsTest {
 protected:
  void SetUp() override {
    AnalyticsTest::SetUp();
    // The web client is advanced as an engine system, so requests progress when a test steps
    // frames.
    engine().addSystem(web_.get());
  }
  void TearDown() override {
    // The engine is given a raw pointer, so the client is taken out of it before it is destroyed.
    engine().removeSystem(web_.get());
    web_.reset();
    AnalyticsTest::TearDown();
  }
  // The times are short to keep the tests quick: a part-filled batch goes out after 0.2 s, and
  // retries wait between 0.05 s and 0.2 s. Tests that measure or provoke something else change the
  // returned copy.
  LocalAnalyticsSettings settings(size_t batch = 3) const {
    LocalAnalyticsSettings s;
    s.folder = (dir() / "analytics").string();
    s.endpoint = server.url();
    s.batch_size = batch;
    s.flush_interval = 0.2;
    s.retry_min = 0.05;
    s.retry_max = 0.2;
    return s;
  }
  // Steps frames, with a little real time between them, until `done` holds.
  template <class F>
  bool stepUntil(F done, double seconds = 10) {
    // The condition is tested before the first step, so one that already holds costs no frame. The
    // limit is in real time, and callers must assert the result, since running out of time is
    // reported by false alone.
    const auto start = Clock::now();
    while (!done()) {
      if (std::chrono::duration<double>(Clock::now() - start).count() > seconds) return false;
      step();
      // The server answers on another thread and the delays are in real time, so a loop without a
      // pause would burn through frames while nothing could happen.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  static void logNamed(AnalyticsService& s, const std::string& prefix, int count) {
    for (int i = 0; i < count; ++i) s.LogEvent(prefix + std::to_string(i));
  }
  // The end is exclusive, matching logNamed: numbered("e", 0, 7) is e0 to e6.
  static std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i < to; ++i) out.push_back(prefix + std::to_string(i));
    return out;
  }

  CollectingServer server;
  // Reset in TearDown, before the members are destroyed, so the web client is gone while the
  // server is still running.
  std::unique_ptr<engine::WebClient> web_ = std::make_unique<engine::WebClient>();
};

TEST_F(LocalClientTest, EachEventIsOneTypedLineAndNamesStayOutOfPaths) {
  LocalAnalyticsSettings s = settings();
  s.endpoint.clear();
  auto client = LocalAnalyticsService::Create(s);
  // The name looks like a path that climbs out of the folder. It must end up as plain data in the
  // line, and the directory walk below shows that no file was made from it.
  client->LogEvent("../../escape/evil");
  client->LogEvent("Level",
                   {AnalyticsParameter("n", int64_t(5000000000)), AnalyticsParameter("t", 1.5),
                    AnalyticsParameter("s", std::string("a\"b\n\xFF"))});

  // Read while the client is still alive, so a line must have reached the file by the time
  // LogEvent returns.
  const auto lines = readLines(client->logPath());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "../../escape/evil");
  EXPECT_EQ(lines[0]["params"], json::array());
  // The integer does not fit in 32 bits, the line break must stay escaped or the event would span
  // two lines, and the byte FF, which is not valid UTF-8, is replaced by U+FFFD.
  EXPECT_EQ(lines[1]["params"], json::parse(R"([
      {"name":"n","type":"int","value":5000000000},
      {"name":"t","type":"double","value":1.5},
      {"name":"s","type":"string","value":"a\"b\n\uFFFD"}])"));
  // Two events logged one after the other need different ids.
  EXPECT_NE(lines[0]["id"], lines[1]["id"]);
  EXPECT_TRUE(std::regex_match(lines[1]["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")));
  // Without an endpoint nothing waits and no other file appears.
  EXPECT_EQ(client->queued(), 0u);
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir()))
    if (e.is_regular_file()) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, (std::vector<std::string>{"events.jsonl"}));
}

TEST_F(LocalClientTest, PostsFullBatchesAndTheRestAfterTheInterval) {
  auto client = LocalAnalyticsService::Create(settings(3));
  // Seven events with a batch size of 3 go out as 3, 3 and 1. The last one does not fill a batch
  // and leaves when the flush interval has passed.
  logNamed(*client, "e", 7);
  // The server has a batch before the client hears the answer.
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 7 && client->queued() == 0; }));
  EXPECT_EQ(server.received(), numbered("e", 0, 7));
  const auto batches = server.batches();
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].size(), 3u);
  EXPECT_EQ(batches[2].size(), 1u);
  EXPECT_EQ(server.contentType(), "application/json");
  EXPECT_EQ(client->sentCount(), 7u);
  EXPECT_EQ(client->queued(), 0u);
  // Delivered events must also be gone from the file, or the next run would send them again.
  EXPECT_TRUE(readLines(client->outboxPath()).empty());
}

TEST_F(LocalClientTest, RetriesAfterFailuresWithoutLosingOrDuplicating) {
  // Four events form two batches. The first is refused three times and taken on the fourth
  // request, the second goes out with the fifth.
  server.answerNext({503, 500, 429});
  auto client = LocalAnalyticsService::Create(settings(2));
  engine::LogCapture log;
  logNamed(*client, "r", 4);
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 4; }));
  EXPECT_EQ(server.received(), numbered("r", 0, 4));
  EXPECT_EQ(server.requests(), 5);  // three failed tries, then two batches
  // The count covers failures in a row: the first accepted batch put it back to zero, so it is
  // already 0 here even if the answer to the second batch has not been heard yet.
  EXPECT_EQ(client->failureCount(), 0u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "sending 2 events failed"));
}

// With a minimum of 0.3 s and a maximum of 0.6 s the waits are 0.3, 0.6 and 0.6: the third would
// double to 1.2 and is held at the maximum.
TEST_F(LocalClientTest, TriesAreSpacedByADoublingDelay) {
  server.answerNext({503, 503, 503, 503});
  LocalAnalyticsSettings s = settings(1);
  s.retry_min = 0.3;
  s.retry_max = 0.6;
  auto client = LocalAnalyticsService::Create(s);
  client->LogEvent("slow");
  std::vector<Clock::time_point> arrivals;
  // Each pass waits for the k-th request and notes when it was seen, which gives four arrivals and
  // three gaps.
  for (int k = 1; k <= 4; ++k) {
    ASSERT_TRUE(stepUntil([&] { return server.requests() >= k; })) << k;
    arrivals.push_back(Clock::now());
  }
  const auto gap = [&](size_t i) {
    return std::chrono::duration<double>(arrivals[i] - arrivals[i - 1]).count();
  };
  // Observed a frame late at most, hence the small margin.
  EXPECT_GE(gap(1), 0.28);
  EXPECT_GE(gap(2), 0.57);
  EXPECT_GE(gap(3), 0.57);
  // The four queued refusals are used up, so the fifth request is answered with 200 and the event
  // arrives once.
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 1; }));
}

TEST_F(LocalClientTest, ARefusedBatchStaysAndIsSentAgain) {
  // A 400 is handled like a passing failure: the batch keeps its place at the front, so the order
  // holds and nothing is counted as dropped.
  server.answerNext({400});
  auto client = LocalAnalyticsService::Create(settings(2));
  engine::LogCapture log;
  logNamed(*client, "q", 4);
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 4; }));
  EXPECT_EQ(server.received(), numbered("q", 0, 4));
  EXPECT_EQ(client->droppedCount(), 0u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "the server answered: HTTP status 400"));
}

// A server that answers in the ways a transfer can go wrong after its status line, until it
// is healed; then every route takes the batch. "/other" stands for a different host.
class TroubleServer {
 public:
  TroubleServer() {
    // A local of the constructor, so the routes capture it by value; a reference would dangle once
    // the constructor returned.
    auto take = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex_);
      received_.push_back(::testing::parseJson(req.body, "a posted batch"));
      res.set_content("{}", "application/json");
    };
    server_.Post("/stall", [this, take](const httplib::Request& req, httplib::Response& res) {
      if (healed) return take(req, res);
      // A chunked answer sends status 200 and its first byte straight away and then hangs. The
      // client has seen success in the status line but gets no complete answer.
      res.set_chunked_content_provider("application/json", [this](size_t, httplib::DataSink& sink) {
        sink.write("[", 1);  // then nothing more until the client gives up
        const auto start = Clock::now();
        // Ends early once the server is healed, so neither the next try nor the destructor has to
        // sit out the three seconds.
        while (!healed && Clock::now() - start < std::chrono::seconds(3))
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
      });
    });
    server_.Post("/huge", [this, take](const httplib::Request& req, httplib::Response& res) {
      if (healed) return take(req, res);
      // One megabyte of blanks, more than the client accepts as an answer, although the status is
      // 200.
      res.set_content(std::string(1 << 20, ' '), "application/json");
    });
    server_.Post("/loop", [this, take](const httplib::Request& req, httplib::Response& res) {
      if (healed) return take(req, res);
      // Redirects to itself with the library's default status 302, so a client that followed it
      // would go round without end.
      res.set_redirect("/loop");
    });
    // The two codes differ for a client that follows them: after 302 a POST is commonly turned
    // into a GET without its body, while 307 asks for the same POST, events included, at the new
    // place.
    for (int code : {302, 307})
      server_.Post("/away" + std::to_string(code),
                   [this, take, code](const httplib::Request& req, httplib::Response& res) {
                     if (healed) return take(req, res);
                     res.set_redirect(otherHost() + "/other", code);
                   });
    // Answers 200 on purpose. A client that followed the redirect would take its events for
    // delivered, and the counter would give it away.
    server_.Post("/other", [this](const httplib::Request&, httplib::Response& res) {
      ++elsewhere;
      res.set_content("{}", "application/json");
    });
    // Where a followed 302 would land after turning into a GET.
    server_.Get("/other",
                [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~TroubleServer() {
    // Set before stop(), so a handler still waiting in "/stall" returns at once and the join is
    // not held up.
    healed = true;
    server_.stop();
    thread_.join();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Same port and same server under another host name, which is enough to make it a different host
  // for the client.
  std::string otherHost() const { return "http://localhost:" + std::to_string(port_); }
  // Counts events, not batches, so the result does not depend on how the client split them.
  size_t received() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& batch : received_) n += batch.size();
    return n;
  }
  // Written by the test and read on the server's threads while a handler is waiting, hence atomic.
  std::atomic<bool> healed{false};
  std::atomic<int> elsewhere{0};  // posts that reached the other host

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<json> received_;
};

// Events leave the outbox only on a 2xx answer to their own request; a transfer that fails
// after its status line keeps them, says what happened, and they go on the next try.
TEST_F(LocalClientTest, EventsStayUntilTheirOwnRequestIsAnswered) {
  TroubleServer trouble;
  struct Case {
    const char* path;
    const char* said;
  };
  const Case cases[] = {
      {"/stall", "the answer broke off after status 200: timed out"},
      {"/huge", "the answer broke off after status 200: response larger than"},
      {"/loop", "redirected: HTTP status 302"},
      {"/away302", "redirected: HTTP status 302"},
      {"/away307", "redirected: HTTP status 307"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    trouble.healed = false;
    // One server is used for all cases and its list keeps growing, so later counts are taken
    // relative to this one.
    const size_t before = trouble.received();
    LocalAnalyticsSettings s = settings(3);
    // The + 1 skips the leading slash. Appending "/stall" as it is would count as an absolute path
    // and replace the whole folder. A folder for each case also keeps their outboxes apart.
    s.folder = (dir() / "analytics" / (c.path + 1)).string();
    s.endpoint = trouble.url(c.path);
    // Shorter than the three seconds that "/stall" holds on, so it is the client that gives up
    // first.
    s.timeout = 0.5;
    auto client = LocalAnalyticsService::Create(s);
    engine::LogCapture log;
    logNamed(*client, "t", 3);
    // Retries keep coming while the server is in trouble, so this waits for a moment between
    // tries, after at least one failure, when the counts below are settled.
    ASSERT_TRUE(stepUntil([&] { return client->failureCount() >= 1 && !client->sending(); }));
    EXPECT_EQ(client->queued(), 3u);
    EXPECT_EQ(client->sentCount(), 0u);
    EXPECT_EQ(client->droppedCount(), 0u);
    // The file is checked as well as the queue in memory, since the file is what would survive a
    // restart.
    EXPECT_EQ(names(readLines(client->outboxPath())), numbered("t", 0, 3));
    EXPECT_TRUE(log.contains(LogLevel::Warning, std::string("sending 3 events failed (") + c.said))
        << ::testing::PrintToString(log.messages(LogLevel::Warning));
    EXPECT_FALSE(log.contains(LogLevel::Error, "refused"));
    EXPECT_EQ(trouble.elsewhere, 0) << "the body went to another host";

    trouble.healed = true;
    ASSERT_TRUE(stepUntil([&] { return client->queued() == 0; }));
    // Exactly three more: the failed tries left nothing behind on the server, and the successful
    // one was not repeated.
    EXPECT_EQ(trouble.received(), before + 3);
    EXPECT_EQ(client->sentCount(), 3u);
  }
}

// The log and the outbox are the client's own files: a link planted at either name is left as
// it is and never written through, with an error line; the events still go out.
TEST_F(LocalClientTest, FilesThatAreLinksAreNeitherFollowedNorReplaced) {
  // Each file gets its turn as the link while the other is an ordinary file, so each of the two
  // must be guarded by itself.
  for (const char* name :
       {LocalAnalyticsService::kLogFileName, LocalAnalyticsService::kOutboxFileName}) {
    SCOPED_TRACE(name);
    const auto folder = dir() / "analytics" / name;
    const auto target = dir() / (std::string("system-") + name);
    std::filesystem::create_directories(folder);
    std::ofstream(target) << "root:x:0:0\n";
    // The link exists before the client is created, so it is met when the client first opens its
    // files.
    std::filesystem::create_symlink(target, folder / name);
    LocalAnalyticsSettings s = settings(2);
    s.folder = folder.string();
    engine::LogCapture log;
    {
      // The client is destroyed at the end of this block, so anything it writes on closing is
      // included in the checks that follow.
      auto client = LocalAnalyticsService::Create(s);
      logNamed(*client, std::string(name) + "-", 2);
      ASSERT_TRUE(stepUntil([&] { return client->queued() == 0; }));
    }
    EXPECT_TRUE(log.contains(LogLevel::Error, "it is a symbolic link"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / name));
    std::ifstream in(target);
    // Unchanged content shows that nothing was written through the link; the check before it shows
    // that the link was not replaced by a file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "root:x:0:0\n");
  }
  // Two events for each of the two names. The server is shared by both passes, so the total is
  // checked once at the end.
  EXPECT_EQ(server.received().size(), 4u);
}

// Runs `check` in a child process that has given up the rights of the super-user (so that file
// permissions hold for it); true when it returned true there.
bool asUnprivilegedUser(const std::function<bool()>& check) {
  // Giving up the rights cannot be undone within a process, so it happens in a child and the test
  // itself keeps them.
  const pid_t child = fork();
  if (child == 0) {
    // The group has to change first: after setuid the process would no longer be allowed to change
    // it. If either call fails the child exits with 2, which the parent reads as false.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    // _exit skips destructors and exit handlers. A normal exit would run the test program's own
    // cleanup a second time, in the child.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that was ended by a signal has no exit status and counts as a failure, not as a passed
  // check.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An outbox the run may not read still holds an earlier run's events: it is reported and left
// untouched, not replaced by an empty one.
TEST_F(LocalClientTest, AnOutboxThatCannotBeReadIsReportedAndKept) {
  const auto folder = dir() / "analytics";
  std::filesystem::create_directories(folder);
  const auto outbox = folder / LocalAnalyticsService::kOutboxFileName;
  std::string earlier;
  for (int i = 0; i < 24; ++i)
    earlier += json{{"id", "x-" + std::to_string(i)},
                    {"time", "t"},
                    {"name", "e"},
                    {"params", json::array()}}
                   .dump() +
               "\n";
  std::ofstream(outbox) << earlier;
  std::filesystem::permissions(dir(), std::filesystem::perms::all);
  // The folders are opened up so that the child can enter them and write there. The outbox itself
  // is then the one thing it is denied.
  std::filesystem::permissions(folder, std::filesystem::perms::all);
  std::filesystem::permissions(outbox, std::filesystem::perms::none);
  // Offline, so the client does not try to send and the queue count stays put.
  engine::Application::setInternetReachability(engine::NetworkReachability::NotReachable);

  LocalAnalyticsSettings s = settings(2);
  // Expectations that failed in the child would not reach the parent's report, so the check
  // returns a single bool instead.
  EXPECT_TRUE(asUnprivilegedUser([&] {
    engine::LogCapture log;
    {
      auto client = LocalAnalyticsService::Create(s);
      client->LogEvent("fresh");
      // One event and not 25: the earlier ones could not be loaded and must not be made up or
      // counted.
      if (client->queued() != 1) return false;
    }
    // Looked at after the client is gone, so messages from its shutdown are covered too.
    return log.contains(LogLevel::Error, "Permission denied") &&
           log.contains(LogLevel::Error, "it is left as it is");
  }));
  // Read permission is given back so that the parent can compare the bytes even when it does not
  // run as the super-user.
  std::filesystem::permissions(outbox, std::filesystem::perms::owner_read);
  std::ifstream in(outbox);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), earlier);
}

TEST_F(LocalClientTest, AnOutboxBeyondItsSizeLimitIsMovedAsideUnread) {
  const auto folder = dir() / "analytics";
  std::filesystem::create_directories(folder);
  // A well-formed event of more than 4096 bytes against a limit of 1024, so its size is the sole
  // ground for rejecting it.
  const std::string huge =
      R"({"id":"x-1","time":"t","name":")" + std::string(4096, 'h') + R"(","params":[]})" + "\n";
  std::ofstream(folder / LocalAnalyticsService::kOutboxFileName) << huge;
  LocalAnalyticsSettings s = settings(1);
  s.max_outbox_bytes = 1024;
  engine::LogCapture log;
  auto client = LocalAnalyticsService::Create(s);
  EXPECT_EQ(client->queued(), 0u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "outbox.jsonl.corrupt"));
  std::ifstream in(folder / "outbox.jsonl.corrupt");
  // Moved with its content intact, so the events can still be recovered by hand.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), huge);
  // Setting the old file aside must leave a working client: a new event still gets through.
  client->LogEvent("fresh");
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 1; }));
}

TEST_F(LocalClientTest, NothingIsLostAcrossARestartWhileOffline) {
  engine::Application::setInternetReachability(engine::NetworkReachability::NotReachable);
  {
    auto first = LocalAnalyticsService::Create(settings(2));
    logNamed(*first, "o", 5);
    // Thirty frames with full batches waiting, and no request may be made while the network is
    // unreachable.
    step(30);
    EXPECT_EQ(server.requests(), 0);
    EXPECT_EQ(first->queued(), 5u);
  }  // the run ends offline
  EXPECT_EQ(names(readLines((dir() / "analytics" / "outbox.jsonl").string())), numbered("o", 0, 5));

  engine::Application::setInternetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
  auto second = LocalAnalyticsService::Create(settings(2));
  // The queue is filled from the file during Create, before any event of this run.
  EXPECT_EQ(second->queued(), 5u);
  // Logged after the restart, so it has to arrive behind the five older events.
  second->LogEvent("fresh");
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 6; }));
  EXPECT_EQ(server.received(), (std::vector<std::string>{"o0", "o1", "o2", "o3", "o4", "fresh"}));
  // The log holds every event of both runs.
  EXPECT_EQ(readLines(second->logPath()).size(), 6u);
}

TEST_F(LocalClientTest, TheOutboxIsBoundedAndKeepsTheNewest) {
  engine::Application::setInternetReachability(engine::NetworkReachability::NotReachable);
  LocalAnalyticsSettings s = settings(2);
  s.max_queue = 5;
  {
    auto client = LocalAnalyticsService::Create(s);
    engine::LogCapture log;
    logNamed(*client, "b", 40);
    EXPECT_EQ(client->queued(), 5u);
    // Of 40 events 5 stay, so 35 were dropped, the oldest first.
    EXPECT_EQ(client->droppedCount(), 35u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "the outbox is full (5 events)"));
    // The file is rewritten before it holds twice the bound.
    EXPECT_LE(readLines(client->outboxPath()).size(), 10u);
    EXPECT_EQ(readLines(client->logPath()).size(), 40u);  // the log keeps everything
  }
  engine::Application::setInternetReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
  auto next = LocalAnalyticsService::Create(s);
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 5; }));
  // The file may hold up to ten lines, yet the next run must send just the newest five, b35 to
  // b39, and none of the dropped ones.
  EXPECT_EQ(server.received(), numbered("b", 35, 40));
}

TEST_F(LocalClientTest, ADamagedOutboxLineIsSkippedWithItsLineNumber) {
  std::filesystem::create_directories(dir() / "analytics");
  std::ofstream(dir() / "analytics" / "outbox.jsonl")
      << R"({"id":"x-1","time":"t","name":"kept","params":[]})"
      << "\n"
      << R"({"id":"x-2","time":"t","na)"
      << "\n";  // cut short by a crash
  engine::LogCapture log;
  // A batch of 5 is not filled by one event, so the recovered event goes out when the flush
  // interval has passed.
  auto client = LocalAnalyticsService::Create(settings(5));
  EXPECT_EQ(client->queued(), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "outbox.jsonl' line 2 is not an event"));
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 1; }));
  EXPECT_EQ(server.received(), (std::vector<std::string>{"kept"}));
}

TEST_F(LocalClientTest, TheLogMovesAsideBeyondItsLimit) {
  LocalAnalyticsSettings s = settings();
  s.endpoint.clear();
  s.max_log_bytes = 1000;
  auto client = LocalAnalyticsService::Create(s);
  logNamed(*client, "l", 30);
  const auto current = readLines(client->logPath());
  // The full log is renamed and a new one is begun. Both files parse line by line, so no event is
  // split between them.
  const auto old = readLines((dir() / "analytics" / "events.1.jsonl").string());
  EXPECT_LE(std::filesystem::file_size(client->logPath()), 1000u);
  EXPECT_FALSE(old.empty());
  // The newest event is in the current file, not in the one set aside.
  EXPECT_EQ(current.back()["name"], "l29");
}

TEST(LocalAnalyticsSettingsTest, BadMembersKeepTheirDefaultsAndAreNamed) {
  std::vector<std::string> problems;
  const auto s = LocalAnalyticsSettings::FromJson(
      R"({"endpoint": "ftp://host/x", "batch_size": 0, "max_queue": "many",
          "flush_interval": 1.5, "retry_min": -1})",
      "AnalyticsSettings", &problems);
  // Each bad member falls back to its default by itself; the valid flush_interval in the same text
  // is still taken.
  EXPECT_EQ(s.endpoint, "");
  EXPECT_EQ(s.batch_size, 20u);
  EXPECT_EQ(s.max_queue, 2000u);
  EXPECT_EQ(s.flush_interval, 1.5);
  EXPECT_EQ(s.retry_min, 2);
  ASSERT_EQ(problems.size(), 4u);
  for (const char* member : {"'endpoint'", "'batch_size'", "'max_queue'", "'retry_min'"})
    EXPECT_NE(std::find_if(problems.begin(), problems.end(),
                           [&](const std::string& p) {
                             // rfind with position 0 tests for a prefix: every message has to
                             // begin with the name of the source and mention the member in quotes.
                             return p.find(member) != std::string::npos &&
                                    p.rfind("AnalyticsSettings", 0) == 0;
                           }),
              problems.end())
        << member;
  problems.clear();
  LocalAnalyticsSettings::FromJson("[1,", "AnalyticsSettings", &problems);
  // Text that is not JSON at all is one problem, without a further one for each member.
  EXPECT_EQ(problems.size(), 1u);
}

// The whole road on a phone: the manager, the back end, the local client and the server.
TEST_F(LocalClientTest, APhoneSessionReachesTheLogAndTheServer) {
  onPhone();
  UseSettings("{}");
  // Has to be in place before the startup routines run, because they create the client from these
  // settings.
  std::ofstream(dir() / "assets" / "Resources" / "AnalyticsSettings.json") << json{
      {"folder", (dir() / "analytics").string()},
      {"endpoint", server.url()},
      {"flush_interval", 0.1}}.dump();
  // A fixed draw in place of the random one, so the outcome does not change from run to run.
  AnalyticsFirebase::SetRandomDraw([](int32_t) { return 1; });
  RegisterAnalyticsStartupRoutines();
  StartupRoutines::Run(StartupPhase::AfterFirstScene);
  AnalyticsManager::Log("Aviary Buy_Cat");
  // Changing the active scene is what produces the second event, screen_view, without any explicit
  // call to log it.
  engine().setActiveScene(engine().createScene("Shop"));
  // Two events are below the default batch size of 20, so they leave together with the flush
  // interval of 0.1 s.
  ASSERT_TRUE(stepUntil([&] { return server.received().size() == 2; }));
  EXPECT_EQ(server.received(), (std::vector<std::string>{"Aviary Buy_Cat", "screen_view"}));
  const auto lines = readLines((dir() / "analytics" / "events.jsonl").string());
  ASSERT_EQ(lines.size(), 2u);
  // The scene's name travels as the second parameter, so this check depends on the order of the
  // parameters too.
  EXPECT_EQ(lines[1]["params"][1],
            (json{{"name", "screen_name"}, {"type", "string"}, {"value", "Shop"}}));
}

}  // namespace
}  // namespace Quarn
