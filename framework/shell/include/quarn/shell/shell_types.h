#pragma once
// Scene-file names and field tables of the app shell's components.

namespace Quarn {

// Registers the screen-adaptation components, the small helpers and their older aliases;
// call before the first load.
void RegisterShellTypes();

}  // namespace Quarn
