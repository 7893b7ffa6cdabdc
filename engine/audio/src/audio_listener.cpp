/*
 * Forwards volume and pause to the current engine's AudioSystem, and reports to it when a listener
 * is enabled or disabled.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"

namespace engine {

float AudioListener::volume() {
  return AudioSystem::get().listenerVolume();
}

void AudioListener::setVolume(float v) {
  AudioSystem::get().setListenerVolume(v);
}

bool AudioListener::paused() {
  return AudioSystem::get().listenerPaused();
}

void AudioListener::setPause(bool paused) {
  AudioSystem::get().setListenerPaused(paused);
}

void AudioListener::onEnable() {
  AudioSystem::get().listenerEnabled(*this, true);
}

void AudioListener::onDisable() {
  // Either lookup may answer null, and then there is nothing to unregister from.
  if (Engine* e = Engine::current())
    if (AudioSystem* s = e->findService<AudioSystem>()) s->listenerEnabled(*this, false);
}

}  // namespace engine
