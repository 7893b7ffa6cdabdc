/*
 * Lets engine code call named methods and read named fields on objects registered under a class
 * name. Calls go through a process-wide registry to an object, typically a NativePlugin filled
 * with functions and values, and results can come back through a listener table. Failures,
 * including exceptions from the called code, become a NativeResult with a status and a text, and
 * are logged in one place. Locks cover the lookups but not the called methods or callbacks, so
 * that code may use the bridge again.
 */
#include "engine/platform/native_bridge.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

namespace {

struct Registry {
  std::mutex mutex;
  // std::less<> allows lookup by string_view without building a std::string. Null pointers are not
  // stored, because registerClass() treats them as a removal.
  std::map<std::string, NativeObjectPtr, std::less<>> classes;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Runs a native call, turning exceptions into Failed and logging every failure once.
template <class F>
NativeResult guarded(const std::string& what, F&& fn) {
  NativeResult r;
  try {
    r = fn();
  } catch (const std::exception& e) {
    // Exceptions stop here: callers check the status and need no try block for errors in native
    // code.
    r = NativeResult::failure(NativeStatus::Failed, std::string("threw: ") + e.what());
  } catch (...) {
    r = NativeResult::failure(NativeStatus::Failed, "threw a non-standard exception");
  }
  if (!r.ok()) {
    // A failure without a text gets its status name, so the caller and the log have something to
    // show.
    if (r.error.empty()) r.error = toString(r.status);
    Log::error("Native bridge: " + what + " failed (" + toString(r.status) + "): " + r.error);
  }
  return r;
}

}  // namespace

const char* toString(NativeStatus s) {
  switch (s) {
    case NativeStatus::Ok:
      return "Ok";
    case NativeStatus::UnknownClass:
      return "UnknownClass";
    case NativeStatus::UnknownMethod:
      return "UnknownMethod";
    case NativeStatus::UnknownField:
      return "UnknownField";
    case NativeStatus::BadArguments:
      return "BadArguments";
    case NativeStatus::Failed:
      return "Failed";
  }
  // Reached only for a value outside the enumerators, such as one cast from an integer.
  return "?";
}

// ---- listener table -------------------------------------------------------------------------

NativeListenerTable& NativeListenerTable::on(std::string method, Callback callback) {
  std::lock_guard lock(mutex_);
  // A second callback for the same method replaces the first.
  callbacks_[std::move(method)] = std::move(callback);
  return *this;
}

// The callback is copied under the lock and run after it is released. It may therefore call on()
// for this table, even to replace itself, while it is running.
void NativeListenerTable::onNativeCall(std::string_view method, const NativeArgs& args) {
  Callback cb;
  {
    std::lock_guard lock(mutex_);
    auto it = callbacks_.find(method);
    if (it != callbacks_.end()) cb = it->second;
  }
  if (!cb) {
    Log::warning("Native bridge: listener " + interfaceName() + " has no callback '" +
                 std::string(method) + "'; ignored");
    return;
  }
  cb(args);
}

// ---- plug-in --------------------------------------------------------------------------------

std::shared_ptr<NativePlugin> NativePlugin::method(std::string name, Method fn) {
  {
    std::lock_guard lock(mutex_);
    methods_[std::move(name)] = std::move(fn);
  }
  // Returning the shared pointer allows chained set-up. The plug-in must already be owned by a
  // shared_ptr, or shared_from_this() throws, so these calls cannot be made from a constructor.
  return shared_from_this();
}

std::shared_ptr<NativePlugin> NativePlugin::field(std::string name, NativeValue value) {
  {
    std::lock_guard lock(mutex_);
    fields_[std::move(name)] = std::move(value);
  }
  return shared_from_this();
}

NativeResult NativePlugin::call(std::string_view method, const NativeArgs& args,
                                const NativeListenerPtr& listener) {
  Method fn;
  {
    std::lock_guard lock(mutex_);
    auto it = methods_.find(method);
    if (it == methods_.end())
      return NativeResult::failure(NativeStatus::UnknownMethod,
                                   "no method '" + std::string(method) + "'");
    // The copy lets the method run without the lock, so it can add methods or fields, or call this
    // plug-in again.
    fn = it->second;
  }
  return fn(args, listener);
}

NativeResult NativePlugin::getField(std::string_view field) {
  std::lock_guard lock(mutex_);
  auto it = fields_.find(field);
  if (it == fields_.end())
    return NativeResult::failure(NativeStatus::UnknownField,
                                 "no field '" + std::string(field) + "'");
  return NativeResult::success(it->second);
}

// ---- registry -------------------------------------------------------------------------------

void NativeBridge::registerClass(std::string className, NativeObjectPtr nativeClass) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  // A null class unregisters the name, so that a null from findClass() means the name is not
  // registered.
  if (nativeClass)
    r.classes[std::move(className)] = std::move(nativeClass);
  else
    r.classes.erase(className);
}

void NativeBridge::unregisterClass(std::string_view className) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (auto it = r.classes.find(className); it != r.classes.end()) r.classes.erase(it);
}

// The answer holds for the moment of the call only: another thread may change the registry right
// after. To use the class, call findClass() once and test its result.
bool NativeBridge::hasClass(std::string_view className) {
  return findClass(className) != nullptr;
}

NativeObjectPtr NativeBridge::findClass(std::string_view className) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(className);
  return it == r.classes.end() ? nullptr : it->second;
}

NativeResult NativeBridge::callStatic(std::string_view className, std::string_view method,
                                      const NativeArgs& args, const NativeListenerPtr& listener) {
  const std::string what = std::string(className) + "." + std::string(method) + "()";
  NativeObjectPtr cls = findClass(className);
  // The registry lock was released when findClass() returned, so the native method may register or
  // remove classes itself. A missing class is reported inside guarded() so that it is logged like
  // other failures.
  return guarded(what, [&] {
    if (!cls)
      return NativeResult::failure(NativeStatus::UnknownClass,
                                   "class '" + std::string(className) + "' is not registered");
    return cls->call(method, args, listener);
  });
}

NativeResult NativeBridge::getStatic(std::string_view className, std::string_view field) {
  const std::string what = std::string(className) + "." + std::string(field);
  NativeObjectPtr cls = findClass(className);
  return guarded(what, [&] {
    if (!cls)
      return NativeResult::failure(NativeStatus::UnknownClass,
                                   "class '" + std::string(className) + "' is not registered");
    return cls->getField(field);
  });
}

NativeResult NativeBridge::call(const NativeObjectPtr& object, std::string_view method,
                                const NativeArgs& args, const NativeListenerPtr& listener) {
  const std::string what = "object." + std::string(method) + "()";
  return guarded(what, [&] {
    // There is no class name to look up here, so a null object counts as Failed and not
    // UnknownClass.
    if (!object) return NativeResult::failure(NativeStatus::Failed, "the object is null");
    return object->call(method, args, listener);
  });
}

void NativeBridge::clear() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes.clear();
}

}  // namespace engine
