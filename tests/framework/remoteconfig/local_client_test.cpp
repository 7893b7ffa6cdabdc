// The local client against a server on the loopback interface (plain and TLS): the previous
// run's values activated first, then the fetched ones; every failure completes and keeps the
// current values; broken input is reported by source, never quoted.

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "engine/core/log.h"
#include "loopback_server.h"
#include "remote_config_fixture.h"

namespace Quarn {
namespace {

using engine::LogLevel;
using testing::LoopbackServer;
using testing::RemoteConfigTest;
namespace fs = std::filesystem;

constexpr const char* kSecret = "s3cr3t-token";  // in bodies; must never reach the log

// Each client built here works on the same stored file, so a later client in one test plays the
// next run of the game. A test writes that file with storePreviousRun(), activates, fetches, and
// then compares the values in memory, the file and the captured log. GoogleTest makes a new
// fixture object for each test, so the server and completedOnMain start anew.
class RemoteConfigLocalClientTest : public RemoteConfigTest {
 protected:
  std::string storedFile() const { return (dir() / "home" / "remote_settings.json").string(); }
  void storePreviousRun(const std::string& text) {
    fs::create_directories(dir() / "home");
    std::ofstream(storedFile(), std::ios::binary) << text;
  }
  std::shared_ptr<LocalRemoteConfigClient> client(const std::string& source, double timeout = 5,
                                                  std::string caFile = {}) {
    RemoteConfigSettings s;
    s.source = source;
    s.timeout = timeout;
    s.ca_file = std::move(caFile);
    return std::make_shared<LocalRemoteConfigClient>(s, storedFile());
  }
  // Runs one operation and waits for its completion (bounded); records its thread.
  bool run(void (RemoteConfigClient::*operation)(RemoteConfigClient::Completion),
           RemoteConfigClient& c) {
    // completedOnMain is written before set_value(), and get() returns after it, so the test
    // thread reads the flag without a lock. The lambda captures these locals by reference, so the
    // completion has to come before run() returns.
    std::promise<bool> done;
    auto result = done.get_future();
    (c.*operation)([&](bool ok) {
      completedOnMain = completedOnMain || NextFrameCall::IsMainThread();
      done.set_value(ok);
    });
    EXPECT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    return result.get();
  }
  bool activate(RemoteConfigClient& c) { return run(&RemoteConfigClient::ActivateAsync, c); }
  bool fetch(RemoteConfigClient& c) { return run(&RemoteConfigClient::FetchAndActivateAsync, c); }
  // Gives an empty text when the file does not exist, which is what the cases without a previous
  // run expect after a failed fetch.
  std::string stored() const {
    std::ifstream in(storedFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool logQuotes(const engine::LogCapture& log, const std::string& text) const {
    for (const engine::LogEntry& e : log.entries())
      if (e.message.find(text) != std::string::npos) return true;
    return false;
  }

  LoopbackServer http{std::make_unique<httplib::Server>()};
  bool completedOnMain = false;
};

TEST_F(RemoteConfigLocalClientTest, ActivateThenFetchEachSucceedingOrFailing) {
  const std::string previous = R"({"old": "1", "shared": "before"})";
  // Five top-level keys, with only "shared" in common with the previous run's two. A fetch
  // replaces the values and does not merge them: 5 keys remain afterwards, where a merge would
  // leave 6 because of "old".
  const std::string served = R"({"shared": "after", "n": 3, "flag": true, "token": ")" +
                             std::string(kSecret) + R"(", "o": {"a": 1}})";
  struct Case {
    const char* name;
    bool hasPrevious;
    int status;
    std::string body;
    bool fetched;        // the fetch succeeds
    size_t keys;         // afterwards
    const char* shared;  // the value of "shared" afterwards
    bool warning;        // one warning naming the source
  };
  // The status decides before the body: a 500 with a well-formed body fails without a warning,
  // while a 200 with an unusable body fails with one. The truncated body keeps 40 of 81 characters
  // and so ends right after "flag": true, with no closing brace. The array is valid JSON but has
  // no keys, so it counts as broken too.
  const Case cases[] = {
      {"no previous run, served", false, 200, served, true, 5, "after", false},
      {"previous run, served", true, 200, served, true, 5, "after", false},
      {"previous run, server error", true, 500, served, false, 2, "before", false},
      {"no previous run, server error", false, 500, served, false, 0, "", false},
      {"previous run, malformed body", true, 200, R"({"shared": ")" + std::string(kSecret), false,
       2, "before", true},
      {"previous run, truncated body", true, 200, served.substr(0, served.size() / 2), false, 2,
       "before", true},
      {"previous run, not an object", true, 200, R"(["shared", 1])", false, 2, "before", true},
      {"previous run, empty body", true, 200, "", false, 2, "before", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one directory, and a successful fetch writes this file, so without the
    // removal a case would start with the values of the one before it.
    fs::remove(storedFile());
    if (c.hasPrevious) storePreviousRun(previous);
    http.answer(c.status, c.body);
    auto values = client(http.url("/values"));
    engine::LogCapture log;
    EXPECT_EQ(activate(*values), c.hasPrevious);
    EXPECT_EQ(values->KeyCount(), c.hasPrevious ? 2u : 0u);
    EXPECT_EQ(fetch(*values), c.fetched);
    EXPECT_EQ(values->KeyCount(), c.keys);
    EXPECT_EQ(values->GetValue("shared").text, c.shared);
    EXPECT_EQ(log.count(LogLevel::Warning), c.warning ? 1u : 0u);
    if (c.warning) {
      EXPECT_TRUE(log.contains(LogLevel::Warning, http.url("/values")));
    }
    EXPECT_FALSE(logQuotes(log, kSecret));
    // What was fetched is what the next run activates; otherwise the stored file is unchanged.
    if (c.fetched) {
      EXPECT_EQ(nlohmann::json::parse(stored()), nlohmann::json::parse(c.body));
      // With no source this client has only the stored file to read, so its values prove what the
      // fetch saved. The nested object reads back as compact text: the served {"a": 1} becomes
      // {"a":1}.
      auto next = client("");
      EXPECT_TRUE(activate(*next));
      EXPECT_EQ(next->GetValue("n").LongValue(), 3);
      EXPECT_EQ(next->GetValue("o").text, R"({"a":1})");
    } else {
      // Compared byte for byte, which the binary writes and reads allow: a failed fetch may
      // neither rewrite the file nor create one.
      EXPECT_EQ(stored(), c.hasPrevious ? previous : "");
    }
  }
  EXPECT_FALSE(completedOnMain) << "completions arrive on the client's worker";
}

TEST_F(RemoteConfigLocalClientTest, AnEndpointThatNeverAnswersCompletesAfterTheTimeOut) {
  storePreviousRun(R"({"kept": "yes"})");
  // The handler holds the request until the server is destroyed, so the client's own limit of 0.3
  // s has to end this fetch. The 10 s bound leaves room for a slow machine.
  auto values = client(http.url("/silent"), /*timeout=*/0.3);
  EXPECT_TRUE(activate(*values));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(fetch(*values));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(values->GetValue("kept").text, "yes");
}

TEST_F(RemoteConfigLocalClientTest, DestroyingTheClientEndsAFetchInProgress) {
  // The 60 s timeout lies far beyond the 5 s bound below, so a quick reset() can only come from
  // the destructor cutting the fetch short.
  auto values = client(http.url("/silent"), /*timeout=*/60);
  std::atomic<int> completions{0};
  values->FetchAndActivateAsync([&](bool) { ++completions; });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto start = std::chrono::steady_clock::now();
  values.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(completions.load(), 0) << "a fetch cut short by the destructor does not complete";
}

TEST_F(RemoteConfigLocalClientTest, OfflineTheUpdateStillRunsWithThePreviousValues) {
  storePreviousRun(R"({"kept": "yes", "n": 2})");
  // The server would answer with "new", so its absence below shows that nothing was fetched.
  // GetString() then gives the service's empty value and not "none".
  http.answer(200, R"({"new": 1})");
  engine::Application::setInternetReachability(engine::NetworkReachability::NotReachable);
  RemoteConfigClient::SetDefaultInstance(client(http.url("/values")));
  engine::Application::setPlatform(engine::RuntimePlatform::Android);
  RegisterConfigService();
  int runs = 0;
  RemoteConfig::Update(RemoteConfig::Callback([&] { ++runs; }));
  ASSERT_TRUE(stepUntil([&] { return runs > 0; }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(RemoteConfig::GetString("kept"), "yes");
  EXPECT_EQ(RemoteConfig::GetInt("n"), 2);
  EXPECT_EQ(RemoteConfig::GetString("new", "none"), "");
}

TEST_F(RemoteConfigLocalClientTest, ABrokenStoredFileIsMovedAsideAndTheRunStartsEmpty) {
  // The text stops after a comma, so it cannot be parsed, and the secret stands in the part before
  // the break.
  storePreviousRun(R"({"token": ")" + std::string(kSecret) + "\", ");
  engine::LogCapture log;
  auto values = client("");
  EXPECT_FALSE(activate(*values));
  EXPECT_EQ(values->KeyCount(), 0u);
  EXPECT_FALSE(fs::exists(storedFile()));
  EXPECT_TRUE(fs::exists(storedFile() + ".corrupt"));
  EXPECT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Warning, storedFile()));
  EXPECT_FALSE(logQuotes(log, kSecret));
}

TEST_F(RemoteConfigLocalClientTest, AFileSourceStandsInForTheServer) {
  const fs::path source = dir() / "assets" / "values.json";
  std::ofstream(source) << R"({"from": "file"})";
  std::ofstream(dir() / "assets" / "Resources" / "RemoteConfigSettings.json")
      << R"({"source": "values.json", "timeout": 2})";
  const RemoteConfigSettings settings = RemoteConfigSettings::Load();
  // The settings name only values.json; Load() turns that into a path in the assets directory,
  // which the fetch then reads as a file.
  EXPECT_EQ(fs::path(settings.source), source);
  LocalRemoteConfigClient values(settings, storedFile());
  EXPECT_FALSE(activate(values));
  EXPECT_TRUE(fetch(values));
  EXPECT_EQ(values.GetValue("from").text, "file");
}

TEST_F(RemoteConfigLocalClientTest, HttpsWithACertificateMadeForTheTest) {
  const std::string cert = (dir() / "cert.pem").string(), key = (dir() / "key.pem").string();
  const std::string make =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2"
      " -subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
      key + "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "the openssl command could not make a certificate";
  LoopbackServer https{std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str())};
  ASSERT_TRUE(https.server->is_valid());
  https.answer(200, R"({"secure": true})");

  auto trusting = client(https.url("/values", "https"), 5, cert);
  EXPECT_TRUE(fetch(*trusting));
  EXPECT_TRUE(trusting->GetValue("secure").BooleanValue());
  // The first client's fetch saved its values here; removing them leaves the second client nothing
  // from that run.
  fs::remove(storedFile());
  // The system's list does not know the test's certificate: the fetch fails, and completes.
  auto untrusting = client(https.url("/values", "https"));
  EXPECT_FALSE(fetch(*untrusting));
  EXPECT_EQ(untrusting->KeyCount(), 0u);
}

TEST_F(RemoteConfigLocalClientTest, SettingsRefuseWhatCannotBeFetchedNamingTheMember) {
  struct Case {
    const char* text;
    const char* problem;  // a fragment of the one problem line; "" for none
    const char* source;   // afterwards
  };
  const Case cases[] = {
      {R"({"source": "https://a.example/v.json", "timeout": 3})", "", "https://a.example/v.json"},
      {R"({"source": "ftp://a.example/v.json"})", "member 'source' names a 'ftp' endpoint", ""},
      {R"({"source": "file:///etc/passwd"})", "member 'source' names a 'file' endpoint", ""},
      {R"({"source": 7})", "member 'source' must be a text", ""},
      {R"({"timeout": -1})", "member 'timeout'", ""},
      {R"({"timeout": "soon"})", "member 'timeout'", ""},
      {R"([1])", "not a JSON object", ""},
      {R"({"source": )", "not valid JSON", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> problems;
    const RemoteConfigSettings s = RemoteConfigSettings::FromJson(c.text, "RCS.json", &problems);
    if (*c.problem) {
      ASSERT_EQ(problems.size(), 1u);
      EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
      // rfind() with position 0 can match only at the start, so this checks the prefix.
      EXPECT_EQ(problems[0].rfind("RCS.json: ", 0), 0u) << problems[0];
    } else {
      EXPECT_TRUE(problems.empty());
    }
    EXPECT_EQ(s.source, c.source);
    // Holds for -1 and "soon" too: a refused timeout leaves a positive one in place.
    EXPECT_GT(s.timeout, 0);
  }
}

}  // namespace
}  // namespace Quarn
