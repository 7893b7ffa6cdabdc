#pragma once
// Field tables for the screens, the well-done panel, the tutorial and the developer aids, so
// that scene files can carry them. Call once at start-up, before the first scene loads.

namespace petshop {

void RegisterGameUiTypes();

// The feedback alone (fly texts, pet indicators, billboards, the analytics component), for
// runs that build pets without the screens; RegisterGameUiTypes() includes it. Also hangs the
// game's analytics events on the world's events of every engine, from now on.
void RegisterFeedbackTypes();

}  // namespace petshop
