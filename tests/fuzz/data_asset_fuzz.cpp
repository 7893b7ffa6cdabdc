// Data-asset files, loaded as any registered data type.

#include "asset_target.h"

PETSHOP_FUZZ_TARGET(data_asset) {
  fuzz::useAsAsset("data/Fuzz.json", data, size);
  engine::Engine eng;
  std::string error;
  auto asset = engine::DataAssets::loadAny("data/Fuzz", &error);
  if (!asset) {
    fuzz::checkLoadError(error);
    return 0;
  }
  // Loaded once and shared.
  if (engine::DataAssets::loadAny("data/Fuzz", &error) != asset)
    fuzz::fail("a second load gave another copy");
  return 0;
}
