#pragma once
// Field tables for the game world's components and data assets (and the save and screen
// components the level scene carries), so scenes and templates can author them. Call once at
// start-up, before the first scene or asset loads.

namespace petshop {

void RegisterWorldTypes();

}  // namespace petshop
