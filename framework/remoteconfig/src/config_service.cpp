#include "quarn/remoteconfig/config_service.h"

#include <filesystem>
#include <limits>
#include <mutex>
#include <string>

#include "engine/platform/remote_settings.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/core/startup.h"

namespace Quarn {

// Deciding whether the update is complete and keeping a listener are one step under one lock,
// and so is completing: a listener is kept before the completion (and taken by it) or refused
// after it, never both, never neither. The flag is also readable without the lock.
struct ConfigService::Completion {
  std::atomic<bool> done{false};
  std::mutex mutex;
  std::vector<Callback> listeners;  // under `mutex`, until `closed`
  bool closed = false;              // under `mutex`

  bool add(const Callback& listener) {
    std::lock_guard lock(mutex);
    if (closed) return false;
    listeners.push_back(listener);
    return true;
  }
  void remove(const Callback& listener) {
    std::lock_guard lock(mutex);
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
      if (*it == listener) {
        listeners.erase(std::next(it).base());
        return;
      }
  }
  // On the client's worker: the flag, then the listeners go to the next frame.
  void complete() {
    std::vector<Callback> taken;
    {
      std::lock_guard lock(mutex);
      closed = true;
      done.store(true, std::memory_order_release);
      taken.swap(listeners);
    }
    for (const Callback& listener : taken) NextFrameCall::Add(listener);
  }
};

namespace {

// At the next frame, the engine's remote settings read the activated values.
void handToRemoteSettings(const RemoteConfigClient& remote) {
  std::string file = remote.ActiveValuesFile();
  if (file.empty()) return;
  NextFrameCall::Add(NextFrameCall::Callback([file = std::move(file)] {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return;  // no values were ever fetched
    engine::RemoteSettings::setFile(file);
    engine::RemoteSettings::reload();
  }));
}

}  // namespace

ConfigService::ConfigService(std::shared_ptr<RemoteConfigClient> remote)
    : completion_(std::make_shared<Completion>()),
      remote_(remote ? std::move(remote) : RemoteConfigClient::DefaultInstance()) {
  // The client outlives its completions, so they may hold it by plain pointer; holding it by
  // a shared one could make its worker the last owner.
  RemoteConfigClient* client = remote_.get();
  // The worker hands work to the next-frame queue until this service is gone; made before the
  // service, the queue is also destroyed after it when the process ends.
  (void)NextFrameCall::QueuedCount();
  remote_->ActivateAsync([client, completion = completion_](bool) {
    handToRemoteSettings(*client);
    client->FetchAndActivateAsync([client, completion](bool) {
      handToRemoteSettings(*client);
      completion->complete();
    });
  });
}

bool ConfigService::isDone() const {
  return completion_->done.load(std::memory_order_acquire);
}

EnumeratorPtr ConfigService::GetEnumerator() {
  return [](std::shared_ptr<Completion> completion) -> Enumerator {
    while (!completion->done.load(std::memory_order_acquire)) co_yield nullptr;
  }(completion_)
                                                           .Share();
}

bool ConfigService::AddOnUpdated(Callback listener) {
  return listener && completion_->add(listener);
}

void ConfigService::RemoveOnUpdated(const Callback& listener) {
  completion_->remove(listener);
}

std::string ConfigService::GetString(const std::string& key) {
  return remote_->GetValue(key).StringValue();
}

bool ConfigService::GetBool(const std::string& key) {
  return remote_->GetValue(key).BooleanValue();
}

int32_t ConfigService::GetInt(const std::string& key) {
  const int64_t value = remote_->GetValue(key).LongValue();
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
    throw std::out_of_range("the value of '" + key + "' is beyond a 32-bit integer");
  return int32_t(value);
}

std::optional<RemoteDictionary> ConfigService::GetDictionary(const std::string& key) {
  return ParseRemoteDictionary(remote_->GetValue(key).StringValue());
}

// ==== registration ===========================================================================

void RegisterConfigService() {
  RemoteConfig::SetServiceFactory([] { return std::make_shared<ConfigService>(); });
}

void RegisterRemoteConfigStartupRoutines() {
  StartupRoutines::Register("RemoteConfig.Update", StartupPhase::AfterFirstScene, [] {
    AwakeStatic::Done("RemoteConfig");
    RemoteConfig::Update();
  });
}

}  // namespace Quarn
