#pragma once
// The build list, <assets>/build.json:
//   {"scenes": ["InitScene", ...], "layers": ["Ground", "Wall", ...]}
// "scenes" is the ordered list of scene names; "layers" (optional) declares the named layers
// that scene and template files may use, beside the built-in ones.

#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct BuildList {
  std::vector<std::string> scenes;
  std::vector<std::string> layers;
};

// Reads <assetsRoot>/build.json. False with `error` set ("build.json: ...") when the file is
// missing or malformed.
bool readBuild(const std::filesystem::path& assetsRoot, BuildList& out, std::string* error);

// The scene names in order; empty with `error` set when the file is missing or malformed.
std::vector<std::string> readBuildList(const std::filesystem::path& assetsRoot, std::string* error);

// The index of a layer named in a file: a built-in layer, one already declared, or one that
// the build list of the current assets folder declares (declared here, in the list's order).
// -1 with `error` set ("layer \"X\" is not declared ...") otherwise.
int declaredLayer(const std::string& name, std::string& error);

}  // namespace engine
