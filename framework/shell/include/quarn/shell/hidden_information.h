#pragma once
// The hidden diagnostics menu's way in: a component that counts clicks on something
// harmless (the level label), then an access gate, then the menu itself in an empty scene.
//
//   six clicks within 8 s  ->  ShowAccessWindow(): the running scene makes way for the
//   empty scene "HiddenMenu"  ->  AccessWindow (the code)  ->  ShowWindow(scene)  ->  the
//   menu (HiddenWindow)  ->  "Close" loads the remembered scene again.
//
// The access code is the settings' hidden_menu_access_code: four digits, compared as text (a
// leading zero counts), never logged or shown. Without a valid code the gate stays shut.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/core/types.h"
#include "engine/platform/application.h"
#include "engine/ui/events.h"
#include "quarn/core/atomic_event.h"
#include "quarn/core/safe_event.h"

namespace Quarn {

class AccessGateWindow;

class HiddenInformation : public engine::Component, public engine::ui::PointerClickListener {
 public:
  class HiddenWindow;
  class TestHelper;
  class AccessWindow;

  static constexpr const char* kMenuSceneName = "HiddenMenu";
  static constexpr float kResetSeconds = 8;  // unscaled: a series of clicks lasts this long
  static constexpr engine::Color kCameraColor{0.54901963f, 0.22352941f, 0.22352941f, 1};
  // The menu opens when the count exceeds this: on the sixth click (the fourth in an editor).
  static constexpr int32_t kClicksBeforeOpen = engine::Application::kIsEditor ? 3 : 5;

  bool active = true;
  int32_t clicksInRow = 0;

  // Called with the column of control lines while the menu is built.
  static AtomicEvent<engine::ui::RectTransform&> onCreateGUI;
  // Set when the menu window is created; never cleared.
  static std::atomic<bool> isOpened;

  // The access code from the settings; empty when it is missing or not four digits (logged
  // once, without the value).
  static std::string passValue();

  // A click (pointer click on a canvas, or any other input that counts as one).
  void Click();
  void onPointerClick(engine::ui::PointerEventData&) override { Click(); }
  void onDisable() override;
  const char* typeName() const override { return "HiddenInformation"; }

  // Leaves the running scene for the empty "HiddenMenu" scene and opens the access gate
  // there. Refused (logged) while a scene transition runs: the transition would replace the
  // menu scene under the gate. The level is left without a save of its own: the saves on
  // pause, focus and quit, and after each purchase, hold what matters.
  static void ShowAccessWindow();
  // The menu on a plain overlay canvas, returning to `backToSceneName` on "Close".
  static void ShowWindow(const std::string& backToSceneName);

  // The open gate and menu, or null.
  static std::shared_ptr<AccessGateWindow> currentGate();
  static std::shared_ptr<HiddenWindow> currentWindow();

  // Raised after "Clear data" deleted the preference storage: whoever keeps saved data in
  // memory drops it here, so nothing writes the old data back.
  static SafeEvent<>& OnDataCleared();

  // Forgets the open windows, the data-cleared listeners and the once-only log (tests).
  static void Reset();

 private:
  engine::RoutineHandle resetCall_;
};

// The hidden menu's components in scene files ("HiddenInformation").
void RegisterHiddenMenuTypes();

}  // namespace Quarn
