// Template files: loaded (which builds them once, inactive), then instantiated twice, active.

#include "asset_target.h"

PETSHOP_FUZZ_TARGET(template) {
  fuzz::useAsAsset("templates/Fuzz.json", data, size);
  engine::Engine eng;
  std::string error;
  auto t = engine::Template::tryLoad("templates/Fuzz", &error);
  if (!t) {
    fuzz::checkLoadError(error);
    return 0;
  }
  engine::SceneObject* a = t->instantiate();
  engine::SceneObject* b = t->instantiate(engine::Vec3(1, 0, 1), engine::Quat(1, 0, 0, 0), a);
  (void)b;
  fuzz::play(eng);
  return 0;
}
