/*
 * Passes vibration requests to a native class on Android, gated by a cached on/off state. The
 * state is read from the preferences on first use, and a failed native call moves it to
 * code_invalid, which stops further calls until Reset. Switching the setting also tells the
 * subscribed listeners, whose list is replaced as a whole rather than edited in place.
 */
#include "quarn/audio/vibration.h"

#include <stdexcept>

#include "engine/platform/native_bridge.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/host.h"
#include "quarn/core/next_frame_call.h"

namespace Quarn {
namespace {

constexpr const char* kClassNotFound =
    "Vibration: duz.adoriridevad.nativevibration.Vibration class not found!\n";

}  // namespace

bool Vibration::IsAllowPlatform(engine::RuntimePlatform platform) {
  return platform == engine::RuntimePlatform::Android;
}

void Vibration::ReadSetting() {
  // A missing preference counts as enabled; a stored number other than 1 counts as disabled,
  // matching the 1 or 0 that SetEnabled writes.
  if (valid_state == code_unknown)
    valid_state =
        Host::prefs().getInt(settings_enabled, code_enabled) == 1 ? code_enabled : code_disabled;
}

bool Vibration::IsEnabled() {
  ReadSetting();
  return valid_state == code_enabled;
}

void Vibration::CallNative(const char* method, const engine::NativeArgs& arguments) {
  if (!IsAllowPlatform(Host::platform())) return;
  ReadSetting();
  if (valid_state != code_enabled) return;
  try {
    if (!native_android_class) {
      native_android_class = engine::NativeBridge::findClass(native_android_class_name);
      if (!native_android_class) throw std::runtime_error("the class is not registered");
    }
    const engine::NativeResult result =
        engine::NativeBridge::call(native_android_class, method, arguments);
    // A refused call is turned into an exception so that it ends in the same handler as a failed
    // class lookup.
    if (!result.ok())
      throw std::runtime_error(std::string(method) + ": " + engine::toString(result.status) +
                               " - " + result.error);
  } catch (const std::exception& e) {
    CatchedException::Log(kClassNotFound, e);
    valid_state = code_invalid;
  }
}

void Vibration::Vibrate(int64_t milliseconds) {
  CallNative("Vibrate", {milliseconds});
}

void Vibration::VibratePattern(const std::vector<int64_t>& pattern) {
  CallNative("VibratePattern", {pattern});
}

void Vibration::Cancel() {
  CallNative("Stop", {});
}

void Vibration::SetEnabled(bool enabled, bool save_settings) {
  if (save_settings) {
    Host::prefs().setInt(settings_enabled, enabled ? 1 : 0);
    NextFrameCall::SavePrefs();
  }
  // After a native failure the choice is still saved and announced, but code_invalid stays, so
  // SetEnabled(true) does not restart native calls.
  if (valid_state != code_invalid) valid_state = enabled ? code_enabled : code_disabled;
  // Holding this snapshot keeps the walk valid when a listener adds or removes one; the change
  // shows at the next SetEnabled.
  const std::shared_ptr<const ListenerList> list = listeners.load();
  if (!list) return;
  for (const Listener& listener : *list) {
    try {
      listener(enabled);
    } catch (const std::exception& e) {
      CatchedException::Log("Vibration", e);
    } catch (...) {
      CatchedException::Log("Vibration", std::current_exception());
    }
  }
}

namespace {

// Replaces the list with an edited copy; a concurrent change makes the edit start again.
template <class Edit>
void replaceList(std::atomic<std::shared_ptr<const std::vector<Vibration::Listener>>>& list,
                 Edit edit) {
  std::shared_ptr<const std::vector<Vibration::Listener>> seen = list.load();
  for (;;) {
    auto next = std::make_shared<std::vector<Vibration::Listener>>(
        seen ? *seen : std::vector<Vibration::Listener>{});
    edit(*next);
    // On failure `seen` receives the current list, so the next round copies fresh data.
    if (list.compare_exchange_weak(seen, std::move(next))) return;
  }
}

}  // namespace

void Vibration::AddOnVibroEnabled(Listener listener) {
  if (!listener) return;
  // Copied, not moved, because the edit may run more than once.
  replaceList(listeners, [&](ListenerList& l) { l.push_back(listener); });
}

void Vibration::RemoveOnVibroEnabled(const Listener& listener) {
  replaceList(listeners, [&](ListenerList& l) {
    for (auto it = l.begin(); it != l.end(); ++it)
      if (*it == listener) {
        l.erase(it);
        // Erasing invalidates the iterator, so the walk must stop; a listener added twice stays
        // subscribed once.
        break;
      }
  });
}

void Vibration::Reset() {
  valid_state = code_unknown;
  native_android_class.reset();
  listeners.store(nullptr);
}

}  // namespace Quarn
