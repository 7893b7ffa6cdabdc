/*
 * Reads whole scenes from JSON and writes scenes and templates back. Loading goes through
 * SceneBuild in a fixed order: begin, buildSome until all roots exist, finish to resolve
 * references, then activate, or discard after a failure. SceneFile::load does all of it in one
 * call, while other callers can spread buildSome over frames.
 */
#include "engine/data/scene_file.h"

#include <fstream>

#include "asset_file.h"
#include "engine/data/data_asset.h"
#include "engine/data/resources.h"
#include "scene_build.h"
#include "scene_variant.h"

namespace engine {

namespace detail {

// The base is resolved before "objects" is looked up, because that step may replace doc_ as a
// whole and objects_ points into it. doc_ must not change afterwards.
bool SceneBuild::begin() {
  ReadContext& ctx = reader_.context();
  if (!checkTopLevel(doc_, "scene", {"objects", "base", "overrides"}, ctx) ||
      !resolveSceneBase(doc_, ctx))
    return false;
  auto it = doc_.find("objects");
  if (it == doc_.end()) {
    // Static because objects_ keeps its address after the return. With no "objects", total() is 0
    // and done() is true at once.
    static const DataJson empty = DataJson::array();
    objects_ = &empty;
    return true;
  }
  if (!it->is_array()) {
    FieldScope scope(ctx, "objects");
    return ctx.fail("expected a list, found " + ReadContext::found(*it));
  }
  objects_ = &*it;
  return true;
}

bool SceneBuild::buildSome(Scene& scene, size_t count) {
  // Compared by subtraction so that a count of SIZE_MAX cannot overflow next_ + count. With 10
  // roots and 4 built, a count of 3 ends at 7 and SIZE_MAX ends at 10.
  const size_t end = count >= total() - next_ ? total() : next_ + count;
  for (; next_ < end; ++next_)
    if (!reader_.build((*objects_)[next_], scene, nullptr,
                       "objects[" + std::to_string(next_) + "]"))
      return false;
  return true;
}

}  // namespace detail

bool SceneFile::load(const std::filesystem::path& file, Scene& scene, std::string* error) {
  DataJson doc;
  if (std::string why; !detail::readAssetJson(file, doc, why)) {
    if (error) *error = std::move(why);
    return false;
  }
  return load(doc, displayPath(file), scene, error);
}

bool SceneFile::load(const DataJson& doc, const std::string& file, Scene& scene,
                     std::string* error) {
  detail::SceneBuild build(doc, file);
  if (!build.begin() || !build.buildSome(scene, build.total()) || !build.finish()) {
    if (error) *error = build.error();
    build.discard();
    return false;
  }
  build.activate();
  return true;
}

DataJson SceneFile::save(const Scene& scene) {
  std::vector<const SceneObject*> roots;
  // Objects already being destroyed are left out of the saved file.
  for (auto* r : scene.rootObjects())
    if (!r->destroying()) roots.push_back(r);
  DataJson out = DataJson::object();
  out["format"] = "scene";
  out["objects"] = detail::writeTree(roots);
  return out;
}

DataJson SceneFile::saveTemplate(const SceneObject& root) {
  DataJson out = DataJson::object();
  out["format"] = "template";
  out["root"] = detail::writeTree({&root})[0];
  return out;
}

bool SceneFile::write(const DataJson& doc, const std::filesystem::path& file, std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << doc.dump(2) << '\n';
  // Flushed before the test so that a failure in the buffered output shows in the stream state; a
  // failed open is caught by the same test.
  out.flush();
  if (!out) {
    if (error) *error = file.string() + ": cannot be written";
    return false;
  }
  return true;
}

}  // namespace engine
