// Scene files: loaded with activation into a fresh engine, then played for a few frames.

#include "asset_target.h"
#include "engine/data/scene_file.h"

PETSHOP_FUZZ_TARGET(scene) {
  const auto file = fuzz::useAsAsset("scenes/Fuzz.json", data, size);
  engine::Engine eng;
  engine::Scene& scene = eng.createScene("Fuzz");
  std::string error;
  if (!engine::SceneFile::load(file, scene, &error)) {
    fuzz::checkLoadError(error);
    if (scene.rootCount() != 0) fuzz::fail("a failed load left objects behind");
    return 0;
  }
  eng.setActiveScene(scene);
  fuzz::play(eng);
  return 0;
}
