/*
 * Turns an asset file into parsed JSON in two steps, reading then parsing, and starts each error
 * message with the name the file is shown under, so a caller can report the message as it stands.
 */
#include "asset_file.h"

#include "engine/data/data_asset.h"
#include "engine/data/json_text.h"
#include "engine/data/resources.h"

namespace engine::detail {

bool parseAssetJson(std::string_view text, const std::string& shown, DataJson& doc,
                    std::string& error) {
  std::string why;
  if (parseJsonText(text, doc, why)) return true;
  error = shown + ": not valid JSON (" + why + ")";
  return false;
}

bool readAssetJson(const std::filesystem::path& file, DataJson& doc, std::string& error) {
  const std::string shown = displayPath(file);
  auto text = readFileText(file);
  if (!text) {
    error = shown + ": file not found";
    return false;
  }
  return parseAssetJson(*text, shown, doc, error);
}

}  // namespace engine::detail
