#pragma once
// Remotely configured values, typed, and the moment they are ready.
//
//   RemoteConfig::Update([] { rate = RemoteConfig::GetInt("rate", 10); });  // once ready
//   RemoteConfig::UpdateWhileSceneLoading();  // the next scene transition waits for them
//   auto milestones = RemoteConfig::GetDictionary("milestones");  // nothing when absent
//
// The values come from a service, chosen on first use and kept for the run: on a phone the
// one made by the registered factory (RegisterConfigService fills it at start-up); anywhere
// else, or when making it fails (logged), an InvalidService, which is ready at once and knows
// no key, so every read gives the caller's default. Reads never fail unless asked to with
// `throwOnNotFound`. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/action.h"
#include "quarn/core/loadable.h"

namespace Quarn {

// A value read from JSON text: integers stay 64-bit integers, other numbers are doubles.
struct RemoteValue {
  using List = std::vector<RemoteValue>;
  using Dictionary = std::map<std::string, RemoteValue>;
  std::variant<std::nullptr_t, bool, int64_t, double, std::string, List, Dictionary> value;

  bool operator==(const RemoteValue&) const = default;
};
using RemoteDictionary = RemoteValue::Dictionary;

// The JSON object in `text` as a dictionary; nothing when the text is empty, not JSON, or not
// an object.
std::optional<RemoteDictionary> ParseRemoteDictionary(std::string_view text);

// A getter that cannot produce the value: the key is unknown, or its value has another kind.
class RemoteConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What RemoteConfig needs of a source of values. It is also what a scene transition can wait
// for (a loadable).
class IService : public ILoadable {
 public:
  using Callback = engine::Action<void()>;

  // Keeps `listener` to run once, on the main thread, at the frame after the values are
  // ready. False when it is not kept: the values are ready already (the caller runs it), or
  // the service keeps no listeners. Deciding and adding are one step against the completion,
  // from any thread: a listener is either kept and run exactly once, or refused.
  virtual bool AddOnUpdated(Callback listener) = 0;
  virtual void RemoveOnUpdated(const Callback& listener) = 0;

  // Each throws RemoteConfigError (or std::out_of_range) when the value cannot be produced.
  virtual std::string GetString(const std::string& key) = 0;
  virtual int32_t GetInt(const std::string& key) = 0;
  virtual bool GetBool(const std::string& key) = 0;
  virtual std::optional<RemoteDictionary> GetDictionary(const std::string& key) = 0;

  // How many keys the current values hold.
  virtual size_t KeyCount() const = 0;
};

using ServicePtr = std::shared_ptr<IService>;

// Ready from the start, knows no key, keeps no listener.
class InvalidService final : public IService {
 public:
  std::string identifier() const override { return "RemoteConfig update"; }
  bool isDone() const override { return true; }
  float progress() const override { return 1.0f; }
  std::string GetProgressBytesString() const override { return {}; }
  EnumeratorPtr GetEnumerator() override { return nullptr; }
  void Dispose() override {}

  bool AddOnUpdated(Callback) override { return false; }
  void RemoveOnUpdated(const Callback&) override {}
  std::string GetString(const std::string& key) override;
  int32_t GetInt(const std::string& key) override;
  bool GetBool(const std::string& key) override;
  std::optional<RemoteDictionary> GetDictionary(const std::string& key) override;
  size_t KeyCount() const override { return 0; }
};

class RemoteConfig {
 public:
  using Callback = IService::Callback;
  // Makes the phone's service; may throw or return null (both logged, InvalidService used).
  using ServiceFactory = std::function<ServicePtr()>;

  // A service exists and its values are ready.
  static bool IsUpdated();
  // Takes the service (making it on first use). When its values are not ready, `callback`
  // runs once at the frame after they are; otherwise at once. An empty callback only takes
  // the service.
  static void Update(Callback callback = {});
  // Makes the next scene transition wait until the values are ready.
  static void UpdateWhileSceneLoading();

  // The service's value; when it cannot be produced, the failure is passed on with
  // `throwOnNotFound`, otherwise `defaultValue` is returned.
  static std::string GetString(const std::string& key, const std::string& defaultValue = {},
                               bool throwOnNotFound = false);
  static int32_t GetInt(const std::string& key, int32_t defaultValue = 0,
                        bool throwOnNotFound = false);
  static bool GetBool(const std::string& key, bool defaultValue = false,
                      bool throwOnNotFound = false);
  static std::optional<RemoteDictionary> GetDictionary(
      const std::string& key, std::optional<RemoteDictionary> defaultValue = std::nullopt,
      bool throwOnNotFound = false);

  // The service in use, made on first call; service() is null until then.
  static const ServicePtr& GetService();
  static const ServicePtr& service();

  // The hook the service module fills; without it a phone runs with an InvalidService.
  static void SetServiceFactory(ServiceFactory factory);
  static bool HasServiceFactory();

  // Forgets the service and the factory (tests, a restarted engine).
  static void Reset();
};

}  // namespace Quarn
