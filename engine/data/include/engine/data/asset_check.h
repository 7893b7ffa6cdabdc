#pragma once
// Checks every asset file under an assets folder, the way the game would load it.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

// Every *.json file must parse; those with a "format" of "scene", "template" or "data" are
// built and checked against the registered types (objects are built inactive and thrown
// away, so no component callback runs); build.json must list existing scenes, "InitScene"
// first. One line per problem, naming file, object path and field; empty when clean.
// Register the game's types before calling. Uses the current engine, or a private one.
std::vector<std::string> checkAssets(const std::filesystem::path& assetsRoot);

}  // namespace engine
