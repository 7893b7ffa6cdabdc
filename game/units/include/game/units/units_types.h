#pragma once
// Field tables for the units, their abilities, zones, the vision cone and the pet feedback
// components, so that scenes, templates and data assets can carry them. Call once at start-up,
// before the first scene or asset loads.

namespace petshop {

void RegisterUnitsTypes();

}  // namespace petshop
