#pragma once
// The ears of the scene, and the master volume and pause of all sound.
//
//   engine::AudioListener::setVolume(0.5f);  // every source at half
//   engine::AudioListener::setPause(true);   // sources stand still unless they ignore it
//
// Volume and pause belong to the current engine's audio, not to a component: they hold with
// no listener in the scene. The component marks the object that hears (the camera); a
// scene should have one enabled, and a warning is logged when a second one is enabled.

#include "engine/core/component.h"

namespace engine {

class AudioListener : public Component {
 public:
  static float volume();           // 0..1
  static void setVolume(float v);  // clamped to 0..1; not finite reads as 0
  static bool paused();
  static void setPause(bool paused);

  const char* typeName() const override { return "AudioListener"; }

 protected:
  void onEnable() override;
  void onDisable() override;
};

}  // namespace engine
