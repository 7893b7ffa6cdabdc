#pragma once
// Scene-file names of the fade's components.

namespace Quarn {

// Registers "ServiceFade" and its older alias; call before the first load.
void RegisterFadeTypes();

}  // namespace Quarn
