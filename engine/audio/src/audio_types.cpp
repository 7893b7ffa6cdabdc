/*
 * Registers the audio components with the data registry under their type names, and exposes
 * playOnAwake as a field of AudioSource.
 */
#include "engine/audio/audio_types.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/data/registry.h"

namespace engine {

void registerAudioTypes() {
  registerComponent<AudioListener>("AudioListener");
  registerComponent<AudioSource>(
      "AudioSource", [](auto& t) { t.field("playOnAwake", &AudioSource::playOnAwake); });
}

}  // namespace engine
