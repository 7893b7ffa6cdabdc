#pragma once
// The framework audio's parts that data and the hidden menu reach by name.

namespace Quarn {

// ButtonClickSound and AudioToggle for scene files, and the hidden-menu extensions. Call
// once at start-up, before the first load.
void RegisterAudioTypes();
// The music switch in the hidden menu's row of small controls (once per table).
void RegisterAudioHiddenMenuExtensions();

}  // namespace Quarn
