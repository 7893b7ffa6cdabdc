/*
 * Moves a coin along an arc between two points, then calls back. The in-flight flag is raised for
 * the whole trip so that others can tell a moving coin from one at rest.
 */
#include "game/world/coin.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/units/helper.h"

namespace petshop {

void Coin::Fly(engine::Vec3 from, engine::Vec3 to, float time, std::function<void()> onComplete) {
  // Raised before the routine starts, so the flag already holds when this call returns.
  inFly_ = true;
  startRoutine(FlyCrt(from, to, time, std::move(onComplete)), "FlyCrt");
}

engine::Routine Coin::FlyCrt(engine::Vec3 from, engine::Vec3 to, float time,
                             std::function<void()> onComplete) {
  engine::Transform* t = &transform();
  co_await Helper::Crt(time, [t, from, to](float k) {
    const float c = std::clamp(k, 0.0f, 1.0f);
    // The arc adds 0.5 units of height halfway (k = 0.5) and nothing at either end.
    t->setPosition(from + (to - from) * c +
                   engine::kUp * (std::sin(std::numbers::pi_v<float> * k) * 0.5f));
  });
  // The callback runs while inFly_ is still true.
  if (onComplete) onComplete();
  inFly_ = false;
}

}  // namespace petshop
