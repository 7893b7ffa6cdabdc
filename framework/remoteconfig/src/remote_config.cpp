/*
 * Gives static access to one remote configuration service shared by the process. The getters reach
 * it through GetService, which builds it on first use and keeps it beside the registered factory.
 * Off mobile, or when the factory fails with a standard exception, InvalidService takes its place
 * and throws on each lookup. Register the factory before the first access: a service already made
 * stays until Reset.
 */
#include "quarn/remoteconfig/remote_config.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "quarn/core/catched_exception.h"
#include "quarn/scenes/scene_loader_base.h"

namespace Quarn {

// ==== the invalid service ====================================================================

namespace {

[[noreturn]] void keyNotFound(const std::string& key) {
  throw RemoteConfigError("key not found: '" + key + "'");
}

}  // namespace

std::string InvalidService::GetString(const std::string& key) {
  keyNotFound(key);
}
int32_t InvalidService::GetInt(const std::string& key) {
  keyNotFound(key);
}
bool InvalidService::GetBool(const std::string& key) {
  keyNotFound(key);
}
std::optional<RemoteDictionary> InvalidService::GetDictionary(const std::string& key) {
  keyNotFound(key);
}

// ==== the static entry =======================================================================

namespace {

struct State {
  ServicePtr service;
  RemoteConfig::ServiceFactory factory;
};

State& state() {
  static State s;
  return s;
}

ServicePtr makeService() {
  // Off mobile the factory is not consulted, even when one is registered.
  if (!engine::Application::isMobile()) return std::make_shared<InvalidService>();
  RemoteConfig::ServiceFactory& factory = state().factory;
  try {
    // This throw and the one for a null result land in the catch below, so both are logged and
    // answered like a factory that threw.
    if (!factory) throw std::runtime_error("no remote configuration service is registered");
    ServicePtr made = factory();
    if (!made) throw std::runtime_error("the registered factory made no service");
    return made;
  } catch (const std::exception& e) {
    CatchedException::Log(
        "RemoteConfig: the service could not be created, running without "
        "remote values",
        e);
  }
  return std::make_shared<InvalidService>();
}

// Reads through `read`; a failure is passed on or gives the default.
template <class T, class Read>
T readOr(Read read, T defaultValue, bool throwOnNotFound) {
  // Outside the try, so the exception reaches the caller unchanged.
  if (throwOnNotFound) return read(*RemoteConfig::GetService());
  try {
    return read(*RemoteConfig::GetService());
  } catch (const std::exception&) {
    return defaultValue;
  }
}

}  // namespace

const ServicePtr& RemoteConfig::GetService() {
  // A reference to the shared slot, not a copy: after Reset, a reference returned earlier reads
  // null.
  ServicePtr& s = state().service;
  if (!s) s = makeService();
  return s;
}

const ServicePtr& RemoteConfig::service() {
  return state().service;
}

bool RemoteConfig::IsUpdated() {
  const ServicePtr& s = state().service;
  // Does not create the service, so the answer is false before the first access.
  return s && s->isDone();
}

void RemoteConfig::Update(Callback callback) {
  // Fetched before the callback is checked, so an empty callback still creates the service.
  IService& s = *GetService();
  if (!callback) return;
  // The callback runs right here when the service is done or AddOnUpdated returns false.
  if (s.isDone() || !s.AddOnUpdated(callback)) callback();
}

void RemoteConfig::UpdateWhileSceneLoading() {
  SceneLoaderBase::AddLoadable(GetService());
}

std::string RemoteConfig::GetString(const std::string& key, const std::string& defaultValue,
                                    bool throwOnNotFound) {
  return readOr<std::string>([&](IService& s) { return s.GetString(key); }, defaultValue,
                             throwOnNotFound);
}

int32_t RemoteConfig::GetInt(const std::string& key, int32_t defaultValue, bool throwOnNotFound) {
  return readOr<int32_t>([&](IService& s) { return s.GetInt(key); }, defaultValue, throwOnNotFound);
}

bool RemoteConfig::GetBool(const std::string& key, bool defaultValue, bool throwOnNotFound) {
  return readOr<bool>([&](IService& s) { return s.GetBool(key); }, defaultValue, throwOnNotFound);
}

std::optional<RemoteDictionary> RemoteConfig::GetDictionary(
    const std::string& key, std::optional<RemoteDictionary> defaultValue, bool throwOnNotFound) {
  // Only an exception selects the default: an empty optional from the service is passed on as the
  // result.
  return readOr<std::optional<RemoteDictionary>>([&](IService& s) { return s.GetDictionary(key); },
                                                 std::move(defaultValue), throwOnNotFound);
}

void RemoteConfig::SetServiceFactory(ServiceFactory factory) {
  state().factory = std::move(factory);
}

bool RemoteConfig::HasServiceFactory() {
  return bool(state().factory);
}

void RemoteConfig::Reset() {
  state().service.reset();
  state().factory = nullptr;
}

}  // namespace Quarn
