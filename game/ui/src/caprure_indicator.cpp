#include "game/ui/caprure_indicator.h"

#include <string>

#include "engine/core/display.h"
#include "engine/render/camera.h"

namespace petshop {

void CaprureIndicator::SetValue(float value) {
  if (auto* img = valueImg.get()) img->setFillAmount(value);
  // Both ends are excluded: 0.5 shows the ring, while 0 and 1 hide it.
  if (auto* ring = captureGO.get()) ring->setActive(value > 0 && value < 1);
}

void CaprureIndicator::SetLock(bool locked) {
  if (auto* lock = lockGO.get()) lock->setActive(locked);
}

void CaprureIndicator::SetUnlockLevel(int level) {
  if (auto* t = levelText.get()) t->text = std::to_string(level);
}

// Copies the camera's rotation rather than aiming at its position, so all markers stay parallel to
// each other. With no main camera the last rotation stays.
void Billboard::lateUpdate() {
  if (!engine::Display::shown()) return;  // only the picture depends on it
  if (engine::Camera* cam = engine::Camera::main())
    transform().setRotation(cam->transform().rotation());
}

}  // namespace petshop
