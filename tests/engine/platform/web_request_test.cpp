// Web requests against a local server on the loopback interface: results arrive only through
// the frame loop, errors are errors, and shutdown never hangs.

#include <httplib.h>

#include <chrono>
#include <thread>

#include "engine_fixture.h"
#include "platform_test_support.h"

namespace engine::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Measured on the steady clock, so a change of the system time cannot shorten or stretch the
// limits checked below.
double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

constexpr size_t kLargeSize = 8u << 20;  // bytes

// Routes shared by the plain and the TLS server.
void addRoutes(httplib::Server& s, std::atomic<bool>& release) {
  s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("hello", "text/plain");
  });
  s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("no such page", "text/plain");
  });
  s.Get("/redirect", [](const httplib::Request& req, httplib::Response& res) {
    res.set_redirect(req.get_param_value("to"));
  });
  // n more redirects to itself, then to /ok.
  s.Get("/hop", [](const httplib::Request& req, httplib::Response& res) {
    // The last hop, n = 0, goes to /ok and counts as a redirect too: n=2 gives n=1, n=0, /ok,
    // which is three redirects, and n=3 gives four.
    const int n = std::stoi(req.get_param_value("n"));
    res.set_redirect(n > 0 ? "/hop?n=" + std::to_string(n - 1) : "/ok");
  });
  s.Post("/moved", [](const httplib::Request& req, httplib::Response& res) {
    // Status 307 asks a client to repeat the same method and body at the new address, so a client
    // that obeyed would send the post's body on.
    res.set_redirect(req.get_param_value("to"), 307);
  });
  s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_header("X-Seen-Token", req.get_header_value("X-Token"));
    res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
  });
  // Answers only when the test lets it (or after a few seconds).
  s.Get("/slow", [&release](const httplib::Request&, httplib::Response& res) {
    // The wait is bounded, so a test that never sets the flag still gets its handler thread back
    // after about 3 seconds.
    const auto start = Clock::now();
    while (!release && secondsSince(start) < 3)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    res.set_content("late", "text/plain");
  });
  // A large body sent in slices, slowly enough for progress to be seen on several frames.
  s.Get("/large", [](const httplib::Request&, httplib::Response& res) {
    res.set_content_provider(kLargeSize, "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               // At most 256 KiB a slice, so 8 MiB takes at least 32 slices; with
                               // 4 ms of sleep before each, the transfer lasts at least 128 ms.
                               std::string slice(std::min<size_t>(length, 256 << 10), '\0');
                               // The pattern depends on the absolute offset, not on the slice, so
                               // the test can compute a byte by itself: byte 12345 is 12345 * 31 %
                               // 251 = 171.
                               for (size_t i = 0; i < slice.size(); ++i)
                                 slice[i] = char((offset + i) * 31 % 251);
                               std::this_thread::sleep_for(std::chrono::milliseconds(4));
                               return sink.write(slice.data(), slice.size());
                             });
  });
}

// Runs an httplib server on its own thread for as long as the object lives. Routes are added
// before the thread starts, and the constructor returns only once the server is running, so a test
// can send at once and the destructor's stop() meets a server that is already listening.
struct LocalServer {
  explicit LocalServer(std::unique_ptr<httplib::Server> s) : server(std::move(s)) {
    addRoutes(*server, release);
    // One request per connection: stopping never waits for an idle keep-alive connection.
    server->set_keep_alive_max_count(1);
    // The system picks a free port, so servers can run side by side. Binding comes before the
    // thread starts, so the port is known when the constructor returns.
    port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
    while (!server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    // Set before stopping: a /slow handler still waiting would otherwise hold up the join until
    // its own 3 seconds have passed.
    release = true;
    server->stop();
    thread.join();
  }
  std::unique_ptr<httplib::Server> server;
  // Atomic because the test thread sets it while handler threads poll it.
  std::atomic<bool> release{false};
  int port = 0;
  std::thread thread;
};

WebRequestOptions requestTo(const std::string& url, const std::string& caFile = {}) {
  WebRequestOptions o;
  o.url = url;
  o.caFile = caFile;
  return o;
}

// Gives a test a local server and a WebClient registered as an engine system. Requests run in the
// background while step() runs frames, and it is during those frames that results and callbacks
// reach the test thread. Callbacks can therefore change a test's local variables without a lock.
class WebRequestTest : public EngineTest {
 protected:
  void SetUp() override {
    resetPlatform();
    EngineTest::SetUp();
    engine().addSystem(client.get());
  }
  void TearDown() override {
    // The engine was given a raw pointer, so the client is taken out of the engine before it is
    // destroyed.
    engine().removeSystem(client.get());
    client.reset();
    EngineTest::TearDown();
  }
  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(http.port) + path;
  }
  // Steps frames (with a little real time between them) until the request is done.
  bool stepUntilDone(const WebRequest& r, double seconds = 10) {
    const auto start = Clock::now();
    while (!r.isDone() && secondsSince(start) < seconds) {
      step();
      // Frames alone could spin through faster than the network answers; the pause gives the
      // worker and server threads time to run.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return r.isDone();
  }

  // Declared before the client, so the server is up before a client exists and is destroyed after
  // it.
  LocalServer http{std::make_unique<httplib::Server>()};
  std::unique_ptr<WebClient> client = std::make_unique<WebClient>();
};

TEST_F(WebRequestTest, ResultsArriveOnlyDuringAFrame) {
  int calls = 0;
  std::thread::id callbackThread;
  auto request = client->get(url("/ok"), [&](const WebResponse& r) {
    ++calls;
    callbackThread = std::this_thread::get_id();
    EXPECT_TRUE(r.ok()) << r.error;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the worker is done by now
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(calls, 0);

  ASSERT_TRUE(stepUntilDone(*request));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(request->response().status, 200);
  EXPECT_EQ(request->response().body, "hello");
  // The server sends the name as Content-Type; asking in lower case shows that the lookup ignores
  // case.
  EXPECT_EQ(request->response().header("content-type"), "text/plain");
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  EXPECT_EQ(client->pendingCount(), 0u);
  // Further frames must not deliver the same result again.
  step(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(WebRequestTest, StatusOutside2xxIsAnErrorWithTheBodyKept) {
  auto request = client->get(url("/missing"));
  ASSERT_TRUE(stepUntilDone(*request));
  const WebResponse& r = request->response();
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.error, "HTTP status 404");
  EXPECT_EQ(r.body, "no such page");
}

TEST_F(WebRequestTest, RedirectsAreFollowed) {
  auto request =
      client->get(url("/redirect?to=") + httplib::detail::encode_query_param(url("/ok")));
  ASSERT_TRUE(stepUntilDone(*request));
  EXPECT_TRUE(request->response().ok()) << request->response().error;
  EXPECT_EQ(request->response().body, "hello");
}

// Redirects stay where the request was sent: same scheme, host and port, a few at most, and
// never for a post (its body would go to the new address).
TEST_F(WebRequestTest, RedirectsOnlyToTheSameHostAndNeverForAPost) {
  // Another name for the same loopback server. A client that followed the redirect would reach /ok
  // and succeed, so the failure expected below comes from the host check.
  const std::string otherHost = "http://localhost:" + std::to_string(http.port);
  struct Case {
    const char* name;
    WebRequestOptions options;
    bool followed;
    const char* why;  // in the error when not followed
  };
  WebRequestOptions post =
      requestTo(url("/moved?to=") + httplib::detail::encode_query_param(url("/echo")));
  post.method = HttpMethod::Post;
  post.body = "secret";
  const Case cases[] = {
      {"three hops", requestTo(url("/hop?n=2")), true, ""},
      {"four hops", requestTo(url("/hop?n=3")), false, "more than 3 redirects"},
      {"another host",
       requestTo(url("/redirect?to=") + httplib::detail::encode_query_param(otherHost + "/ok")),
       false, "another scheme or host"},
      {"a post", post, false, "a POST is never redirected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = client->send(c.options);
    ASSERT_TRUE(stepUntilDone(*request));
    const WebResponse& r = request->response();
    if (c.followed) {
      EXPECT_TRUE(r.ok()) << r.error;
      EXPECT_EQ(r.body, "hello");
      continue;
    }
    EXPECT_FALSE(r.ok());
    // A refused redirect still reports the 3xx status it stopped at, next to the error that says
    // why.
    EXPECT_GE(r.status, 300);
    EXPECT_LE(r.status, 399);
    EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    // /echo returns the body it was sent, so finding the text here would mean that the post had
    // been repeated there.
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
  }
  // The same rules on the caller's thread.
  const WebResponse fetched = WebClient::fetch(cases[1].options);
  // fetch() returns the finished response itself, with no frame stepped. The indexes rely on the
  // table's order: 1 is the four-hop case, 0 the three-hop one.
  EXPECT_NE(fetched.error.find("more than 3 redirects"), std::string::npos) << fetched.error;
  EXPECT_TRUE(WebClient::fetch(cases[0].options).ok());
}

TEST_F(WebRequestTest, PostSendsBodyAndHeaders) {
  WebRequestOptions o;
  o.url = url("/echo");
  o.method = HttpMethod::Post;
  o.body = R"({"event":"level_up","value":3})";
  o.headers = {{"Content-Type", "application/json"}, {"X-Token", "abc 123"}};
  auto request = client->send(o);
  ASSERT_TRUE(stepUntilDone(*request));
  ASSERT_TRUE(request->response().ok()) << request->response().error;
  // /echo answers with the content type, a bar and the body, so one comparison covers both the
  // header and the exact bytes sent.
  EXPECT_EQ(request->response().body, "application/json|" + o.body);
  EXPECT_EQ(request->response().header("X-Seen-Token"), "abc 123");
}

TEST_F(WebRequestTest, RequestsThatCannotStartFailOnTheNextFrame) {
  struct Case {
    WebRequestOptions options;
    std::string error;
  };
  WebRequestOptions injected;
  injected.url = url("/ok");
  // The line break inside the value would end this header and start a second one, so the request
  // has to be refused rather than sent.
  injected.headers = {{"X-A", "1\r\nX-Injected: yes"}};
  const Case cases[] = {
      {requestTo("file:///etc/passwd"), "only http and https URLs can be requested"},
      {requestTo("ftp://127.0.0.1/x"), "only http and https URLs can be requested"},
      {requestTo(url("/ok") + " x"), "the URL contains spaces or line breaks"},
      {injected, "request header 'X-A' is not a valid header line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.url);
    auto request = client->send(c.options);
    // Even a request refused at once is not done when send() returns, so callers see one order of
    // events; a single frame then delivers the error.
    EXPECT_FALSE(request->isDone());
    step();
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->response().error, c.error);
  }
}

TEST_F(WebRequestTest, TimeOutEndsTheRequest) {
  WebRequestOptions o;
  o.url = url("/slow");
  o.timeoutSeconds = 0.2;
  const auto start = Clock::now();
  auto request = client->send(o);
  ASSERT_TRUE(stepUntilDone(*request, 5));
  // The limit lies between the 0.2 second timeout and the 3 seconds /slow may take, so passing it
  // means the timeout ended the request and not the late answer.
  EXPECT_LT(secondsSince(start), 1.5);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test that
  // leaves the rest of the message open.
  EXPECT_EQ(request->response().error.rfind("timed out", 0), 0u) << request->response().error;
}

TEST_F(WebRequestTest, LargeBodyReportsProgressFrameByFrame) {
  std::vector<std::pair<uint64_t, int64_t>> progress;
  std::vector<float> seen;
  auto request = client->send(requestTo(url("/large")), {}, [&](uint64_t received, int64_t total) {
    progress.emplace_back(received, total);
  });
  const auto start = Clock::now();
  // Steps by hand instead of through stepUntilDone() because the progress has to be sampled after
  // each frame.
  while (!request->isDone() && secondsSince(start) < 20) {
    step();
    seen.push_back(request->downloadProgress());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(request->isDone());
  ASSERT_TRUE(request->response().ok()) << request->response().error;
  const std::string& body = request->response().body;
  // Asserted, not just expected, because the loop below indexes up to the last byte.
  ASSERT_EQ(body.size(), kLargeSize);
  for (size_t i : {size_t(0), size_t(12345), kLargeSize - 1})
    EXPECT_EQ(body[i], char(i * 31 % 251)) << "byte " << i;

  ASSERT_GE(progress.size(), 3u) << "progress seen on a few frames at least";
  // Equal neighbours are allowed: a frame may pass without new bytes, but the count must not go
  // back.
  for (size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i].first, progress[i - 1].first);
  EXPECT_EQ(progress.back(), (std::pair<uint64_t, int64_t>{kLargeSize, int64_t(kLargeSize)}));
  EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0 && p < 1; }));
}

TEST_F(WebRequestTest, AProgressCallbackMaySendMoreRequests) {
  std::vector<std::shared_ptr<WebRequest>> more;
  int answered = 0;
  auto large = client->send(requestTo(url("/large")), {}, [&](uint64_t, int64_t) {
    // Progress is reported repeatedly; the guard lets only the first report send the batch.
    if (!more.empty()) return;
    for (int i = 0; i < 16; ++i)  // enough to move the client's list of pending requests
      more.push_back(
          client->get(url("/ok"), [&](const WebResponse& r) { answered += r.body == "hello"; }));
  });
  auto slow = client->get(url("/slow"));  // still pending after the large one meanwhile
  ASSERT_TRUE(stepUntilDone(*large, 20));
  ASSERT_EQ(more.size(), 16u);
  // Released only after the large request is done, so the slow one stays in the pending list while
  // the callback adds to it.
  http.release = true;
  ASSERT_TRUE(stepUntilDone(*slow, 5));
  for (auto& r : more) ASSERT_TRUE(stepUntilDone(*r, 5));
  EXPECT_EQ(answered, 16);
  EXPECT_EQ(client->pendingCount(), 0u);
}

TEST_F(WebRequestTest, CancelEndsARunningRequestQuickly) {
  std::string error;
  auto request = client->get(url("/slow"), [&](const WebResponse& r) { error = r.error; });
  step(2);
  const auto start = Clock::now();
  request->cancel();
  // Cancelling does not finish the request on the spot; the result still arrives through a frame,
  // and the callback runs with the error.
  ASSERT_TRUE(stepUntilDone(*request, 2));
  EXPECT_LT(secondsSince(start), 0.5);
  EXPECT_EQ(error, "cancelled");
}

TEST_F(WebRequestTest, ShutdownWithRequestsInFlightDoesNotHang) {
  int calls = 0;
  auto a = client->get(url("/slow"), [&](const WebResponse&) { ++calls; });
  auto b = client->get(url("/large"), [&](const WebResponse&) { ++calls; });
  step(2);
  // Leaves time for both transfers to get under way. Neither is finished yet: /large needs at
  // least 128 ms and /slow waits for its flag.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = Clock::now();
  engine().removeSystem(client.get());
  client.reset();
  EXPECT_LT(secondsSince(start), 0.5);
  // Destroying the client drops the pending callbacks instead of running them.
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(a->isDone());  // handles stay valid after the client is gone
  EXPECT_EQ(a->response().status, 0);
  // TearDown() removes and destroys a client, so the test puts a fresh one in place.
  client = std::make_unique<WebClient>();
  engine().addSystem(client.get());
}

// ---- TLS ------------------------------------------------------------------------------------

// A self-signed certificate for 127.0.0.1 and localhost, made for this test only.
struct SelfSignedCertificate {
  explicit SelfSignedCertificate(const ScratchDir& dir)
      : cert(dir / "cert.pem"), key(dir / "key.pem") {
    const std::string cmd =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
        " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost"
        " -keyout '" +
        key + "' -out '" + cert + "' >/dev/null 2>&1";
    ok = std::system(cmd.c_str()) == 0 && exists(cert) && exists(key);
  }
  std::string cert, key;
  bool ok = false;
};

TEST_F(WebRequestTest, HttpsWithATrustedSelfSignedCertificate) {
  // Declared first so that the certificate files outlast the server and the requests that use
  // them.
  ScratchDir dir;
  SelfSignedCertificate certificate(dir);
  ASSERT_TRUE(certificate.ok) << "the openssl command could not make a certificate";
  LocalServer https{
      std::make_unique<httplib::SSLServer>(certificate.cert.c_str(), certificate.key.c_str())};
  ASSERT_TRUE(https.server->is_valid());
  const std::string address = "https://127.0.0.1:" + std::to_string(https.port) + "/ok";

  // A self-signed certificate is its own issuer, so the same file serves as the list of accepted
  // authorities.
  auto trusted = client->send(requestTo(address, certificate.cert));
  // A secure request does not follow a redirect down to plain http.
  auto downgraded =
      client->send(requestTo("https://127.0.0.1:" + std::to_string(https.port) +
                                 "/redirect?to=" + httplib::detail::encode_query_param(url("/ok")),
                             certificate.cert));
  // Without the test's certificate the system's list does not know it: verification fails.
  auto untrusted = client->send(requestTo(address));
  // The three requests were sent before any frame was stepped, so waiting for one also moves the
  // others along.
  ASSERT_TRUE(stepUntilDone(*trusted));
  ASSERT_TRUE(stepUntilDone(*untrusted));
  ASSERT_TRUE(stepUntilDone(*downgraded));

  EXPECT_TRUE(trusted->response().ok()) << trusted->response().error;
  EXPECT_EQ(trusted->response().body, "hello");
  EXPECT_FALSE(downgraded->response().ok());
  // The status shows that the TLS exchange worked and that it was the redirect that was refused.
  EXPECT_EQ(downgraded->response().status, 302);
  EXPECT_NE(downgraded->response().error.find("http"), std::string::npos)
      << downgraded->response().error;
  EXPECT_FALSE(untrusted->response().ok());
  // Verification fails during the handshake, before any HTTP response exists, so the status stays
  // 0.
  EXPECT_EQ(untrusted->response().status, 0);
  EXPECT_NE(untrusted->response().error.find("certificate"), std::string::npos)
      << untrusted->response().error;
}

}  // namespace
}  // namespace engine::testing
