#pragma once
// Scene-file registration of the dialog, warning and pause components, and the start-up of
// the app-shell services.

namespace Quarn {

// The component types (RegisterShellTypes calls this too).
void RegisterDialogTypes();
// Installs scene management's hooks (service message, no-connection warning), registers
// the pause manager's start-up routine and starts the active scene's clock. Idempotent.
void RegisterShellServices();

}  // namespace Quarn
