// The build list: what it accepts is a usable list, and every layer it declares gets a slot.

#include <algorithm>

#include "engine/core/layers.h"
#include "engine/data/build_list.h"
#include "engine/data/resources.h"
#include "fuzz_target.h"

PETSHOP_FUZZ_TARGET(build_list) {
  const auto dir = fuzz::scratch("build_list");
  fuzz::writeFile(dir / "build.json", fuzz::text(data, size));
  engine::BuildList list;
  std::string error;
  if (!engine::readBuild(dir, list, &error)) {
    // A match at position 0 is required, so a reason that merely mentions the file further on
    // fails too.
    if (error.rfind("build.json: ", 0) != 0) fuzz::fail("the reason does not name the file");
    if (!list.scenes.empty() || !list.layers.empty()) fuzz::fail("a broken list kept names");
    return 0;
  }
  if (list.scenes.empty() || list.scenes.front() != "InitScene")
    fuzz::fail("an accepted list does not start with InitScene");
  // Sorting a copy puts equal names side by side: A, B, A becomes A, A, B and is caught. Scenes
  // and layers are checked apart, so one name may stand in both.
  for (auto* names : {&list.scenes, &list.layers}) {
    auto sorted = *names;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end())
      fuzz::fail("an accepted list names something twice");
  }
  engine::Resources::setRoot(dir);
  // Layers outlive a single input, so slots taken by an earlier one must be dropped before this
  // list declares its own.
  engine::Layers::reset();
  for (const std::string& layer : list.layers)
    if (engine::declaredLayer(layer, error) < 0) fuzz::fail("declared but no slot: " + error);
  return 0;
}
