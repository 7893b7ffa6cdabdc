#pragma once
// Field tables for the shop loop: buyers and their abilities, collection displays and tomato
// spawners. Call once at start-up after the world's own tables (it completes the buyer's).

namespace petshop {

void RegisterLoopTypes();

}  // namespace petshop
