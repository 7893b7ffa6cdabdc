#pragma once
// The bridge to a phone's native classes, and the place where their stand-ins live.
//
// A native class is found by its full name and offers static methods and static fields;
// methods may answer with values or with native objects, which have methods of their own.
// Callers that expect callbacks pass a listener: an object implementing a native listener
// interface, whose methods the native side calls by name, possibly from its own thread.
//
//   NativeBridge::registerClass("org.example.Vibration", std::make_shared<NativePlugin>()
//       ->method("Vibrate", [](const NativeArgs& a, const NativeListenerPtr&) {
//           return NativeResult::success(); }));
//   NativeResult r = NativeBridge::callStatic("org.example.Vibration", "Vibrate", {int64_t(20)});
//   if (!r.ok()) ...   // UnknownClass, UnknownMethod, BadArguments or Failed, with a message
//
// Unknown classes, methods and fields are reported to the caller as a status and logged as
// an error naming them. A stand-in that throws is reported as Failed, never as a crash.
// The registry itself is thread-safe.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

class NativeObject;
using NativeObjectPtr = std::shared_ptr<NativeObject>;

using NativeValue = std::variant<std::monostate, bool, int64_t, double, std::string,
                                 std::vector<int64_t>, NativeObjectPtr>;
using NativeArgs = std::vector<NativeValue>;

enum class NativeStatus { Ok, UnknownClass, UnknownMethod, UnknownField, BadArguments, Failed };
const char* toString(NativeStatus status);

struct NativeResult {
  NativeStatus status = NativeStatus::Ok;
  NativeValue value;  // the answer of a successful call (empty for none)
  std::string error;  // what went wrong, when not Ok
  bool ok() const { return status == NativeStatus::Ok; }

  static NativeResult success(NativeValue value = {}) {
    return {NativeStatus::Ok, std::move(value), {}};
  }
  static NativeResult failure(NativeStatus status, std::string error) {
    return {status, {}, std::move(error)};
  }
};

// The managed side of a native listener interface (e.g. an update or review listener).
class NativeListener {
 public:
  explicit NativeListener(std::string interfaceName) : interface_(std::move(interfaceName)) {}
  virtual ~NativeListener() = default;
  const std::string& interfaceName() const { return interface_; }
  // Called by the native side, possibly on its own thread.
  virtual void onNativeCall(std::string_view method, const NativeArgs& args) = 0;

 private:
  std::string interface_;
};
using NativeListenerPtr = std::shared_ptr<NativeListener>;

// A listener built from callbacks by method name; unknown callbacks are logged and ignored.
class NativeListenerTable : public NativeListener {
 public:
  using Callback = std::function<void(const NativeArgs&)>;
  explicit NativeListenerTable(std::string interfaceName)
      : NativeListener(std::move(interfaceName)) {}
  NativeListenerTable& on(std::string method, Callback callback);
  void onNativeCall(std::string_view method, const NativeArgs& args) override;

 private:
  std::mutex mutex_;
  std::map<std::string, Callback, std::less<>> callbacks_;
};

// A native object: methods called by name. Classes are objects whose methods are static.
class NativeObject {
 public:
  virtual ~NativeObject() = default;
  virtual NativeResult call(std::string_view method, const NativeArgs& args,
                            const NativeListenerPtr& listener) = 0;
  virtual NativeResult getField(std::string_view field) {
    return NativeResult::failure(NativeStatus::UnknownField,
                                 "no field '" + std::string(field) + "'");
  }
};

// A stand-in built from tables of methods and fields.
class NativePlugin : public NativeObject, public std::enable_shared_from_this<NativePlugin> {
 public:
  using Method = std::function<NativeResult(const NativeArgs&, const NativeListenerPtr&)>;
  // Builder style; returns the plug-in itself.
  std::shared_ptr<NativePlugin> method(std::string name, Method fn);
  std::shared_ptr<NativePlugin> field(std::string name, NativeValue value);

  NativeResult call(std::string_view method, const NativeArgs& args,
                    const NativeListenerPtr& listener) override;
  NativeResult getField(std::string_view field) override;

 private:
  std::mutex mutex_;
  std::map<std::string, Method, std::less<>> methods_;
  std::map<std::string, NativeValue, std::less<>> fields_;
};

class NativeBridge {
 public:
  // Replaces a class already registered under that name.
  static void registerClass(std::string className, NativeObjectPtr nativeClass);
  static void unregisterClass(std::string_view className);
  static bool hasClass(std::string_view className);
  static NativeObjectPtr findClass(std::string_view className);  // null when unknown

  static NativeResult callStatic(std::string_view className, std::string_view method,
                                 const NativeArgs& args = {},
                                 const NativeListenerPtr& listener = nullptr);
  static NativeResult getStatic(std::string_view className, std::string_view field);
  // A method of an object a previous call answered with.
  static NativeResult call(const NativeObjectPtr& object, std::string_view method,
                           const NativeArgs& args = {},
                           const NativeListenerPtr& listener = nullptr);

  static void clear();  // every registration removed: for tests
};

}  // namespace engine
