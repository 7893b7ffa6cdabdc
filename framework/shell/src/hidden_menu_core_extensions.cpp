/*
 * Puts two switches into the menu's utility rows, one for debugging and one for unlocked progress.
 * Each reads its starting state when the row is built and passes later changes straight on to the
 * class that owns the setting.
 */
#include "quarn/shell/hidden_menu_core_extensions.h"

#include "quarn/core/quarn_debug.h"
#include "quarn/core/quarn_settings.h"
#include "quarn/shell/canvas_constructor.h"
#include "quarn/shell/hidden_menu_extension.h"

namespace Quarn {

void HiddenMenuCoreExtensions::AddDebugToggleToHiddenMenu(engine::ui::RectTransform& row) {
  CanvasConstructor::AddToggle(&row, "Debug Quarn", QuarnDebugExtensions::HiddenMenuToggleState(),
                               [](bool on) { QuarnDebugExtensions::SetAllFromHiddenMenu(on); });
}

void HiddenMenuCoreExtensions::AddUnlockProgressToHiddenMenu(engine::ui::RectTransform& row) {
  CanvasConstructor::AddToggle(
      &row, "Unlock progress", QuarnSettings::isUnlockedProgress,
      [](bool on) { QuarnSettings::ToggleUnlockProgressInHiddenMenu(on); });
}

void RegisterCoreHiddenMenuExtensions() {
  using E = HiddenMenuExtensions;
  // Higher priorities sort first, so the debug toggle at 100 stands before the unlock toggle at 0,
  // whichever is added first.
  E::Add({HiddenMenuExtension::Utility, 100}, "QuarnDebugExtensions.AddDebugToggleToHiddenMenu",
         E::ContainerFn(&HiddenMenuCoreExtensions::AddDebugToggleToHiddenMenu));
  E::Add({HiddenMenuExtension::Utility, 0}, "QuarnSettings.AddUnlockProgressToHiddenMenu",
         E::ContainerFn(&HiddenMenuCoreExtensions::AddUnlockProgressToHiddenMenu));
}

}  // namespace Quarn
