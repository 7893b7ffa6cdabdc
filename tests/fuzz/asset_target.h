#pragma once
// Shared by the scene, template and data-asset targets: the input becomes one file in a copy
// of the shipped assets, so that its references to shipped templates and data resolve.

#include <string>

#include "engine/core.h"
#include "engine/data/data_asset.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "fuzz_target.h"

namespace fuzz {

// Writes the input as `rel` under the assets copy and points the loaders at it, with empty
// caches and the built-in layers only. Returns the file's path.
inline std::filesystem::path useAsAsset(const std::string& rel, const uint8_t* data, size_t size) {
  registerGameTypes();
  const std::filesystem::path file = assetsCopy() / rel;
  writeFile(file, text(data, size));
  engine::Resources::setRoot(assetsCopy());
  engine::Template::clearCache();
  engine::DataAssets::clearCache();
  engine::Layers::reset();
  return file;
}

// A failed load reports one line.
inline void checkLoadError(const std::string& error) {
  if (error.empty()) fail("a failed load gave no reason");
  if (error.find('\n') != std::string::npos) fail("the reason spans lines: " + error);
}

// A few frames of the loaded objects' lives: start, update, fixed steps, destroys.
inline void play(engine::Engine& eng) {
  for (int i = 0; i < 3; ++i) eng.step(1.0f / 30.0f);
}

}  // namespace fuzz
