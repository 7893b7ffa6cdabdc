/*
 * Registers NavAgent with the component registry under a string name, along with a table that
 * pairs field names with member pointers.
 */
#include "engine/nav/nav_types.h"

#include "engine/data/registry.h"
#include "engine/nav/nav_agent.h"

namespace engine {

void registerNavTypes() {
  registerComponent<NavAgent>("NavAgent", [](auto& t) {
    // Each key is a plain string, so renaming a member does not rename its key.
    t.field("speed", &NavAgent::speed)
        .field("acceleration", &NavAgent::acceleration)
        .field("angularSpeed", &NavAgent::angularSpeed)
        .field("stoppingDistance", &NavAgent::stoppingDistance)
        .field("radius", &NavAgent::radius)
        .field("height", &NavAgent::height)
        .field("avoidancePriority", &NavAgent::avoidancePriority)
        .field("updatePosition", &NavAgent::updatePosition)
        .field("updateRotation", &NavAgent::updateRotation);
  });
}

}  // namespace engine
