/*
 * Turns a scene document that names a base into a plain one before any object is built. The base
 * file is read and resolved first, recursively, so a variant may build on another variant. The
 * overrides then change component fields in that copy, and the variant's own objects are appended.
 * The caller's document is replaced only at the end, so a failure leaves it as it was and reports
 * through the context.
 */
#include "scene_variant.h"

#include <algorithm>
#include <string>
#include <vector>

#include "asset_file.h"
#include "engine/data/resources.h"
#include "tree_reader.h"

namespace engine::detail {

namespace {

// The object at "Root/Child/..." in a list of object descriptions, or null.
DataJson* findObject(DataJson& objects, const std::string& path) {
  // Goes down one name per round. "SpawnZones/Meadow" first finds "SpawnZones" in the top list,
  // then searches its children for "Meadow" and stops, as no slash is left. Among siblings of the
  // same name the first is taken.
  DataJson* list = &objects;
  DataJson* found = nullptr;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string name =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    found = nullptr;
    if (list && list->is_array())
      for (DataJson& o : *list)
        if (o.is_object() && o.value("name", "") == name) {
          found = &o;
          break;
        }
    if (!found) return nullptr;
    if (slash == std::string::npos) break;
    auto children = found->find("children");
    // An object without children gives a null list, so the next name is not found and the result
    // is null.
    list = children != found->end() ? &*children : nullptr;
    start = slash + 1;
  }
  return found;
}

// Checks each part before changing anything, so a failing override leaves the base copy untouched.
// Each failure opens a FieldScope for the key it concerns.
bool applyOverride(DataJson& objects, const DataJson& o, const std::string& base,
                   ReadContext& ctx) {
  if (!o.is_object()) return ctx.fail("expected an object, found " + ReadContext::found(o));
  // Unknown keys are an error, so a misspelt key cannot be ignored silently.
  for (auto it = o.begin(); it != o.end(); ++it)
    if (it.key() != "object" && it.key() != "component" && it.key() != "fields") {
      FieldScope scope(ctx, "." + it.key());
      return ctx.fail("unknown key (expected object, component, fields)");
    }
  auto path = o.find("object");
  if (path == o.end() || !path->is_string()) {
    FieldScope scope(ctx, ".object");
    return ctx.fail("expected an object path \"Root/Child\", found " +
                    (path == o.end() ? std::string("nothing") : ReadContext::found(*path)));
  }
  DataJson* target = findObject(objects, path->get<std::string>());
  if (!target) {
    FieldScope scope(ctx, ".object");
    return ctx.fail("no object \"" + path->get<std::string>() + "\" in the base scene \"" + base +
                    "\"");
  }
  auto type = o.find("component");
  if (type == o.end() || !type->is_string()) {
    FieldScope scope(ctx, ".component");
    return ctx.fail("expected a component type name, found " +
                    (type == o.end() ? std::string("nothing") : ReadContext::found(*type)));
  }
  // If the object has several components of this type, the first one is changed.
  DataJson* component = nullptr;
  if (auto comps = target->find("components"); comps != target->end() && comps->is_array())
    for (DataJson& c : *comps)
      if (c.is_object() && c.value("type", "") == type->get<std::string>()) {
        component = &c;
        break;
      }
  if (!component) {
    FieldScope scope(ctx, ".component");
    return ctx.fail("\"" + path->get<std::string>() + "\" has no " + type->get<std::string>() +
                    " in the base scene \"" + base + "\"");
  }
  auto fields = o.find("fields");
  if (fields == o.end() || !fields->is_object()) {
    FieldScope scope(ctx, ".fields");
    return ctx.fail("expected an object of field values, found " +
                    (fields == o.end() ? std::string("nothing") : ReadContext::found(*fields)));
  }
  // operator[] adds "fields" as null when the component has none; the next line turns that into an
  // object.
  DataJson& into = (*component)["fields"];
  if (!into.is_object()) into = DataJson::object();
  // Replaces whole values key by key and keeps the rest: {"checkTime": 1} over {"checkTime": 5,
  // "size": 2} gives {"checkTime": 1, "size": 2}. A nested object is replaced, not merged, and a
  // later override wins over an earlier one.
  for (auto it = fields->begin(); it != fields->end(); ++it) into[it.key()] = it.value();
  return true;
}

// `chain`: the bases being resolved around this one (a variant of a variant is fine, a scene
// that is its own base is not).
bool resolve(DataJson& doc, ReadContext& ctx, std::vector<std::string>& chain) {
  auto baseIt = doc.find("base");
  if (baseIt == doc.end()) {
    if (doc.contains("overrides")) {
      FieldScope scope(ctx, "overrides");
      return ctx.fail("changes a base scene, but the file names no \"base\"");
    }
    return true;
  }
  // A base that is not a string becomes an empty name, so both cases share one error below.
  const std::string base = baseIt->is_string() ? baseIt->get<std::string>() : std::string();
  DataJson merged;
  {
    FieldScope scope(ctx, "base");
    if (base.empty())
      return ctx.fail("expected the name of a scene, found " + ReadContext::found(*baseIt));
    // The starting file's own name is not in the chain, so a loop shows one level later. If A is
    // based on B and B on A, loading A pushes B, then A, and fails when B comes up again.
    if (std::find(chain.begin(), chain.end(), base) != chain.end())
      return ctx.fail("\"" + base + "\" is a base of itself");
    if (std::string why;
        !readAssetJson(Resources::root() / "scenes" / (base + ".json"), merged, why))
      return ctx.fail(why);
    // The base gets its own context, so its errors name the base file; they are then passed on as
    // a failure of this document's "base".
    ReadContext inner("scenes/" + base + ".json");
    if (!checkTopLevel(merged, "scene", {"objects", "base", "overrides"}, inner))
      return ctx.fail(inner.error());
    chain.push_back(base);
    const bool ok = resolve(merged, inner, chain);
    chain.pop_back();
    if (!ok) return ctx.fail(inner.error());
  }
  DataJson& objects = merged["objects"];
  if (!objects.is_array()) objects = DataJson::array();
  // Applied before the variant's own objects are appended, so an override can reach only objects
  // of the base.
  if (auto ov = doc.find("overrides"); ov != doc.end()) {
    FieldScope scope(ctx, "overrides");
    if (!ov->is_array()) return ctx.fail("expected a list, found " + ReadContext::found(*ov));
    for (size_t i = 0; i < ov->size(); ++i) {
      FieldScope item(ctx, "[" + std::to_string(i) + "]");
      if (!applyOverride(objects, (*ov)[i], base, ctx)) return false;
    }
  }
  if (auto own = doc.find("objects"); own != doc.end() && own->is_array())
    for (const DataJson& o : *own) objects.push_back(o);
  else if (own != doc.end())
    return true;  // the builder reports a bad "objects" of the variant itself
  // These are the base's overrides, which must not remain in the finished document.
  merged.erase("overrides");
  doc = std::move(merged);
  return true;
}

}  // namespace

bool resolveSceneBase(DataJson& doc, ReadContext& ctx) {
  std::vector<std::string> chain;
  return resolve(doc, ctx, chain);
}

}  // namespace engine::detail
