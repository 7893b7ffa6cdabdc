/*
 * Derives an ability's default running and cooldown states from the single time stamped by Play,
 * so an override that skips this Play leaves both answers unchanged.
 */
#include "game/units/ability.h"

#include <limits>

namespace petshop {

namespace {
Ability::Clock::time_point wallNow() {
  return engine::Engine::get().clock().now();
}
}  // namespace

double Ability::secondsSinceUse() const {
  // Infinity makes an unused ability read as finished and off cooldown.
  if (lastUseTime == Clock::time_point::min()) return std::numeric_limits<double>::infinity();
  return std::chrono::duration<double>(wallNow() - lastUseTime).count();
}

bool Ability::IsPlay() {
  return secondsSinceUse() < double(data_->animationTime);
}

void Ability::Play() {
  lastUseTime = wallNow();
}

bool Ability::IsReadyToUse() const {
  return secondsSinceUse() > double(data_->cooldownTime);
}

}  // namespace petshop
