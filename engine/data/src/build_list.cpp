/*
 * Reads build.json from the assets folder into a BuildList of scene and layer names, and looks up
 * layers by name on demand. readBuild does the checking: it either fills the whole list or clears
 * it and gives one error line. readBuildList keeps just the scenes, while declaredLayer falls back
 * to the file when Layers does not know a name yet.
 */
#include "engine/data/build_list.h"

#include <algorithm>

#include "asset_file.h"
#include "engine/core/layers.h"
#include "engine/data/registry.h"
#include "engine/data/resources.h"

namespace engine {

namespace {

// Reads a list of distinct, non-empty names; false with `why` set ("scenes[2]: ...").
// Scene names are also paths under scenes/.
bool readNames(const DataJson& list, const char* key, const char* what, bool arePaths,
               std::vector<std::string>& names, std::string& why) {
  if (!list.is_array()) {
    why = std::string(key) + ": expected a list of " + what + " names, found " +
          ReadContext::found(list);
    return false;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const DataJson& n = list[i];
    // The position goes into the message so that one bad entry can be found in a long list; the
    // third scene is reported as "scenes[2]: ".
    const std::string where = std::string(key) + "[" + std::to_string(i) + "]: ";
    if (!n.is_string() || n.get_ref<const std::string&>().empty() ||
        (arePaths && !isSafeRelativePath(n.get_ref<const std::string&>()))) {
      why = where + "expected a " + what + " name, found " + ReadContext::found(n);
      return false;
    }
    // The search covers the names accepted so far, so the message points at the second occurrence
    // of a duplicate and not at the first.
    if (std::find(names.begin(), names.end(), n.get<std::string>()) != names.end()) {
      why = where + ReadContext::found(n) + " is listed twice";
      return false;
    }
    names.push_back(n.get<std::string>());
  }
  return true;
}

// Layers 0..7 are built in; the rest can be declared.
constexpr size_t kDeclarableLayers = Layers::kCount - 8;

}  // namespace

// Each failure path empties out, so a caller never sees half a list, even when the scenes were
// read and the layers then turned out bad. The error pointer may be null.
bool readBuild(const std::filesystem::path& assetsRoot, BuildList& out, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = "build.json: " + why;
    out = {};
    return false;
  };
  auto text = readFileText(assetsRoot / "build.json");
  if (!text) return fail("file not found");
  DataJson doc;
  // The parser's message already begins with "build.json", so it is passed on directly; going
  // through fail would put the prefix there twice.
  if (std::string why; !detail::parseAssetJson(*text, "build.json", doc, why)) {
    if (error) *error = why;
    out = {};
    return false;
  }
  if (!doc.is_object() || !doc.contains("scenes"))
    return fail("scenes: expected a list of scene names");
  // Unknown keys are refused so that a misspelt "layers" is reported and not silently treated as a
  // file without layers.
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "scenes" && it.key() != "layers")
      return fail(it.key() + ": unknown key (expected scenes, layers)");
  out = {};
  std::string why;
  if (!readNames(doc["scenes"], "scenes", "scene", true, out.scenes, why)) return fail(why);
  if (out.scenes.empty() || out.scenes.front() != "InitScene")
    return fail("scenes[0]: the first scene must be \"InitScene\"");
  if (auto layers = doc.find("layers"); layers != doc.end()) {
    if (!readNames(*layers, "layers", "layer", false, out.layers, why)) return fail(why);
    if (out.layers.size() > kDeclarableLayers)
      return fail("layers: " + std::to_string(out.layers.size()) + " names, but only " +
                  std::to_string(kDeclarableLayers) + " layers can be declared");
  }
  return true;
}

// A failed read returns an empty vector, because readBuild clears the list before it returns
// false.
std::vector<std::string> readBuildList(const std::filesystem::path& assetsRoot,
                                       std::string* error) {
  BuildList list;
  readBuild(assetsRoot, list, error);
  return std::move(list.scenes);
}

int declaredLayer(const std::string& name, std::string& error) {
  if (const int index = Layers::index(name); index >= 0) return index;
  BuildList list;
  std::string why;
  if (readBuild(Resources::root(), list, &why)) {
    // Every layer in the file is defined here, not just the requested one, so later lookups of its
    // neighbours can succeed at the first check without reading the file.
    for (const std::string& layer : list.layers) Layers::define(layer);
    if (const int index = Layers::index(name); index >= 0) return index;
    std::string names;
    for (const std::string& layer : list.layers) names += (names.empty() ? "" : ", ") + layer;
    // After a successful read, why holds the list of declared names; after a failed one it still
    // holds readBuild's error. Either way it explains the message below.
    why = "build.json declares " + (names.empty() ? std::string("no layers") : names);
  }
  error = "layer \"" + name + "\" is not declared (" + why + ")";
  return -1;
}

}  // namespace engine
