/*
 * Settings are read from JSON, then activation and fetching run as tasks on one worker thread,
 * while reads by key are answered from a map of texts. The first posted task starts the worker,
 * and tasks run one at a time in posting order, so an activation posted before a fetch ends first.
 * Both operations publish through setValues, which replaces the whole map under `valuesMutex_`;
 * `tasksMutex_` guards the queue and the worker's start. `stopping_` links the destructor with the
 * worker loop, the completions and the web request.
 */
#include "quarn/remoteconfig/local_remote_config_client.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/threading.h"
#include "engine/data/resources.h"
#include "engine/platform/application.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/folders.h"
#include "engine/platform/web_request.h"
#include "quarn/core/host.h"

namespace Quarn {

using nlohmann::json;
namespace fs = std::filesystem;

// ==== settings ===============================================================================

namespace {

std::string schemeOf(const std::string& source) {
  const size_t colon = source.find("://");
  if (colon == std::string::npos) return {};
  std::string scheme = source.substr(0, colon);
  // std::tolower is undefined for negative values, which a plain char can hold for bytes above
  // 127; hence the cast.
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  return scheme;
}

}  // namespace

bool RemoteConfigSettings::isEndpoint() const {
  return !schemeOf(source).empty();
}

// Each member falls back on its own: a bad one adds a line to `problems` and leaves its default,
// while the others are still taken. `problems` may be null, and the lines are then dropped.
RemoteConfigSettings RemoteConfigSettings::FromJson(std::string_view text, std::string_view origin,
                                                    std::vector<std::string>* problems) {
  RemoteConfigSettings s;
  auto problem = [&](const std::string& line) {
    if (problems) problems->push_back(std::string(origin) + ": " + line);
  };
  std::string error;
  const std::optional<json> doc = ParseRemoteValues(text, error);
  if (!doc) {
    problem(error + "; the default remote config settings are used");
    return s;
  }
  // True only when a string was stored in `out`. An absent member is skipped silently, one of
  // another kind is reported, and both leave `out` as it was.
  auto text_member = [&](const char* key, std::string& out) -> bool {
    auto it = doc->find(key);
    if (it == doc->end()) return false;
    if (!it->is_string()) {
      problem(std::string("member '") + key + "' must be a text; the default is used");
      return false;
    }
    out = it->get<std::string>();
    return true;
  };
  // Read into a local first, so that a refused scheme never reaches `s.source`, which then keeps
  // its default.
  std::string source;
  if (text_member("source", source)) {
    const std::string scheme = schemeOf(source);
    if (!scheme.empty() && scheme != "http" && scheme != "https") {
      // Escaped as in JSON text, so that no control character of the scheme reaches the log.
      const std::string escaped = json(scheme).dump(-1, ' ', true, json::error_handler_t::replace);
      // dump() puts quotes around the text and substr takes them off: a quoted ftp is 5 characters
      // long, and 3 are kept from index 1.
      problem("member 'source' names a '" + escaped.substr(1, escaped.size() - 2) +
              "' endpoint; only http and https endpoints (or a file path) are fetched, so "
              "nothing is");
    } else {
      s.source = source;
    }
  }
  text_member("ca_file", s.ca_file);
  if (auto it = doc->find("timeout"); it != doc->end()) {
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() > 0)
      s.timeout = it->get<double>();
    else
      problem("member 'timeout' must be a number of seconds above 0; the default is used");
  }
  return s;
}

RemoteConfigSettings RemoteConfigSettings::Load() {
  // A resource that cannot be loaded gives the defaults without a warning; one that loads but has
  // faults gives a warning for each.
  const auto text = Host::loadResourceText(kResourceName);
  if (!text) return {};
  std::vector<std::string> problems;
  RemoteConfigSettings s = FromJson(*text, kResourceName, &problems);
  for (const auto& p : problems) engine::Log::warning("Remote config settings: " + p);
  // A file is named from the assets folder; the worker must not ask the resource folder.
  if (!s.source.empty() && !s.isEndpoint() && fs::path(s.source).is_relative())
    s.source = (engine::Resources::root() / s.source).lexically_normal().string();
  return s;
}

// ==== client =================================================================================

namespace {

// Binary mode keeps the bytes unchanged, so offsets in parse errors match the file. An empty file
// gives an empty text rather than nothing, and ParseRemoteValues then refuses it as "empty".
std::optional<std::string> readWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return buffer.str();
}

// A value as the client's text: a string as it is, anything else as compact JSON.
std::string textOf(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  // A null becomes the same empty text an unknown key gives, but GetValue still marks it Remote.
  // Other kinds keep their JSON form: 250 becomes "250" and true becomes "true".
  if (v.is_null()) return {};
  return v.dump();
}

}  // namespace

LocalRemoteConfigClient::LocalRemoteConfigClient(RemoteConfigSettings settings,
                                                 std::string storedFile)
    : settings_(std::move(settings)),
      storedFile_(storedFile.empty() ? engine::Folders::persistentData() + "/" + kStoredFileName
                                     : std::move(storedFile)) {}

// Setting the flag under the lock keeps the worker from missing the wake-up between testing its
// condition and going to sleep. Tasks capture `this`, so the join must come before the members go;
// tasks still queued are dropped. It must not run on the worker itself, since a thread cannot join
// itself.
LocalRemoteConfigClient::~LocalRemoteConfigClient() {
  {
    std::lock_guard lock(tasksMutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void LocalRemoteConfigClient::post(Task task) {
  // Here the completion runs before the call returns, and a task that posts another runs it nested
  // inside itself.
  if constexpr (!engine::kThreadsAvailable) {
    // No worker in this build: the task runs here.
    try {
      task();
    } catch (const std::exception& e) {
      engine::Log::exception(std::string("Remote config: a completion threw: ") + e.what());
    }
    return;
  }
  {
    std::lock_guard lock(tasksMutex_);
    tasks_.push_back(std::move(task));
    // Started under the lock, so two threads posting their first tasks together cannot both create
    // a worker.
    if (!worker_.joinable()) worker_ = std::thread([this] { workerLoop(); });
  }
  wake_.notify_one();
}

void LocalRemoteConfigClient::workerLoop() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(tasksMutex_);
      wake_.wait(lock, [this] { return stopping_.load() || !tasks_.empty(); });
      // Stopping is tested before the queue, so waiting tasks are not run once the destructor has
      // begun.
      if (stopping_.load()) return;
      // Taken out under the lock but run after it is released: a completion may post the next
      // operation, which needs the same mutex.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // An exception leaving a thread function would end the process; caught here, it costs only
    // this task and the loop goes on.
    try {
      task();
    } catch (const std::exception& e) {
      engine::Log::exception(std::string("Remote config: a completion threw: ") + e.what());
    }
  }
}

void LocalRemoteConfigClient::ActivateAsync(Completion done) {
  post([this, done = std::move(done)] {
    const bool ok = activateStored();
    // A completion that has already passed this test runs to its end, and the destructor waits for
    // it in join().
    if (done && !stopping_.load()) done(ok);
  });
}

void LocalRemoteConfigClient::FetchAndActivateAsync(Completion done) {
  post([this, done = std::move(done)] {
    const bool ok = fetchAndActivate();
    if (done && !stopping_.load()) done(ok);  // a fetch cut short by the destructor
  });
}

// With no stored file the current values are left alone; with an unusable one they are replaced by
// an empty set. Both return false.
bool LocalRemoteConfigClient::activateStored() {
  std::error_code ec;
  if (!fs::exists(storedFile_, ec)) return false;  // nothing was fetched in an earlier run
  // Preset for a failed read, since ParseRemoteValues sets `error` only if there were bytes to
  // parse.
  std::string error = "it cannot be read";
  const std::optional<std::string> bytes = readWholeFile(storedFile_);
  std::optional<json> values;
  if (bytes) values = ParseRemoteValues(*bytes, error);
  if (!values) {
    std::string moveError;
    const std::string aside = engine::moveFileAside(storedFile_, &moveError);
    engine::Log::warning("Remote config: the stored values '" + storedFile_ + "' are unusable (" +
                         error + "); " +
                         (aside.empty() ? "they could not be moved aside (" + moveError + ")"
                                        : "moved to '" + aside + "'") +
                         "; starting with no values");
    setValues(json::object());
    return false;
  }
  setValues(*values);
  return true;
}

bool LocalRemoteConfigClient::fetchAndActivate() {
  const std::string& source = settings_.source;
  if (source.empty()) return false;
  std::string bytes;
  if (settings_.isEndpoint()) {
    engine::WebRequestOptions request;
    request.url = source;
    request.timeoutSeconds = settings_.timeout;
    request.connectTimeoutSeconds = settings_.timeout;
    request.caFile = settings_.ca_file;
    // 1u << 20 is 1,048,576 bytes, the largest answer accepted.
    request.maxResponseBytes = 1u << 20;
    // The flag is passed along so that the destructor can cut a running request short instead of
    // waiting in join() for the time-out.
    const engine::WebResponse answer = engine::WebClient::fetch(request, &stopping_);
    if (!answer.ok()) {
      if (!stopping_.load())
        engine::Log::info("Remote config: fetching from '" + source + "' failed (" + answer.error +
                          "); the current values stay");
      return false;
    }
    bytes = answer.body;
  } else {
    // The file stands in for the server: offline, it cannot be reached either.
    if (engine::Application::internetReachability() == engine::NetworkReachability::NotReachable)
      return false;
    std::optional<std::string> file = readWholeFile(source);
    if (!file) {
      engine::Log::info("Remote config: cannot read '" + source + "'; the current values stay");
      return false;
    }
    bytes = std::move(*file);
  }
  std::string error;
  // Parsed before anything is stored, so a broken answer replaces neither the file of the last
  // good fetch nor the values in use.
  const std::optional<json> values = ParseRemoteValues(bytes, error);
  if (!values) {
    engine::Log::warning("Remote config: the values fetched from '" + source + "' are unusable (" +
                         error + "); keeping the current values");
    return false;
  }
  std::string writeError;
  std::error_code ec;
  // `ec` is not looked at: if the folder could not be made, the write below fails and reports it.
  // A failed write still lets the new values become current for this run.
  fs::create_directories(fs::path(storedFile_).parent_path(), ec);
  if (!engine::writeFileAtomically(storedFile_, values->dump(), &writeError))
    engine::Log::warning("Remote config: cannot store the fetched values in '" + storedFile_ +
                         "' (" + writeError + "); the next run starts without them");
  setValues(*values);
  return true;
}

// The new map is built before locking, so readers wait only for the swap. `values` is declared
// before the lock, so the old map is freed after the mutex is released.
void LocalRemoteConfigClient::setValues(const json& object) {
  std::map<std::string, std::string> values;
  for (auto it = object.begin(); it != object.end(); ++it) values.emplace(it.key(), textOf(*it));
  std::lock_guard lock(valuesMutex_);
  values_.swap(values);
}

// Returns a copy made under the lock, so the caller's text stays intact when a later fetch swaps
// the map.
ConfigValue LocalRemoteConfigClient::GetValue(const std::string& key) const {
  std::lock_guard lock(valuesMutex_);
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  return {it->second, ConfigValue::Source::Remote};
}

size_t LocalRemoteConfigClient::KeyCount() const {
  std::lock_guard lock(valuesMutex_);
  return values_.size();
}

}  // namespace Quarn
