// The native bridge: stand-ins registered by class name, errors the caller can see, and
// listeners called back from the native side's thread.

#include <thread>

#include "platform_test_support.h"

namespace engine::testing {
namespace {

// Runs native calls against plugins registered in the test under a class name. A call is looked up
// by class and method, handed its arguments and an optional listener, and answered with a result
// that carries a value or a status and error text. Objects in a result can be passed on into later
// calls, and listeners receive calls on whatever thread the plugin uses. The registry is shared by
// the process, so the fixture resets it before and after each test.
class NativeBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { resetPlatform(); }
  void TearDown() override { resetPlatform(); }
};

TEST_F(NativeBridgeTest, StandInIsCalledWithMethodAndArguments) {
  std::vector<int64_t> durations;
  NativeBridge::registerClass(
      "org.example.haptics.Vibration",
      std::make_shared<NativePlugin>()
          ->method("Vibrate",
                   [&](const NativeArgs& args, const NativeListenerPtr&) {
                     // Arguments arrive as variants, so the handler checks count and type itself
                     // before reading one; std::get on the wrong type would throw.
                     if (args.size() != 1 || !std::holds_alternative<int64_t>(args[0]))
                       return NativeResult::failure(NativeStatus::BadArguments,
                                                    "Vibrate takes one 64-bit integer");
                     durations.push_back(std::get<int64_t>(args[0]));
                     return NativeResult::success();
                   })
          ->method("Stop", [](const NativeArgs&, const NativeListenerPtr&) {
            // The bridge must turn the exception into a Failed result carrying its text. The
            // return after it is never reached, but gives the lambda the return type NativeResult
            // instead of void.
            throw std::runtime_error("vibrator service died");
            return NativeResult::success();
          }));

  EXPECT_TRUE(
      NativeBridge::callStatic("org.example.haptics.Vibration", "Vibrate", {int64_t(20)}).ok());
  EXPECT_EQ(durations, std::vector<int64_t>{20});

  struct Case {
    const char* className;
    const char* method;
    NativeArgs args;
    NativeStatus status;
    const char* logged;  // part of the error line
  };
  const Case cases[] = {
      {"org.example.Missing", "Vibrate", {}, NativeStatus::UnknownClass, "'org.example.Missing'"},
      {"org.example.haptics.Vibration", "Buzz", {}, NativeStatus::UnknownMethod, "'Buzz'"},
      {"org.example.haptics.Vibration",
       "Vibrate",
       {std::string("20")},
       NativeStatus::BadArguments,
       "one 64-bit integer"},
      {"org.example.haptics.Vibration", "Stop", {}, NativeStatus::Failed, "vibrator service died"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    LogCapture log;
    const NativeResult r = NativeBridge::callStatic(c.className, c.method, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(r.error.find(c.logged), std::string::npos) << r.error;
    // Each failure is reported twice: in the result for the caller, and as a single error line
    // that also names the class.
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Error, c.logged));
    EXPECT_TRUE(log.contains(LogLevel::Error, c.className));
  }
  // Still the one value from the first call: the call with the string "20" was turned down before
  // anything was recorded.
  EXPECT_EQ(durations, std::vector<int64_t>{20});
}

TEST_F(NativeBridgeTest, ObjectsAndStaticFieldsChain) {
  // A locale-like class: a static factory answering an object, a static field, and an
  // instance method taking another object.
  struct Locale : NativeObject {
    explicit Locale(std::string n) : name(std::move(n)) {}
    std::string name;
    NativeResult call(std::string_view method, const NativeArgs& args,
                      const NativeListenerPtr&) override {
      if (method != "getDisplayLanguage" || args.size() != 1)
        return NativeResult::failure(NativeStatus::UnknownMethod, std::string(method));
      // The cast yields null for an object of another class, which the next line answers with "?"
      // instead of dereferencing it.
      auto in = std::dynamic_pointer_cast<Locale>(std::get<NativeObjectPtr>(args[0]));
      return NativeResult::success(in && in->name == "en" ? std::string("Hindi")
                                                          : std::string("?"));
    }
  };
  auto hindi = std::make_shared<Locale>("hi");
  auto english = std::make_shared<Locale>("en");
  NativeBridge::registerClass("java/util/Locale",
                              std::make_shared<NativePlugin>()
                                  ->method("getDefault",
                                           [&](const NativeArgs&, const NativeListenerPtr&) {
                                             return NativeResult::success(NativeObjectPtr(hindi));
                                           })
                                  ->field("US", NativeObjectPtr(english)));

  // The factory answers the "hi" object and the field holds the "en" one. Passing the second to
  // the first's method meets the "en" test in call and gives "Hindi".
  const NativeResult def = NativeBridge::callStatic("java/util/Locale", "getDefault");
  const NativeResult us = NativeBridge::getStatic("java/util/Locale", "US");
  ASSERT_TRUE(def.ok() && us.ok());
  const NativeResult name =
      NativeBridge::call(std::get<NativeObjectPtr>(def.value), "getDisplayLanguage", {us.value});
  ASSERT_TRUE(name.ok());
  EXPECT_EQ(std::get<std::string>(name.value), "Hindi");

  LogCapture log;
  EXPECT_EQ(NativeBridge::getStatic("java/util/Locale", "UK").status, NativeStatus::UnknownField);
  // A null object is an ordinary failure with a status and a log line, not a crash.
  EXPECT_EQ(NativeBridge::call(nullptr, "getDisplayLanguage").status, NativeStatus::Failed);
  EXPECT_EQ(log.count(LogLevel::Error), 2u);
}

TEST_F(NativeBridgeTest, ListenerIsCalledBackFromTheNativeThread) {
  // Declared outside the handler so that the thread outlives the call that starts it and the test
  // can join it.
  std::thread native;
  NativeBridge::registerClass(
      "org.example.update.Bridge",
      std::make_shared<NativePlugin>()->method(
          "check", [&](const NativeArgs&, const NativeListenerPtr& listener) {
            if (!listener)
              return NativeResult::failure(NativeStatus::BadArguments, "needs a listener");
            // The listener is captured by value: the thread's own shared pointer keeps it alive
            // after the handler has returned.
            native = std::thread([listener] {
              listener->onNativeCall("onBeginLoad", {int64_t(3407872)});
              listener->onNativeCall("onProgress", {int64_t(1703936)});
              listener->onNativeCall("onSomethingNew", {});
              listener->onNativeCall("onSkipped", {});
            });
            return NativeResult::success();
          }));

  std::mutex m;
  std::vector<std::string> calls;
  auto listener = std::make_shared<NativeListenerTable>("org.example.update.Listener");
  auto record = [&](std::string name) {
    // The name is captured by copy because it is a parameter that is gone once record returns. The
    // mutex and the list are captured by reference, and the lock is needed as this runs on the
    // native thread.
    return [&, name](const NativeArgs& args) {
      std::lock_guard lock(m);
      calls.push_back(name +
                      (args.empty() ? "" : " " + std::to_string(std::get<int64_t>(args[0]))));
    };
  };
  listener->on("onBeginLoad", record("begin")).on("onProgress", record("progress"));
  listener->on("onSkipped", record("skipped"));

  LogCapture log;
  ASSERT_TRUE(NativeBridge::callStatic("org.example.update.Bridge", "check", {}, listener).ok());
  // Joining ensures that the four callbacks have finished before the list is read without the
  // lock.
  native.join();
  EXPECT_EQ(calls, (std::vector<std::string>{"begin 3407872", "progress 1703936", "skipped"}));
  // A method the table has no handler for is logged as a warning, and the calls after it still
  // arrive, as "skipped" shows. That entry has no number because its argument list is empty.
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'onSomethingNew'"));

  // Without a listener the handler returns before it assigns the thread, so there is nothing to
  // join this time.
  EXPECT_EQ(NativeBridge::callStatic("org.example.update.Bridge", "check").status,
            NativeStatus::BadArguments);
}

}  // namespace
}  // namespace engine::testing
