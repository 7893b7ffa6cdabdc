/*
 * Turns parsed JSON into scene objects and components, and turns live trees back into JSON.
 * Reading goes depth first: an object is created under its parent, gets its own settings, then its
 * components, then its children. The first problem is reported through the shared context and
 * unwinds the recursion with null or false. The reader remembers only the top object of each build
 * call; activation and discarding work from that list. A caller builds its roots, resolves the
 * references, then either activates or discards. Writing registers the possible reference targets
 * first, then writes, then strips the ids nobody used.
 */
#include "tree_reader.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/data/build_list.h"

namespace engine::detail {

namespace {

constexpr const char* kObjectKeys[] = {"name",     "id",       "active", "tag",        "layer",
                                       "position", "rotation", "scale",  "components", "children"};
constexpr const char* kComponentKeys[] = {"type", "id", "enabled", "fields"};

// Comparing std::string with const char* compares the text, so a key matches by content and not by
// pointer.
template <size_t N>
bool known(const std::string& key, const char* const (&keys)[N]) {
  return std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return key == k; }) !=
         std::end(keys);
}

// Joins the keys for an error message: kComponentKeys gives "type, id, enabled, fields".
template <size_t N>
std::string listOf(const char* const (&keys)[N]) {
  std::string out;
  for (const char* k : keys) out += (out.empty() ? "" : ", ") + std::string(k);
  return out;
}

}  // namespace

// The format is checked before the other keys, so a file of another kind is reported as such and
// not as having an unknown key. `keys` need not list "format": the loop skips it and the message
// adds it in front.
bool checkTopLevel(const DataJson& doc, const char* format, std::initializer_list<const char*> keys,
                   ReadContext& ctx) {
  if (!doc.is_object())
    return ctx.fail("expected a JSON object at the top, found " + ReadContext::found(doc));
  auto f = doc.find("format");
  if (f == doc.end() || !f->is_string() || f->get<std::string>() != format) {
    FieldScope scope(ctx, "format");
    return ctx.fail(std::string("expected \"") + format + "\", found " +
                    (f == doc.end() ? std::string("nothing") : ReadContext::found(*f)));
  }
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (it.key() == "format") continue;
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; }) ==
        keys.end()) {
      std::string list;
      for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
      FieldScope scope(ctx, it.key());
      return ctx.fail("unknown key (expected format, " + list + ")");
    }
  }
  return true;
}

// Depth and message paths start afresh here even when `parent` is given, so both count from the
// top of the file and not from the scene. The result depends on the state of the context, so a
// caller never gets a half-built root.
SceneObject* TreeReader::build(const DataJson& in, Scene& scene, SceneObject* parent,
                               const std::string& slot) {
  SceneObject* root = buildObject(in, scene, parent, "", slot, 0);
  return failed() ? nullptr : root;
}

// Until the name is known the object goes by its slot in messages: under "Level", the third child
// is "Level/children[2]" and becomes "Level/Door" once its name "Door" is read. Name and keys are
// checked before anything is created, so those failures add no object for this entry.
SceneObject* TreeReader::buildObject(const DataJson& in, Scene& scene, SceneObject* parent,
                                     const std::string& parentPath, const std::string& slot,
                                     size_t depth) {
  const bool isRoot = depth == 0;
  ctx_.setObjectPath(parentPath.empty() ? slot : parentPath + "/" + slot);
  // The comma operator drops the bool from fail() and returns the null pointer; the other failing
  // returns in this function use the same form.
  if (!in.is_object())
    return ctx_.fail("expected an object, found " + ReadContext::found(in)), nullptr;
  auto nameIt = in.find("name");
  if (nameIt == in.end() || !nameIt->is_string() || nameIt->get_ref<const std::string&>().empty()) {
    FieldScope scope(ctx_, "name");
    return ctx_.fail("expected a non-empty string, found " +
                     (nameIt == in.end() ? std::string("nothing") : ReadContext::found(*nameIt))),
           nullptr;
  }
  const std::string name = nameIt->get<std::string>();
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  ctx_.setObjectPath(path);
  for (auto it = in.begin(); it != in.end(); ++it)
    if (!known(it.key(), kObjectKeys)) {
      FieldScope scope(ctx_, it.key());
      return ctx_.fail("unknown key (objects have " + listOf(kObjectKeys) + ")"), nullptr;
    }

  SceneObject* o = scene.createObject(name, parent);
  // Root means depth 0, not "has no parent": a tree built under an existing object is also
  // switched off and recorded, or it could not be activated or discarded later.
  if (isRoot) {
    // Inactive until the whole file is read; nothing is attached yet, so nothing runs.
    o->setActive(false);
    // The stored flag starts as true, which is what a file without "active" gets.
    roots_.push_back({o->ref(), true});
  }
  // From here on a failure leaves `o` to discard().

  if (auto id = in.find("id"); id != in.end()) {
    FieldScope scope(ctx_, "id");
    if (!id->is_string() || id->get_ref<const std::string&>().empty())
      return ctx_.fail("expected a non-empty string, found " + ReadContext::found(*id)), nullptr;
    if (!ctx_.addId(id->get<std::string>(), o, path)) return nullptr;
  }
  if (auto active = in.find("active"); active != in.end()) {
    FieldScope scope(ctx_, "active");
    bool flag = true;
    if (!boolCodec().read(*active, &flag, ctx_)) return nullptr;
    // A root only has its flag noted, as setting it now would wake the tree too early. back() is
    // still this root, because children are built further down and add no entries.
    if (isRoot)
      roots_.back().active = flag;
    else
      o->setActive(flag);  // under an inactive root: no callbacks
  }
  if (auto tag = in.find("tag"); tag != in.end()) {
    FieldScope scope(ctx_, "tag");
    std::string value;
    if (!stringCodec().read(*tag, &value, ctx_)) return nullptr;
    o->setTag(std::move(value));
  }
  if (auto layer = in.find("layer"); layer != in.end()) {
    FieldScope scope(ctx_, "layer");
    // A layer is given by name or by whole number. A number written as 3.0 is parsed as floating
    // point and is refused.
    int index = -1;
    if (layer->is_string()) {
      std::string why;
      index = declaredLayer(layer->get<std::string>(), why);
      if (index < 0) return ctx_.fail(why), nullptr;
    } else if (layer->is_number_integer()) {
      index = layer->get<int>();
      if (index < 0 || index >= Layers::kCount)
        return ctx_.fail("expected a layer 0..31 or a layer name, found " +
                         ReadContext::found(*layer)),
               nullptr;
    } else {
      return ctx_.fail("expected a layer 0..31 or a layer name, found " +
                       ReadContext::found(*layer)),
             nullptr;
    }
    o->setLayer(index);
  }
  if (auto p = in.find("position"); p != in.end()) {
    FieldScope scope(ctx_, "position");
    // Each transform value is read into a local first, so a failed read never reaches the
    // transform.
    Vec3 v{};
    if (!vec3Codec().read(*p, &v, ctx_)) return nullptr;
    o->transform().setLocalPosition(v);
  }
  if (auto r = in.find("rotation"); r != in.end()) {
    FieldScope scope(ctx_, "rotation");
    // w comes first, so this is the identity rotation.
    Quat q{1, 0, 0, 0};
    if (!quatCodec().read(*r, &q, ctx_)) return nullptr;
    o->transform().setLocalRotation(q);
  }
  if (auto s = in.find("scale"); s != in.end()) {
    FieldScope scope(ctx_, "scale");
    Vec3 v{1, 1, 1};
    if (!vec3Codec().read(*s, &v, ctx_)) return nullptr;
    o->transform().setLocalScale(v);
  }
  if (auto comps = in.find("components"); comps != in.end()) {
    if (!comps->is_array()) {
      FieldScope scope(ctx_, "components");
      return ctx_.fail("expected a list, found " + ReadContext::found(*comps)), nullptr;
    }
    for (size_t i = 0; i < comps->size(); ++i) {
      FieldScope scope(ctx_, "components[" + std::to_string(i) + "]");
      if (!buildComponent((*comps)[i], *o, path)) return nullptr;
    }
  }
  if (auto children = in.find("children"); children != in.end()) {
    if (!children->is_array()) {
      FieldScope scope(ctx_, "children");
      return ctx_.fail("expected a list, found " + ReadContext::found(*children)), nullptr;
    }
    // `depth` counts from 0 and the limit counts levels from 1. With a limit of 256, an object at
    // depth 255 is level 256: it may have an empty list but no child. This also bounds the
    // recursion.
    if (!children->empty() && depth + 1 >= kMaxObjectDepth) {
      FieldScope scope(ctx_, "children");
      return ctx_.fail("objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels"),
             nullptr;
    }
    for (size_t i = 0; i < children->size(); ++i) {
      if (!buildObject((*children)[i], scene, o, path, "children[" + std::to_string(i) + "]",
                       depth + 1))
        return nullptr;
      // The recursive call left the child's path in the context; put this object's path back
      // before anything else is reported.
      ctx_.setObjectPath(path);
    }
  }
  return o;
}

// Runs inside the caller's "components[i]" scope, which is why the field names here begin with a
// dot. The component is attached before its id and fields are read, so after a failure it stays on
// the object until the root is discarded.
bool TreeReader::buildComponent(const DataJson& in, SceneObject& object, const std::string& path) {
  if (!in.is_object()) return ctx_.fail("expected an object, found " + ReadContext::found(in));
  for (auto it = in.begin(); it != in.end(); ++it)
    if (!known(it.key(), kComponentKeys)) {
      FieldScope scope(ctx_, "." + it.key());
      return ctx_.fail("unknown key (components have " + listOf(kComponentKeys) + ")");
    }
  auto typeIt = in.find("type");
  if (typeIt == in.end() || !typeIt->is_string()) {
    FieldScope scope(ctx_, ".type");
    return ctx_.fail("expected a component type name, found " +
                     (typeIt == in.end() ? std::string("nothing") : ReadContext::found(*typeIt)));
  }
  const std::string& typeName = typeIt->get_ref<const std::string&>();
  const TypeInfo* type = TypeRegistry::instance().find(typeName);
  // A registered type of another category gets the same message as an unknown name.
  if (!type || type->category != TypeInfo::Category::Component)
    return ctx_.fail("unknown component type \"" + typeName + "\"");

  Component* c = type->addTo(object);
  if (auto id = in.find("id"); id != in.end()) {
    FieldScope scope(ctx_, ".id");
    if (!id->is_string() || id->get_ref<const std::string&>().empty())
      return ctx_.fail("expected a non-empty string, found " + ReadContext::found(*id));
    if (!ctx_.addId(id->get<std::string>(), c, path + " (" + typeName + ")")) return false;
  }
  if (auto enabled = in.find("enabled"); enabled != in.end()) {
    FieldScope scope(ctx_, ".enabled");
    bool flag = true;
    if (!boolCodec().read(*enabled, &flag, ctx_)) return false;
    c->setEnabled(flag);  // the object is inactive: no callbacks
  }
  // Read even when absent, so that a missing required field is reported.
  static const DataJson none = DataJson::object();
  auto fields = in.find("fields");
  // From here the field path names the component type, not its slot: "Mover.speed".
  ctx_.popField();
  ctx_.pushField(typeName);
  ctx_.setCurrentOwner(Ref<Object>(c));
  const bool ok = readFields(*type, type->self(c), fields != in.end() ? *fields : none, ctx_);
  // Cleared before the result is returned, so a failed read does not leave this component as owner
  // either.
  ctx_.setCurrentOwner({});
  return ok;
}

// Goes in build order. Activation runs component callbacks, which may destroy another root, so
// each reference is looked up only when its turn comes.
void TreeReader::activate() {
  for (auto& r : roots_)
    if (SceneObject* o = r.object.get()) o->setActive(r.active);
}

// Destroys the newest root first; a root that is already gone is skipped. Without a current engine
// nothing is destroyed, but the list is still emptied, so a later activate() does nothing.
void TreeReader::discard() {
  Engine* engine = Engine::current();
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
    if (SceneObject* o = it->object.get()) {
      if (engine) engine->destroyImmediate(o);
    }
  roots_.clear();
}

std::vector<SceneObject*> TreeReader::roots() const {
  std::vector<SceneObject*> out;
  for (auto& r : roots_)
    if (SceneObject* o = r.object.get()) out.push_back(o);
  return out;
}

// ---- writing ----------------------------------------------------------------------------------

namespace {

// q and -q are the same rotation, so w near -1 counts too. For a unit quaternion the tolerance
// covers turns below about 0.16 degrees: cos(0.08°) is roughly 1 - 1e-6.
bool isIdentity(const Quat& q) {
  return std::abs(std::abs(q.w) - 1.0f) < 1e-6f;
}

// Runs over whole trees before any field is written, so that a reference can name an object that
// comes later or sits under another root. A component is labelled like "Door.Mover".
void collectTargets(const SceneObject& o, WriteContext& ctx) {
  ctx.addTarget(&o, o.name());
  for (auto& c : o.components())
    if (const TypeInfo* t = TypeRegistry::instance().findFor(*c))
      ctx.addTarget(c.get(), o.name() + "." + t->name);
  for (auto* child : o.children()) collectTargets(*child, ctx);
}

// Values equal to the defaults are left out: active, "Untagged", layer 0, zero position, identity
// rotation and unit scale. Changing a default here changes what a missing key means to the reader.
DataJson writeObject(const SceneObject& o, WriteContext& ctx) {
  DataJson out = DataJson::object();
  out["name"] = o.name();
  out["id"] = ctx.idOf(&o);  // dropped again below when nothing points here
  if (!o.activeSelf()) out["active"] = false;
  if (o.tag() != "Untagged") out["tag"] = o.tag();
  if (o.layer() != 0) {
    // A layer without a name is written as its number; the reader takes both forms.
    const std::string& layerName = Layers::name(o.layer());
    out["layer"] = layerName.empty() ? DataJson(o.layer()) : DataJson(layerName);
  }
  const Transform& tr = o.transform();
  if (tr.localPosition() != Vec3(0, 0, 0))
    out["position"] = vec3Codec().write(&tr.localPosition(), ctx);
  if (!isIdentity(tr.localRotation()))
    out["rotation"] = quatCodec().write(&tr.localRotation(), ctx);
  if (tr.localScale() != Vec3(1, 1, 1)) out["scale"] = vec3Codec().write(&tr.localScale(), ctx);
  DataJson comps = DataJson::array();
  for (auto& c : o.components()) {
    // The two skips in this loop decide which index each component gets in the array. pruneIds()
    // repeats the same tests and must be changed along with them.
    if (c->destroying()) continue;
    const TypeInfo* type = TypeRegistry::instance().findFor(*c);
    if (!type) {
      Log::warning("save: " + o.path() + ": component " + c->typeName() +
                   " has no registered field table and is left out");
      continue;
    }
    DataJson entry = DataJson::object();
    entry["type"] = type->name;
    entry["id"] = ctx.idOf(c.get());
    if (!c->enabled()) entry["enabled"] = false;
    entry["fields"] = writeFields(*type, type->self(c.get()), ctx);
    comps.push_back(std::move(entry));
  }
  if (!comps.empty()) out["components"] = std::move(comps);
  DataJson children = DataJson::array();
  for (auto* child : o.children())
    if (!child->destroying()) children.push_back(writeObject(*child, ctx));
  if (!children.empty()) out["children"] = std::move(children);
  return out;
}

// Ids were written for every object and component; keep only those a reference used.
void pruneIds(DataJson& j, const SceneObject& o, const WriteContext& ctx) {
  if (!ctx.used(&o)) j.erase("id");
  // Empty lists were not written, and operator[] on a missing key would add it.
  if (j.contains("components")) {
    size_t i = 0;
    for (auto& c : o.components()) {
      if (c->destroying() || !TypeRegistry::instance().findFor(*c)) continue;
      if (!ctx.used(c.get())) j["components"][i].erase("id");
      ++i;
    }
  }
  if (j.contains("children")) {
    size_t i = 0;
    for (auto* child : o.children())
      if (!child->destroying()) pruneIds(j["children"][i++], *child, ctx);
  }
}

}  // namespace

// The roots must not be null. They share one context, so references may cross from one root to
// another. Every root is written, which keeps out[i] in step with roots[i].
DataJson writeTree(const std::vector<const SceneObject*>& roots) {
  WriteContext ctx;
  for (auto* r : roots) collectTargets(*r, ctx);
  // Two passes: a reference may point at an object written before it, whose id entry must
  // survive the pruning.
  DataJson out = DataJson::array();
  for (auto* r : roots) out.push_back(writeObject(*r, ctx));
  for (size_t i = 0; i < roots.size(); ++i) pruneIds(out[i], *roots[i], ctx);
  return out;
}

}  // namespace engine::detail
