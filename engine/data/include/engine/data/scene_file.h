#pragma once
// Scene files: {"format": "scene", "objects": [...]}, objects as in docs/asset-format.md.
//
//   engine::Scene& scene = engine.createScene("Shop");
//   std::string error;
//   if (!engine::SceneFile::load(engine::Resources::root() / "scenes/Shop.json", scene, &error))
//     engine::Log::error(error);
//   nlohmann::ordered_json saved = engine::SceneFile::save(scene);
//
// Scenes of the build are normally loaded through the SceneManager.

#include <filesystem>
#include <string>

#include "engine/core/scene.h"
#include "engine/data/registry.h"

namespace engine {

class SceneFile {
 public:
  // Builds the file's objects into `scene` and activates them. On failure nothing of the file
  // stays in the scene and `error` gets one line naming the file, object path and field.
  static bool load(const std::filesystem::path& file, Scene& scene, std::string* error = nullptr);
  // The same from parsed JSON; `file` is the name used in messages.
  static bool load(const DataJson& doc, const std::string& file, Scene& scene,
                   std::string* error = nullptr);

  // The scene's objects with their registered components. Components without a field table
  // are left out (with a warning); references to objects outside the scene are written null.
  static DataJson save(const Scene& scene);
  // A template file for the tree under `root`.
  static DataJson saveTemplate(const SceneObject& root);
  // Writes JSON text to a file (indented); false with `error` set when it cannot.
  static bool write(const DataJson& doc, const std::filesystem::path& file,
                    std::string* error = nullptr);
};

}  // namespace engine
