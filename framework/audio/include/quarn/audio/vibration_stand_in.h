#pragma once
// The stand-in for the phone's native vibration class: registered on the native bridge
// under Vibration::native_android_class_name, it answers as the phone's class does and logs
// what the phone would have done ("Vibrator: vibrate 20 ms").

namespace Quarn {

// Registers (or re-registers) the stand-in. Safe to call more than once.
void RegisterVibrationStandIn();

}  // namespace Quarn
