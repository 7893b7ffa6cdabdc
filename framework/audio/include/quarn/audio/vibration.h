#pragma once
// Switchable haptic feedback, carried out by the phone's native vibration class.
//
//   Quarn::Vibration::Vibrate(20);                      // a short tick on a button press
//   Quarn::Vibration::SetEnabled(false, /*save=*/true);  // the settings toggle
//
// Only Android vibrates; elsewhere the requests do nothing. The on/off setting is kept in
// preference storage ("vibroEnabled", 1 or 0, default on). When the native class is missing
// or a call to it fails, the failure is reported once and vibration stays off for the rest
// of the run (the setting can still be changed and stored). Main thread only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/action.h"
#include "engine/platform/application.h"
#include "engine/platform/native_bridge.h"

namespace Quarn {

class Vibration {
 public:
  static constexpr const char* native_android_class_name =
      "duz.adoriridevad.nativevibration.Vibration";
  static constexpr const char* settings_enabled = "vibroEnabled";
  static constexpr int code_invalid = -5;  // the native class is unusable for this run
  static constexpr int code_unknown = -1;  // the setting was not read yet
  static constexpr int code_disabled = 0;
  static constexpr int code_enabled = 1;

  using Listener = engine::Action<void(bool)>;

  static void Vibrate(int64_t milliseconds);
  static void VibratePattern(const std::vector<int64_t>& pattern);  // the native side's format
  static void Cancel();
  static bool IsEnabled();
  // Stores the setting when asked (flushed on the next frame), switches vibration unless it
  // is off for the run, and tells the listeners.
  static void SetEnabled(bool enabled, bool save_settings);
  static bool IsAllowPlatform(engine::RuntimePlatform platform);

  // Raised by SetEnabled. A listener that throws is reported; the others still run.
  static void AddOnVibroEnabled(Listener listener);
  static void RemoveOnVibroEnabled(const Listener& listener);

  static int ValidState() { return valid_state; }
  // Back to the state of a fresh run: setting unread, no class handle, no listeners (tests).
  static void Reset();

 private:
  static void CallNative(const char* method, const engine::NativeArgs& arguments);
  static void ReadSetting();

  using ListenerList = std::vector<Listener>;
  static inline int valid_state = code_unknown;
  static inline engine::NativeObjectPtr native_android_class;
  static inline std::atomic<std::shared_ptr<const ListenerList>> listeners{};
};

}  // namespace Quarn
