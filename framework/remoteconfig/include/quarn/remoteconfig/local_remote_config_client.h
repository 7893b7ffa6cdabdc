#pragma once
// This build's remote-configuration client. The values come from a JSON object: a local file
// or the answer of an http(s) endpoint, named by the "RemoteConfigSettings" resource:
//
//   {"source": "https://config.example.org/petshop.json", "timeout": 10, "ca_file": ""}
//
// Fetched values are kept in "remote_settings.json" in the data folder, written atomically,
// so the next run activates them at its start (the engine's remote settings read the same
// file). Both operations run on the client's own worker thread and always complete: a fetch
// fails at once when offline, and after `timeout` seconds when the endpoint does not answer.
// A broken answer keeps the current values with one warning naming the source; a broken
// stored file is moved aside ("<file>.corrupt") and the run starts with no values. The
// values themselves are never logged.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "quarn/remoteconfig/remote_config_client.h"
#include "quarn/remoteconfig/remote_values.h"

namespace Quarn {

struct RemoteConfigSettings {
  static constexpr const char* kResourceName = "RemoteConfigSettings";

  // An http(s) URL, or a JSON file (a relative path is taken from the assets folder); empty:
  // nothing is fetched.
  std::string source;
  double timeout = 10;  // seconds for one fetch, > 0
  std::string ca_file;  // extra certificates (PEM) for the endpoint; empty: the system's

  bool isEndpoint() const;
  // Missing members keep their defaults; a wrong or refused member keeps its default and
  // adds a line naming `origin` and the member.
  static RemoteConfigSettings FromJson(std::string_view text, std::string_view origin,
                                       std::vector<std::string>* problems = nullptr);
  // The resource, or the defaults without one; problems are logged.
  static RemoteConfigSettings Load();
};

class LocalRemoteConfigClient final : public RemoteConfigClient {
 public:
  static constexpr const char* kStoredFileName = "remote_settings.json";

  // `storedFile` empty: kStoredFileName in the persistent data folder.
  explicit LocalRemoteConfigClient(RemoteConfigSettings settings, std::string storedFile = {});
  ~LocalRemoteConfigClient() override;  // cancels a fetch in progress and waits for the worker
  LocalRemoteConfigClient(const LocalRemoteConfigClient&) = delete;
  LocalRemoteConfigClient& operator=(const LocalRemoteConfigClient&) = delete;

  void ActivateAsync(Completion done) override;
  void FetchAndActivateAsync(Completion done) override;
  ConfigValue GetValue(const std::string& key) const override;
  size_t KeyCount() const override;
  std::string ActiveValuesFile() const override { return storedFile_; }

  const RemoteConfigSettings& settings() const { return settings_; }

 private:
  using Task = std::function<void()>;
  void post(Task task);
  void workerLoop();
  bool activateStored();
  bool fetchAndActivate();
  void setValues(const nlohmann::json& object);

  const RemoteConfigSettings settings_;
  const std::string storedFile_;

  mutable std::mutex valuesMutex_;
  std::map<std::string, std::string> values_;  // key -> the value's text

  std::mutex tasksMutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::atomic<bool> stopping_{false};
  std::thread worker_;
};

}  // namespace Quarn
