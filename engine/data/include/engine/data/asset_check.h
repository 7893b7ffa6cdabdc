#pragma once
// Checks every asset file under an assets folder, the way the game would load it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// Every *.json file must parse; those with a "format" of "scene", "template" or "data" are
// built and checked against the registered types (objects are built inactive and thrown
// away, so no component callback runs); build.json must list existing scenes, "InitScene"
// first. One line per problem, naming file, object path and field; empty when clean.
// Register the game's types before calling. Uses the current engine, or a private one.
// Files of other kinds are checked by the module that reads them, registered here by file
// extension (".glb"): it answers "" for a good file, else why it is broken.
std::vector<std::string> checkAssets(const std::filesystem::path& assetsRoot);

using AssetFileCheck = std::function<std::string(std::span<const uint8_t> bytes)>;
// Replaces the check of `extension`; an empty check removes it. Files larger than
// `maxBytes` are reported without being read.
void setAssetFileCheck(const std::string& extension, AssetFileCheck check, size_t maxBytes);

}  // namespace engine
