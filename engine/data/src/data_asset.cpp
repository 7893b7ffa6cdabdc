/*
 * Loads data assets from JSON files under the assets folder and shares one object per file.
 * loadAny resolves the path, looks in the cache, then reads the file, makes an object of the type
 * it names and fills the fields. Reading fields can load further assets, so a stack of files in
 * progress is kept beside the cache to catch circles.
 */
#include "engine/data/data_asset.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "asset_file.h"
#include "engine/data/resources.h"
#include "tree_reader.h"

namespace fs = std::filesystem;

namespace engine {

namespace {

std::unordered_map<std::string, std::shared_ptr<DataAsset>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<DataAsset>> assets;
  return assets;
}

std::string withoutJsonExtension(std::string_view path) {
  std::string p(path);
  // The length check keeps a path that is nothing but ".json" from becoming empty.
  if (p.size() > 5 && p.ends_with(".json")) p.resize(p.size() - 5);
  return p;
}

// Files whose fields are being read, outermost first.
std::vector<std::string>& loading() {
  static std::vector<std::string> files;
  return files;
}

}  // namespace

std::optional<fs::path> resolveAssetPath(std::string_view path) {
  if (!isSafeRelativePath(path)) return std::nullopt;
  std::string p(path);
  // The extension is optional, so "items/sword" and "items/sword.json" give the same file and
  // hence the same cache key.
  if (!p.ends_with(".json")) p += ".json";
  return Resources::root() / p;
}

std::string displayPath(const fs::path& file) {
  const fs::path rel = file.lexically_relative(Resources::root());
  // A file outside the assets root has no useful relative form, so its full path is shown.
  if (rel.empty() || *rel.begin() == "..") return file.generic_string();
  return rel.generic_string();
}

std::shared_ptr<const DataAsset> DataAssets::loadAny(std::string_view path, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<const DataAsset> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  auto file = resolveAssetPath(path);
  if (!file) return fail("\"" + std::string(path) + "\" is not a path inside the assets folder");
  // Normalising makes spellings such as "a/./b" and "a/b" share one cache entry and one entry in
  // the circle check.
  const std::string key = file->lexically_normal().string();
  if (auto it = cache().find(key); it != cache().end()) return it->second;
  // If A refers to B and B back to A, A is not cached yet when B asks for it, but its key is still
  // on the stack, so the load fails here instead of recursing without end.
  if (std::find(loading().begin(), loading().end(), key) != loading().end())
    return fail(displayPath(*file) + ": circular reference between data assets");

  const std::string shown = displayPath(*file);
  DataJson doc;
  if (std::string why; !detail::readAssetJson(*file, doc, why)) return fail(std::move(why));

  ReadContext ctx(shown);
  // Nothing in this function resolves deferred references, so an object reference has to be an
  // error at the field that holds it.
  ctx.setObjectReferencesAllowed(false);
  if (!detail::checkTopLevel(doc, "data", {"type", "fields"}, ctx)) return fail(ctx.error());
  auto typeIt = doc.find("type");
  const TypeInfo* type = nullptr;
  {
    FieldScope scope(ctx, "type");
    if (typeIt == doc.end() || !typeIt->is_string()) {
      ctx.fail("expected a data asset type name, found " +
               (typeIt == doc.end() ? std::string("nothing") : ReadContext::found(*typeIt)));
      return fail(ctx.error());
    }
    type = TypeRegistry::instance().find(typeIt->get<std::string>());
    if (!type || type->category != TypeInfo::Category::DataAsset) {
      ctx.fail("unknown data asset type \"" + typeIt->get<std::string>() + "\"");
      return fail(ctx.error());
    }
  }
  std::shared_ptr<DataAsset> asset = type->make();
  asset->assetPath_ =
      withoutJsonExtension(fs::path(std::string(path)).lexically_normal().generic_string());
  asset->assetType_ = type->name;
  // Shared pointers in a circle would never be freed, so a circle is bad data.
  loading().push_back(key);
  bool ok = true;
  {
    static const DataJson none = DataJson::object();  // a missing required field is reported
    auto fields = doc.find("fields");
    FieldScope scope(ctx, type->name);
    ok = readFields(*type, type->self(asset.get()), fields != doc.end() ? *fields : none, ctx);
  }
  loading().pop_back();
  if (!ok) return fail(ctx.error());
  // Only a completely read asset is cached; after a failure the next call reads the file again.
  cache()[key] = asset;
  return asset;
}

// Releases just the cache's own shared pointers. Assets still held elsewhere live on, and the next
// load of the same path makes a separate object.
void DataAssets::clearCache() {
  cache().clear();
}

}  // namespace engine
