#pragma once
// The framework core's own controls in the hidden menu. They live here because the core
// cannot build UI; the switches they drive stay in the core.

#include "engine/ui/rect_transform.h"

namespace Quarn {

struct HiddenMenuCoreExtensions {
  // "Debug Quarn": forces every log channel on, or back to its default.
  static void AddDebugToggleToHiddenMenu(engine::ui::RectTransform& row);
  // "Unlock progress": the settings' progress unlock.
  static void AddUnlockProgressToHiddenMenu(engine::ui::RectTransform& row);
};

// Puts both into the extension table (done by the table itself on first use).
void RegisterCoreHiddenMenuExtensions();

}  // namespace Quarn
