#pragma once
// Field tables of the audio components, so that scene and template files can carry them.

namespace engine {

// Registers AudioListener and AudioSource (its settings; the clip is set in code). Call once
// at start-up, before the first load.
void registerAudioTypes();

}  // namespace engine
