#pragma once
// Field tables for the screens, the well-done panel, the tutorial and the developer aids, so
// that scene files can carry them. Call once at start-up, before the first scene loads.

namespace petshop {

void RegisterGameUiTypes();

}  // namespace petshop
