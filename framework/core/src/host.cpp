/*
 * Fetches a resource's text by handing the name straight to the engine's loader.
 */
#include "quarn/core/host.h"

#include "engine/data/resources.h"

namespace Quarn {

std::optional<std::string> Host::loadResourceText(std::string_view name) {
  return engine::Resources::loadText(name);
}

}  // namespace Quarn
