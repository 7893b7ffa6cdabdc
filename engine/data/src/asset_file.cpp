#include "asset_file.h"

#include "engine/data/data_asset.h"
#include "engine/data/resources.h"

namespace engine::detail {

bool readAssetJson(const std::filesystem::path& file, DataJson& doc, std::string& error) {
  const std::string shown = displayPath(file);
  auto text = readFileText(file);
  if (!text) {
    error = shown + ": file not found";
    return false;
  }
  try {
    doc = DataJson::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    error = shown + ": not valid JSON (" + e.what() + ")";
    return false;
  }
  return true;
}

}  // namespace engine::detail
