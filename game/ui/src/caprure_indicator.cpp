/*
 * Drives a pet's capture marker and keeps billboards turned like the camera. On start the marker
 * looks up the scene tree for its Pet and subscribes to two events; from then on the pet pushes
 * progress, lock state and unlock level, and the marker writes them into its widgets. Destruction
 * removes the same listeners.
 */
#include "game/ui/caprure_indicator.h"

#include <string>

#include "engine/core/display.h"
#include "engine/render/camera.h"
#include "game/units/pet.h"

namespace petshop {

void CaprureIndicator::SetValue(float value) {
  if (auto* img = valueImg.get()) img->setFillAmount(value);
  // The ring is active strictly between the ends: 0.4 shows it, 0 and 1 hide it.
  if (auto* ring = captureGO.get()) ring->setActive(value > 0 && value < 1);
}

void CaprureIndicator::SetLock(bool locked) {
  if (auto* lock = lockGO.get()) lock->setActive(locked);
}

void CaprureIndicator::SetUnlockLevel(int level) {
  if (auto* t = levelText.get()) t->text = std::to_string(level);
}

void CaprureIndicator::OnCaptureChange(float value, bool locked) {
  SetLock(locked);
  SetValue(value);
}

void CaprureIndicator::start() {
  Pet* pet = object().getComponentInParent<Pet>();
  if (!pet) return;  // a marker on its own is set by hand
  pet->OnCaptureChange.add(
      engine::Action<void(float, bool)>::bind(this, &CaprureIndicator::OnCaptureChange));
  pet->OnUnlockLevel.add(engine::Action<void(int)>::bind(this, &CaprureIndicator::SetUnlockLevel));
  pet_ = pet;
}

void CaprureIndicator::onDestroy() {
  // Null when start found no pet, so there is nothing to unsubscribe.
  Pet* pet = pet_.get();
  if (!pet) return;
  pet->OnCaptureChange.remove(
      engine::Action<void(float, bool)>::bind(this, &CaprureIndicator::OnCaptureChange));
  pet->OnUnlockLevel.remove(
      engine::Action<void(int)>::bind(this, &CaprureIndicator::SetUnlockLevel));
  pet_.reset();
}

void Billboard::lateUpdate() {
  if (!engine::Display::shown()) return;  // only the picture depends on it
  if (engine::Camera* cam = engine::Camera::main())
    transform().setRotation(cam->transform().rotation());
}

}  // namespace petshop
