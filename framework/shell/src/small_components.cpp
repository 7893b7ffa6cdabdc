/*
 * Three small behaviours: a fixed turn applied on each update, destruction of the object after a
 * delay, and an outdated template that logs an error and switches itself off.
 */
#include "quarn/shell/small_components.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "quarn/core/agent_object.h"

namespace Quarn {

void EndlessRotation::setSpeed(engine::Vec3 degreesPerFrame) {
  current_speed = degreesPerFrame;
  rotate_per_frame = engine::quatFromEuler(degreesPerFrame);
}

// The step is per frame and ignores elapsed time, so 60 frames a second turn the object twice as
// fast as 30.
void EndlessRotation::update() {
  transform().setLocalRotation(transform().localRotation() * rotate_per_frame);
}

void DestroyWithDelay::OnStart() {
  AgentObjectBase::Destroy(&object(), seconds);
}

void ObsoletedTemplateComponent::start() {
  engine::Log::error("Game object " + object().name() + " on scene " +
                     engine::Engine::get().activeScene().name() + " are obsoleted: " + comment);
  object().setActive(false);
}

}  // namespace Quarn
