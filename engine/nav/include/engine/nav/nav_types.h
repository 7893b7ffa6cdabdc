#pragma once
// Field table of the navigation agent, so that scene and template files can carry it.

namespace engine {

// Registers NavAgent; call once at start-up, before the first load.
void registerNavTypes();

}  // namespace engine
