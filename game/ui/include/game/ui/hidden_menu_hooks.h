#pragma once
// The game's side of the hidden diagnostics menu: "Clear data" also empties the save store
// the game keeps in memory, so neither the next save nor the one at quit writes the old data
// back.

namespace petshop {

// Registers HiddenInformation for the screens' templates and connects "Clear data". Safe to
// call more than once.
void ConnectHiddenMenu();

}  // namespace petshop
