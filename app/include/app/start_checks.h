#pragma once
// What the executable checks before it starts the game, so that a run that cannot work stops
// at once with one line saying why (status 1), instead of playing without saves or a screen.

#include <functional>
#include <string>

namespace petshop {

// "" when `dir` is a folder with a build list in it; otherwise what is wrong with it (missing,
// a plain file, empty, no build.json). Whether build.json itself reads is the build list's word.
std::string assetsFolderProblem(const std::string& dir);

// "" when files can be created in `dir` (created when missing); otherwise why not.
std::string dataFolderProblem(const std::string& dir);

// "" when a window can be shown: an X11 or Wayland display is named, or SDL_VIDEODRIVER picks
// a driver on purpose (a virtual or off-screen one). `env` reads an environment variable.
std::string displayProblem(const std::function<const char*(const char*)>& env);
inline constexpr const char* kNoDisplay =
    "no display: use --headless, or run under a virtual display (xvfb-run -a petshop ...)";

// --new-game: moves `dir`/prefs.json (the save and the settings) aside under the first free
// name of prefs.json.old, prefs.json.old.1, prefs.json.old.2... Nothing is ever deleted.
// Returns an error, empty on success; `keptAs` gets the new name, empty when there was no
// save to move.
std::string keepOldSaveAside(const std::string& dir, std::string& keptAs);

}  // namespace petshop
