/*
 * Registers a substitute for the native vibration class, under the same name that Vibration looks
 * up, whose methods check their arguments and write a log line instead of vibrating. Register it
 * before the first vibration request on Android, since a failed lookup there leaves Vibration in
 * code_invalid until its Reset.
 */
#include "quarn/audio/vibration_stand_in.h"

#include <string>

#include "engine/core/log.h"
#include "engine/platform/native_bridge.h"
#include "quarn/audio/vibration.h"

namespace Quarn {
namespace {

using engine::NativeArgs;
using engine::NativeListenerPtr;
using engine::NativeResult;
using engine::NativeStatus;

NativeResult badArguments(const char* method, const char* expected) {
  return NativeResult::failure(NativeStatus::BadArguments,
                               std::string(method) + " takes " + expected);
}

}  // namespace

void RegisterVibrationStandIn() {
  auto plugin =
      std::make_shared<engine::NativePlugin>()
          ->method("Vibrate",
                   [](const NativeArgs& a, const NativeListenerPtr&) {
                     // The size is tested first so that a[0] is not read from an empty list, and
                     // get_if gives null for an argument of another type. A negative length is
                     // refused too: Vibrate(-5) returns Failed, which CallNative throws and logs
                     // before it stops further calls.
                     const int64_t* ms = a.size() == 1 ? std::get_if<int64_t>(&a[0]) : nullptr;
                     if (!ms) return badArguments("Vibrate", "one 64-bit integer");
                     // The phone refuses a negative length; zero is a no-op there.
                     if (*ms < 0)
                       return NativeResult::failure(NativeStatus::Failed,
                                                    "IllegalArgumentException: negative length");
                     engine::Log::info("Vibrator: vibrate " + std::to_string(*ms) + " ms");
                     return NativeResult::success();
                   })
          ->method("VibratePattern",
                   [](const NativeArgs& a, const NativeListenerPtr&) {
                     const auto* pattern =
                         a.size() == 1 ? std::get_if<std::vector<int64_t>>(&a[0]) : nullptr;
                     if (!pattern)
                       return badArguments("VibratePattern", "one array of 64-bit integers");
                     std::string text;
                     // The separator is left out only while the text is empty, so 100, 50, 200 is
                     // logged as [100, 50, 200] ms. An empty pattern logs [] and succeeds.
                     for (int64_t v : *pattern)
                       text += (text.empty() ? "" : ", ") + std::to_string(v);
                     engine::Log::info("Vibrator: pattern [" + text + "] ms");
                     return NativeResult::success();
                   })
          ->method("Stop", [](const NativeArgs& a, const NativeListenerPtr&) {
            if (!a.empty()) return badArguments("Stop", "no arguments");
            engine::Log::info("Vibrator: cancel");
            return NativeResult::success();
          });
  engine::NativeBridge::registerClass(Vibration::native_android_class_name, plugin);
}

}  // namespace Quarn
