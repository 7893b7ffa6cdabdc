#pragma once
// Scene-file names of the fade's components.

namespace Quarn {

// Registers "ServiceFade", its older alias and the loading views of its cover; call before
// the first load.
void RegisterFadeTypes();

}  // namespace Quarn
