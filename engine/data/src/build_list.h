#pragma once
// The build list, <assets>/build.json: {"scenes": ["InitScene", ...]}.

#include <filesystem>
#include <string>
#include <vector>

namespace engine::detail {

// The scene names in order; empty with `error` set when the file is missing or malformed.
std::vector<std::string> readBuildList(const std::filesystem::path& assetsRoot, std::string* error);

}  // namespace engine::detail
