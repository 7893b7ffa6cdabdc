/*
 * Loads object templates from JSON, caches them by file and creates objects from them. tryLoad
 * checks a new template by building it once without activating it, then discards that copy.
 * Instantiating builds the tree, resolves its references, places the root and activates it last.
 * Because activation can instantiate further templates, a shared chain of those in progress stops
 * loops and excessive depth.
 */
#include "engine/data/template.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "asset_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/data/data_asset.h"
#include "engine/data/resources.h"
#include "tree_reader.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<const Template>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<const Template>> templates;
  return templates;
}

}  // namespace

// Templates still held through a shared_ptr elsewhere stay alive; later loads read the files
// again.
void Template::clearCache() {
  cache().clear();
}

// Logs the failure, whereas tryLoad only hands it to the caller.
std::shared_ptr<const Template> Template::load(std::string_view path) {
  std::string error;
  auto t = tryLoad(path, &error);
  if (!t) Log::error(error);
  return t;
}

std::shared_ptr<const Template> Template::tryLoad(std::string_view path, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<const Template> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  auto file = resolveAssetPath(path);
  if (!file) return fail("\"" + std::string(path) + "\" is not a path inside the assets folder");
  // Normalised so that different spellings of one path, such as "a/./b" and "a/b", share a cache
  // entry.
  const std::string key = file->lexically_normal().string();
  if (auto it = cache().find(key); it != cache().end()) return it->second;

  const std::string shown = displayPath(*file);
  DataJson doc;
  if (std::string why; !detail::readAssetJson(*file, doc, why)) return fail(std::move(why));
  ReadContext ctx(shown);
  if (!detail::checkTopLevel(doc, "template", {"root"}, ctx)) return fail(ctx.error());
  auto root = doc.find("root");
  if (root == doc.end() || !root->is_object()) {
    FieldScope scope(ctx, "root");
    ctx.fail("expected an object, found " +
             (root == doc.end() ? std::string("nothing") : ReadContext::found(*root)));
    return fail(ctx.error());
  }
  std::string refPath = fs::path(std::string(path)).lexically_normal().generic_string();
  // Drops the extension, so "Pets/Cat.json" (13 characters) becomes "Pets/Cat" (8). A path that is
  // just ".json" is kept.
  if (refPath.size() > 5 && refPath.ends_with(".json")) refPath.resize(refPath.size() - 5);
  auto t = std::make_shared<const Template>(refPath, shown, *root);
  // Cached before it is checked, so templates that refer to each other resolve.
  cache()[key] = t;

  // Check it the only complete way: build it once, inactive, and throw the copy away.
  if (Engine* engine = Engine::current()) {
    detail::TreeReader reader(shown);
    const bool ok =
        reader.build(t->root(), engine->activeScene(), nullptr, "root") && reader.finish();
    reader.discard();
    if (!ok) {
      // Removed again so that a later load retries the file instead of finding the broken
      // template.
      cache().erase(key);
      return fail(reader.error());
    }
  }
  return t;
}

namespace {

// The templates being instantiated, outermost first: a template whose creation instantiates
// templates (directly or through a chain) must not reach itself again.
std::vector<const Template*>& instantiating() {
  static std::vector<const Template*> chain;
  return chain;
}

}  // namespace

// Used for error messages: with A and B in progress and A requested again, it gives "A -> B -> A".
std::string Template::chainTo(const Template& again) {
  std::string chain;
  for (const Template* t : instantiating()) chain += t->path() + " -> ";
  return chain + again.path();
}

SceneObject* Template::instantiate(SceneObject* parent) const {
  return build(parent, nullptr, nullptr);
}

SceneObject* Template::instantiate(const Vec3& position, const Quat& rotation,
                                   SceneObject* parent) const {
  return build(parent, &position, &rotation);
}

// position and rotation are either both given or both null; only position is tested before both
// are read.
SceneObject* Template::build(SceneObject* parent, const Vec3* position,
                             const Quat* rotation) const {
  auto& chain = instantiating();
  // Compared by path and not by address, so a copy loaded again after clearCache still counts as
  // the same template.
  if (std::any_of(chain.begin(), chain.end(),
                  [&](const Template* t) { return t->path_ == path_; })) {
    Log::error(file_ + ": the template instantiates itself: " + chainTo(*this));
    return nullptr;
  }
  // Catches long chains of different templates, which the check above lets through.
  if (chain.size() >= kMaxInstantiationDepth) {
    Log::error(file_ + ": templates instantiated inside each other deeper than " +
               std::to_string(kMaxInstantiationDepth) + " levels: " + chainTo(*this));
    return nullptr;
  }
  Engine& engine = Engine::get();
  // A child must live in its parent's scene; without a parent the active scene is used.
  Scene& scene = parent ? *parent->scene() : engine.activeScene();
  detail::TreeReader reader(file_);
  SceneObject* o = reader.build(root_, scene, parent, "root");
  if (!o || !reader.finish()) {
    Log::error(reader.error());
    reader.discard();
    return nullptr;
  }
  // Placed before activation, so creation callbacks already see the final position.
  if (position) o->transform().setPositionAndRotation(*position, *rotation);
  // Activation runs the new objects' creation callbacks, which may instantiate more.
  chain.push_back(this);
  // The destructor also runs if a callback throws; otherwise this template would stay in the chain
  // and be refused from then on.
  struct Pop {
    std::vector<const Template*>& chain;
    ~Pop() { chain.pop_back(); }
  } pop{chain};
  reader.activate();
  return o;
}

}  // namespace engine
