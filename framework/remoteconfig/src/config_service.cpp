#include "quarn/remoteconfig/config_service.h"

#include <filesystem>
#include <limits>
#include <string>

#include "engine/platform/remote_settings.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/core/startup.h"

namespace Quarn {

// The listeners wait in an immutable list that is swapped by compare-and-swap. Completing
// swaps in the closed list, once: a listener is added to an open list (and then taken by the
// completion) or sees the closed one (and is refused), never both, never neither.
struct ConfigService::Completion {
  struct Listeners {
    std::vector<Callback> items;
    bool closed = false;
  };
  using ListPtr = std::shared_ptr<const Listeners>;

  std::atomic<bool> done{false};
  std::atomic<ListPtr> listeners{std::make_shared<const Listeners>()};

  template <class Change>
  bool change(Change&& apply) {
    ListPtr seen = listeners.load();
    for (;;) {
      if (seen->closed) return false;
      auto next = std::make_shared<Listeners>(*seen);
      apply(next->items);
      if (listeners.compare_exchange_weak(seen, ListPtr(std::move(next)))) return true;
    }
  }

  // On the client's worker: the flag, then the listeners go to the next frame.
  void complete() {
    done.store(true, std::memory_order_release);
    auto closed = std::make_shared<Listeners>();
    closed->closed = true;
    const ListPtr taken = listeners.exchange(ListPtr(std::move(closed)));
    for (const Callback& listener : taken->items) NextFrameCall::Add(listener);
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
  if (!listener) return false;
  return completion_->change([&](std::vector<Callback>& items) { items.push_back(listener); });
}

void ConfigService::RemoveOnUpdated(const Callback& listener) {
  completion_->change([&](std::vector<Callback>& items) {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (*it == listener) {
        items.erase(std::next(it).base());
        return;
      }
  });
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
  StartupRoutines::Register("RemoteConfig.Update", StartupPhase::AfterFirstScene,
                            [] { RemoteConfig::Update(); });
}

}  // namespace Quarn
