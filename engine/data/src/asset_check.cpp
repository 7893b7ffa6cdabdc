#include "engine/data/asset_check.h"

#include <algorithm>
#include <memory>

#include "build_list.h"
#include "engine/core/engine.h"
#include "engine/data/data_asset.h"
#include "engine/data/resources.h"
#include "engine/data/template.h"
#include "scene_build.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

// Points Resources at the folder being checked and empties the caches, both ways.
class RootSwap {
 public:
  explicit RootSwap(const fs::path& root) : saved_(Resources::root()) { set(root); }
  ~RootSwap() { set(saved_); }
  RootSwap(const RootSwap&) = delete;
  RootSwap& operator=(const RootSwap&) = delete;

 private:
  static void set(const fs::path& root) {
    Resources::setRoot(root);
    DataAssets::clearCache();
    Template::clearCache();
  }
  fs::path saved_;
};

std::string checkScene(const DataJson& doc, const std::string& shown, Engine& engine) {
  Scene& scene = engine.createScene("(asset check)");
  detail::SceneBuild build(doc, shown);
  const bool ok = build.begin() && build.buildSome(scene, build.total()) && build.finish();
  std::string error = ok ? "" : build.error();
  build.discard();
  engine.unloadScene(scene);
  return error;
}

}  // namespace

std::vector<std::string> checkAssets(const fs::path& assetsRoot) {
  std::vector<std::string> problems;
  std::error_code ec;
  if (!fs::is_directory(assetsRoot, ec)) return {assetsRoot.string() + ": not a folder"};

  std::unique_ptr<Engine> own;
  if (!Engine::current()) own = std::make_unique<Engine>();
  Engine& engine = Engine::get();
  RootSwap swap(assetsRoot);

  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(assetsRoot, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  if (ec) problems.push_back(assetsRoot.string() + ": cannot be walked (" + ec.message() + ")");
  std::sort(files.begin(), files.end());

  for (const fs::path& file : files) {
    const std::string shown = displayPath(file);
    auto text = readFileText(file);
    if (!text) {
      problems.push_back(shown + ": cannot be read");
      continue;
    }
    DataJson doc;
    try {
      doc = DataJson::parse(*text);
    } catch (const nlohmann::json::parse_error& e) {
      problems.push_back(shown + ": not valid JSON (" + e.what() + ")");
      continue;
    }
    if (!doc.is_object() || !doc.contains("format")) continue;  // plain JSON (settings, tables)
    const DataJson& format = doc["format"];
    const std::string rel = fs::path(shown).replace_extension().generic_string();
    std::string error;
    if (format == "scene") {
      error = checkScene(doc, shown, engine);
    } else if (format == "template") {
      if (!Template::tryLoad(rel, &error)) problems.push_back(error), error.clear();
    } else if (format == "data") {
      if (!DataAssets::loadAny(rel, &error)) problems.push_back(error), error.clear();
    } else {
      error = shown + ": format: expected \"scene\", \"template\" or \"data\", found " +
              ReadContext::found(format);
    }
    if (!error.empty()) problems.push_back(error);
  }

  std::string error;
  const auto scenes = detail::readBuildList(assetsRoot, &error);
  if (!error.empty()) problems.push_back(error);
  for (size_t i = 0; i < scenes.size(); ++i)
    if (!fs::is_regular_file(assetsRoot / "scenes" / (scenes[i] + ".json"), ec))
      problems.push_back("build.json: scenes[" + std::to_string(i) + "]: \"" + scenes[i] +
                         "\" has no file scenes/" + scenes[i] + ".json");
  return problems;
}

}  // namespace engine
