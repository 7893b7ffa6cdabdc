#pragma once
// The service over the hosted client. Made, it activates the values fetched in an earlier
// run, then fetches and activates the current ones; when both have completed (successfully
// or not) it is done, for good, and the listeners kept until then run once at the next frame.
// Each activation also hands the values to the engine's remote settings (at the next frame).
//
// Its reads go through the client's conversions: a key the client does not know gives the
// client's empty value ("" and false), not the caller's default.

#include <atomic>
#include <memory>
#include <vector>

#include "quarn/remoteconfig/remote_config.h"
#include "quarn/remoteconfig/remote_config_client.h"

namespace Quarn {

class ConfigService final : public IService {
 public:
  // Starts the two operations on `remote` (the client's default instance when null).
  explicit ConfigService(std::shared_ptr<RemoteConfigClient> remote = nullptr);

  std::string identifier() const override { return "Remote Config update"; }
  bool isDone() const override;
  float progress() const override { return isDone() ? 1.0f : 0.0f; }
  std::string GetProgressBytesString() const override { return {}; }
  // Waits, a frame at a time, while not done.
  EnumeratorPtr GetEnumerator() override;
  void Dispose() override {}

  bool AddOnUpdated(Callback listener) override;
  void RemoveOnUpdated(const Callback& listener) override;
  std::string GetString(const std::string& key) override;
  int32_t GetInt(const std::string& key) override;
  bool GetBool(const std::string& key) override;
  std::optional<RemoteDictionary> GetDictionary(const std::string& key) override;
  size_t KeyCount() const override { return remote_->KeyCount(); }

 private:
  // What the client's worker shares with the service: the done flag and the listeners.
  struct Completion;
  std::shared_ptr<Completion> completion_;
  std::shared_ptr<RemoteConfigClient> remote_;
};

// Fills RemoteConfig's factory with ConfigService, so that a phone uses it (idempotent).
void RegisterConfigService();

// Registers the start-up routine that takes the service once the first scene is in, so that
// the values are on their way from the start (idempotent).
void RegisterRemoteConfigStartupRoutines();

}  // namespace Quarn
