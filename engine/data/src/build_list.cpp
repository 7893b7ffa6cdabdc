#include "build_list.h"

#include <algorithm>

#include "engine/data/registry.h"
#include "engine/data/resources.h"

namespace engine::detail {

std::vector<std::string> readBuildList(const std::filesystem::path& assetsRoot,
                                       std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = "build.json: " + why;
    return std::vector<std::string>{};
  };
  auto text = readFileText(assetsRoot / "build.json");
  if (!text) return fail("file not found");
  DataJson doc;
  try {
    doc = DataJson::parse(*text);
  } catch (const nlohmann::json::parse_error& e) {
    return fail(std::string("not valid JSON (") + e.what() + ")");
  }
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
    return fail("scenes: expected a list of scene names");
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "scenes") return fail(it.key() + ": unknown key (expected scenes)");
  std::vector<std::string> names;
  for (size_t i = 0; i < doc["scenes"].size(); ++i) {
    const DataJson& n = doc["scenes"][i];
    const std::string where = "scenes[" + std::to_string(i) + "]: ";
    if (!n.is_string() || n.get_ref<const std::string&>().empty() ||
        !isSafeRelativePath(n.get_ref<const std::string&>()))
      return fail(where + "expected a scene name, found " + ReadContext::found(n));
    if (std::find(names.begin(), names.end(), n.get<std::string>()) != names.end())
      return fail(where + "\"" + n.get<std::string>() + "\" is listed twice");
    names.push_back(n.get<std::string>());
  }
  if (names.empty() || names.front() != "InitScene")
    return fail("scenes[0]: the first scene must be \"InitScene\"");
  return names;
}

}  // namespace engine::detail
