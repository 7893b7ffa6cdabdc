/*
 * Keeps the table of registered types and uses it to move field values between C++ objects and
 * JSON. readFields, writeFields and remapFields walk a type's fields and hand each address to the
 * field's codec, which casts the untyped pointer to the type it handles. A ReadContext carries the
 * location and first error through a read and holds object references back until
 * resolveReferences, which must run after the ids are added. A WriteContext hands out ids, so a
 * target needs addTarget before idOf can name it, except when describing, which uses scene paths.
 */
#include "engine/data/registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/data/data_asset.h"
#include "engine/data/template.h"

namespace engine {

// ---- registry ---------------------------------------------------------------------------------

const FieldInfo* TypeInfo::field(std::string_view fieldName) const {
  // The result points into this type's field table, so it must not be kept across a call to
  // TypeRegistry::add that replaces the table.
  for (auto& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

bool TypeInfo::hasReferences() const {
  return std::any_of(fields.begin(), fields.end(),
                     [](const FieldInfo& f) { return f.codec->hasReferences(); });
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  for (auto& t : types_)
    if (t->name == name) return t.get();
  return nullptr;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
  for (auto& t : types_)
    if (t->type == type) return t.get();
  return nullptr;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
  std::vector<const TypeInfo*> out;
  for (auto& t : types_) out.push_back(t.get());
  return out;
}

namespace {

// Visits the copied object and all its descendants. Components whose type is unregistered or has
// no reference fields are passed over, since remapFields would have nothing to change in them.
void remapTree(const CloneMap& map, SceneObject& o) {
  for (auto& c : o.components()) {
    const TypeInfo* type = TypeRegistry::instance().findFor(*c);
    if (type && type->hasReferences()) remapFields(*type, type->self(c.get()), map);
  }
  for (auto* child : o.children()) remapTree(map, *child);
}

// Copies made by Engine::instantiate need their registered references remapped: on the engine
// alive at the first registration and on every engine made afterwards.
void installRemapHook() {
  static bool installed = false;
  // Each registration comes through here; without the flag every one would add the hook again and
  // a copy would be remapped many times.
  if (installed) return;
  installed = true;
  Engine::addCreationHook([](Engine& e) { e.instantiateHooks.push_back(&remapInstantiated); });
  if (Engine* e = Engine::current()) e->instantiateHooks.push_back(&remapInstantiated);
}

}  // namespace

void remapInstantiated(const CloneMap& map, SceneObject& copy) {
  remapTree(map, copy);
}

// Matches by C++ type, not by name, so a type can be registered again under a new name as long as
// no other type holds it. The name checks are asserts and vanish in builds that define NDEBUG.
TypeInfo& TypeRegistry::add(TypeInfo info) {
  installRemapHook();
  for (auto& t : types_) {
    if (t->type == info.type) {
      assert((t->name == info.name || !find(info.name)) && "type name registered twice");
      *t = std::move(info);  // registering again replaces the table; the address stays
      return *t;
    }
  }
  assert(!find(info.name) && "two types registered under one name");
  // Each TypeInfo has its own allocation, so pointers returned by find and all stay valid while
  // types_ grows.
  types_.push_back(std::make_unique<TypeInfo>(std::move(info)));
  return *types_.back();
}

void TypeRegistry::addEnum(std::type_index type, EnumNames names) {
  for (auto& [t, n] : enums_)
    if (t == type) {
      n = std::move(names);
      return;
    }
  enums_.emplace_back(type, std::move(names));
}

const TypeRegistry::EnumNames* TypeRegistry::enumNames(std::type_index type) const {
  for (auto& [t, n] : enums_)
    if (t == type) return &n;
  return nullptr;
}

std::string registeredName(std::type_index type, const char* fallback) {
  const TypeInfo* info = TypeRegistry::instance().find(type);
  return info ? info->name : fallback;
}

// ---- reading ----------------------------------------------------------------------------------

std::string ReadContext::location() const {
  // Field path parts are joined without a separator, so callers put the "." or "[i]" into each
  // part themselves. Parts "Enemy", ".speed" and "[1]" in data/orc.json give "data/orc.json:
  // Enemy.speed[1]".
  std::string out = file_;
  if (!objectPath_.empty()) out += ": " + objectPath_;
  if (!fieldPath_.empty()) {
    out += ": ";
    for (auto& s : fieldPath_) out += s;
  }
  return out;
}

bool ReadContext::fail(std::string_view problem) {
  // The first problem is kept, since it comes from the innermost place; callers further out may
  // call fail again with a vaguer message. Returning false lets a reader write "return
  // ctx.fail(...)".
  if (error_.empty()) error_ = oneLine(location() + ": " + std::string(problem));
  return false;
}

std::string oneLine(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, the bytes of UTF-8 text are negative and would pass the test below for
    // control characters. As unsigned values they are 0x80 or more and are copied unchanged.
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20 || u == 0x7F) {
      static const char* const hex = "0123456789abcdef";
      out += "\\x";
      // The high four bits come first, then the low four: byte 0x1B is written as "\x1b".
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string shortened(std::string text, size_t max) {
  if (text.size() <= max) return text;
  // The text is longer than max here, so text[cut] exists. It is the first byte to be dropped;
  // while it continues a character, the cut moves back to that character's start and the result
  // comes out a little shorter than max.
  size_t cut = max;
  // Never inside a UTF-8 sequence: continuation bytes are 10xxxxxx.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

std::string ReadContext::found(const DataJson& in) {
  if (in.is_object()) return "an object";
  if (in.is_array()) return "a list";
  std::string text = in.dump();
  // 37 bytes plus the three dots keep the result within the limit of 40.
  if (text.size() > 40) text = shortened(std::move(text), 37) + "...";
  return text;
}

bool ReadContext::addId(const std::string& id, Object* target, const std::string& ownerPath) {
  // try_emplace leaves an existing entry alone, so after a duplicate the id still belongs to its
  // first owner, whose path the message names.
  auto [it, added] = ids_.try_emplace(id, Target{Ref<Object>(target), ownerPath});
  if (!added)
    return fail("duplicate id \"" + id + "\" (already used by " + it->second.ownerPath + ")");
  return true;
}

bool ReadContext::deferReference(std::string id, Ref<Object> owner,
                                 std::function<std::string(Object*)> assign) {
  if (!objectRefsAllowed_)
    return fail("\"#" + id + "\": object references only work in scene and template files");
  // The location is stored as text now, because by the time the reference is resolved the field
  // scopes that describe it have ended.
  pending_.push_back({std::move(id), location(), owner, std::move(assign)});
  return true;
}

bool ReadContext::resolveReferences() {
  // A read that already failed may not have registered all its ids, so resolving would only report
  // misleading missing ones.
  if (failed()) return false;
  for (auto& p : pending_) {
    if (!p.owner) continue;  // the member's owner is gone
    auto found = ids_.find(p.id);
    // An id whose object has since been destroyed gives null as well and is reported like an id
    // that was never there.
    Object* target = found == ids_.end() ? nullptr : found->second.ref.get();
    if (!target) {
      error_ = p.location + ": no object or component has id \"" + p.id + "\" in this file";
      return false;
    }
    // The assign callback returns an empty string on success, otherwise the reason the target does
    // not suit. The error is set directly because the location to report is the stored one, not
    // the current one.
    if (std::string problem = p.assign(target); !problem.empty()) {
      error_ = p.location + ": \"#" + p.id + "\" " + problem;
      return false;
    }
  }
  pending_.clear();
  return true;
}

std::shared_ptr<const Template> ReadContext::loadTemplate(const std::string& path) {
  std::string error;
  auto t = Template::tryLoad(path, &error);
  // The loader's own message goes inside the brackets, so a failure deep in nested files shows the
  // chain of files that led to it.
  if (!t) fail("template \"@" + path + "\" cannot be loaded (" + error + ")");
  return t;
}

std::shared_ptr<const DataAsset> ReadContext::loadDataAsset(const std::string& path) {
  std::string error;
  auto a = DataAssets::loadAny(path, &error);
  if (!a) fail("data asset \"@" + path + "\" cannot be loaded (" + error + ")");
  return a;
}

namespace {

// Whether the root object of `t` lists a component of the registered type `typeName`.
bool rootCarries(const Template& t, const std::string& typeName) {
  auto comps = t.root().find("components");
  if (comps == t.root().end() || !comps->is_array()) return false;
  return std::any_of(comps->begin(), comps->end(), [&](const DataJson& c) {
    auto type = c.is_object() ? c.find("type") : c.end();
    return type != c.end() && *type == typeName;
  });
}

}  // namespace

// Works in two passes: first the members present in the JSON, then a check that the required
// fields were among them. Fields not mentioned keep the value the object already had. On failure,
// fields read earlier stay written, so the caller should discard the object.
bool readFields(const TypeInfo& type, void* self, const DataJson& in, ReadContext& ctx) {
  if (!in.is_object())
    return ctx.fail("expected an object of fields, found " + ReadContext::found(in));
  for (auto it = in.begin(); it != in.end(); ++it) {
    FieldScope scope(ctx, "." + it.key());
    const FieldInfo* f = type.field(it.key());
    if (!f) {
      std::string known;
      for (auto& k : type.fields) known += (known.empty() ? "" : ", ") + k.name;
      return ctx.fail("unknown field (" + type.name + " has " + (known.empty() ? "none" : known) +
                      ")");
    }
    if (!f->codec->read(it.value(), f->address(self), ctx)) return false;
    if (!f->rootComponent.empty()) {
      // The cast relies on rootComponent being set only on fields that hold a shared pointer to a
      // Template. A null template passes here; whether null is acceptable is decided by the
      // required check below.
      const auto& t = *static_cast<const std::shared_ptr<const Template>*>(f->address(self));
      if (t && !rootCarries(*t, f->rootComponent))
        return ctx.fail("template \"@" + t->path() + "\" has no " + f->rootComponent +
                        " on its root object");
    }
  }
  for (const FieldInfo& f : type.fields) {
    if (!f.required) continue;
    auto it = in.find(f.name);
    // Null counts as missing even where the codec accepts it: a required template field given as
    // null is read without complaint above and refused here.
    if (it == in.end() || it->is_null()) {
      FieldScope scope(ctx, "." + f.name);
      return ctx.fail(std::string("required, found ") + (it == in.end() ? "nothing" : "null"));
    }
  }
  return true;
}

DataJson writeFields(const TypeInfo& type, const void* self, WriteContext& ctx) {
  DataJson out = DataJson::object();
  // The const_cast is there because address takes a mutable pointer; the codec's write receives
  // the value as const.
  for (auto& f : type.fields) out[f.name] = f.codec->write(f.address(const_cast<void*>(self)), ctx);
  return out;
}

void remapFields(const TypeInfo& type, void* self, const CloneMap& map) {
  for (auto& f : type.fields)
    if (f.codec->hasReferences()) f.codec->remap(f.address(self), map);
}

DataJson describeComponent(const Component& component) {
  const TypeInfo* type = TypeRegistry::instance().findFor(component);
  // An unregistered component has no field table, so it is described as an empty object and not as
  // an error.
  if (!type) return DataJson::object();
  WriteContext ctx;
  ctx.setDescribing(true);
  return writeFields(*type, type->self(const_cast<Component*>(&component)), ctx);
}

// ---- writing ----------------------------------------------------------------------------------

void WriteContext::addTarget(const Object* target, std::string preferredId) {
  if (preferredId.empty()) preferredId = "object";
  std::string id = preferredId;
  if (auto it = taken_.find(id); it != taken_.end()) {
    int& next = it->second;
    // The number stored for a taken id is the next suffix to try. Three targets named "Cube"
    // become "Cube", "Cube_2" and "Cube_3"; if a target already has the id "Cube_2", the loop
    // steps past it.
    do id = preferredId + "_" + std::to_string(next++);
    while (taken_.count(id));
  }
  taken_.emplace(id, 2);
  targets_[target] = Target{std::move(id), false};
}

// When describing, a reference becomes a readable scene path, with ":" and the type name added for
// a component. Otherwise it becomes the id from addTarget, or an empty string for an object that
// was never added.
std::string WriteContext::idOf(const Object* target) {
  if (describing_) {
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return o->path();
    if (auto* c = dynamic_cast<const Component*>(target))
      return c->object().path() + ":" + registeredName(typeid(*c), c->typeName());
    return {};
  }
  auto it = targets_.find(target);
  if (it == targets_.end()) return {};
  // Asking for an id marks the target as referenced, so used gives its final answer only after all
  // fields have been written.
  it->second.used = true;
  return it->second.id;
}

bool WriteContext::used(const Object* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.used;
}

// ---- codecs -----------------------------------------------------------------------------------

double tidyFloat(float f) {
  if (f == 0) return 0;  // no "-0.0" in files
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, f);
  *res.ptr = '\0';
  return std::strtod(buf, nullptr);
}

bool readFloat(const DataJson& in, float& out) {
  if (!in.is_number()) return false;
  const double d = in.get<double>();
  // The range is checked before narrowing, since converting a double beyond the float range is
  // undefined. A value such as 1e39 is refused and out is left as it was.
  if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<float>::max())) return false;
  out = float(d);
  return true;
}

std::string dataAssetPath(const DataAsset& asset) {
  return asset.assetPath();
}
std::string dataAssetTypeName(const DataAsset& asset) {
  return asset.assetType();
}

namespace {

class BoolCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "true or false"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_boolean())
      return ctx.fail("expected true or false, found " + ReadContext::found(in));
    *static_cast<bool*>(value) = in.get<bool>();
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    return *static_cast<const bool*>(value);
  }
};

class StringCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a string"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_string()) return ctx.fail("expected a string, found " + ReadContext::found(in));
    *static_cast<std::string*>(value) = in.get<std::string>();
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    return *static_cast<const std::string*>(value);
  }
};

bool readNumbers(const DataJson& in, float* out, size_t minCount, size_t maxCount,
                 const std::string& what, ReadContext& ctx) {
  // out must have room for maxCount numbers. Entries the list does not supply keep what the caller
  // put there, which is how an omitted alpha stays 1.
  if (!in.is_array() || in.size() < minCount || in.size() > maxCount ||
      !std::all_of(in.begin(), in.end(), [](const DataJson& v) { return v.is_number(); }))
    return ctx.fail("expected " + what + ", found " +
                    (in.is_array() ? shortened(in.dump(), 40) : ReadContext::found(in)));
  for (size_t i = 0; i < in.size(); ++i)
    if (!readFloat(in[i], out[i])) {
      // The index joins the location only for this message, so the third number of a list is
      // reported at "[2]".
      FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      return ctx.fail("number " + ReadContext::found(in[i]) + " is out of range");
    }
  return true;
}

DataJson writeNumbers(const float* v, size_t n) {
  DataJson out = DataJson::array();
  for (size_t i = 0; i < n; ++i) out.push_back(tidyFloat(v[i]));
  return out;
}

template <int N>
class VecCodec final : public ValueCodec {
 public:
  using V = glm::vec<N, float, glm::defaultp>;
  std::string expected() const override { return what(); }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    // Numbers are gathered in a local array first, so a list with a bad entry leaves the field
    // untouched.
    float v[N];
    if (!readNumbers(in, v, N, N, what(), ctx)) return false;
    for (int i = 0; i < N; ++i) (*static_cast<V*>(value))[i] = v[i];
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    float v[N];
    for (int i = 0; i < N; ++i) v[i] = (*static_cast<const V*>(value))[i];
    return writeNumbers(v, N);
  }

 private:
  static std::string what() { return "a list of " + std::to_string(N) + " numbers"; }
};

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class ColorCodec final : public ValueCodec {
 public:
  static constexpr const char* kWhat = "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\"";
  std::string expected() const override { return kWhat; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    auto& c = *static_cast<Color*>(value);
    if (in.is_string()) {
      const auto& s = in.get_ref<const std::string&>();
      if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
        float ch[4] = {1, 1, 1, 1};
        bool ok = true;
        // Takes the digits in pairs after the "#". "#FF8000" gives 255, 128 and 0, so about 1,
        // 0.502 and 0 after dividing by 255; without a fourth pair alpha stays 1. A bad digit
        // clears ok, and the channels computed so far are dropped.
        for (size_t i = 1, k = 0; i + 1 < s.size(); i += 2, ++k) {
          const int hi = hexDigit(s[i]), lo = hexDigit(s[i + 1]);
          if (hi < 0 || lo < 0) ok = false;
          ch[k] = float(hi * 16 + lo) / 255.0f;
        }
        if (ok) {
          c = Color(ch[0], ch[1], ch[2], ch[3]);
          return true;
        }
      }
      return ctx.fail(std::string("expected ") + kWhat + ", found " + ReadContext::found(in));
    }
    float v[4] = {1, 1, 1, 1};
    if (!readNumbers(in, v, 3, 4, kWhat, ctx)) return false;
    c = Color(v[0], v[1], v[2], v[3]);
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    const auto& c = *static_cast<const Color*>(value);
    // All four channels are written as numbers, so a colour read from "#FF0000" is saved as [1, 0,
    // 0, 1].
    const float v[4] = {c.r, c.g, c.b, c.a};
    return writeNumbers(v, 4);
  }
};

class QuatCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "Euler angles in degrees [x, y, z]"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    float v[3];
    if (!readNumbers(in, v, 3, 3, expected(), ctx)) return false;
    *static_cast<Quat*>(value) = quatFromEuler(Vec3(v[0], v[1], v[2]));
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    Vec3 e = eulerFromQuat(*static_cast<const Quat*>(value));
    // Snap the float noise of a conversion (359.99998 -> 0, 89.99999 -> 90).
    for (int i = 0; i < 3; ++i) {
      // Rounds to thousandths of a degree, so an angle of 12.34567 is written as 12.346.
      const float r = std::round(e[i] * 1000.0f) / 1000.0f;
      e[i] = r >= 360.0f ? 0.0f : r;
    }
    return writeNumbers(&e.x, 3);
  }
};

class CurveCodec final : public ValueCodec {
 public:
  std::string expected() const override {
    return "a list of keys {\"time\", \"value\", \"in\", \"out\"}";
  }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_array())
      return ctx.fail("expected " + expected() + ", found " + ReadContext::found(in));
    // Keys are collected in a separate curve that replaces the field's value only once the whole
    // list has passed. An empty list is accepted and gives a curve that evaluates to 0.
    AnimationCurve curve;
    for (size_t i = 0; i < in.size(); ++i) {
      FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      const DataJson& k = in[i];
      if (!k.is_object())
        return ctx.fail("expected a key {\"time\", \"value\", \"in\", \"out\"}, found " +
                        ReadContext::found(k));
      Keyframe key;
      for (auto it = k.begin(); it != k.end(); ++it) {
        float* slot = it.key() == "time"    ? &key.time
                      : it.key() == "value" ? &key.value
                      : it.key() == "in"    ? &key.inTangent
                      : it.key() == "out"   ? &key.outTangent
                                            : nullptr;
        // The scope is opened before the name is checked, so an unknown member is reported under
        // its own name, for example "[1].speed".
        FieldScope member(ctx, "." + it.key());
        if (!slot) return ctx.fail("unknown key member (expected time, value, in, out)");
        if (!it.value().is_number())
          return ctx.fail("expected a number, found " + ReadContext::found(it.value()));
        if (!readFloat(it.value(), *slot))
          return ctx.fail("number " + ReadContext::found(it.value()) + " is out of range");
      }
      if (!k.contains("time") || !k.contains("value"))
        return ctx.fail("a key needs \"time\" and \"value\"");
      // AnimationCurve::evaluate searches the keys by time and needs them sorted. Equal times are
      // refused too, so neighbouring keys always have a gap between them.
      if (!curve.keys.empty() && key.time <= curve.keys.back().time)
        return ctx.fail("key times must increase");
      curve.keys.push_back(key);
    }
    *static_cast<AnimationCurve*>(value) = std::move(curve);
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    DataJson out = DataJson::array();
    for (auto& k : static_cast<const AnimationCurve*>(value)->keys) {
      DataJson key = DataJson::object();
      key["time"] = tidyFloat(k.time);
      key["value"] = tidyFloat(k.value);
      // Zero tangents are left out to keep files short; time and value are written even when zero,
      // because read insists on both.
      if (k.inTangent != 0) key["in"] = tidyFloat(k.inTangent);
      if (k.outTangent != 0) key["out"] = tidyFloat(k.outTangent);
      out.push_back(std::move(key));
    }
    return out;
  }
};

class TemplateCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a template reference \"@path\" or null"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    auto* ptr = static_cast<std::shared_ptr<const Template>*>(value);
    if (in.is_null()) {
      ptr->reset();
      return true;
    }
    // The size test comes before the look at the first character, so an empty string is refused
    // without indexing it, and so is a lone "@" with no path.
    if (!in.is_string() || in.get_ref<const std::string&>().size() < 2 ||
        in.get_ref<const std::string&>()[0] != '@')
      return ctx.fail("expected a template reference \"@path\" or null, found " +
                      ReadContext::found(in));
    auto t = ctx.loadTemplate(in.get<std::string>().substr(1));
    if (!t) return false;
    *ptr = std::move(t);
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    const auto& ptr = *static_cast<const std::shared_ptr<const Template>*>(value);
    if (!ptr) return nullptr;
    return "@" + ptr->path();
  }
};

}  // namespace

// Codecs hold no data, so one shared instance serves all fields of a kind. Being local to the
// function, it is built on first use and is ready even when a type is registered during static
// initialisation.
const ValueCodec& boolCodec() {
  static const BoolCodec c;
  return c;
}
const ValueCodec& stringCodec() {
  static const StringCodec c;
  return c;
}
const ValueCodec& vec2Codec() {
  static const VecCodec<2> c;
  return c;
}
const ValueCodec& vec3Codec() {
  static const VecCodec<3> c;
  return c;
}
const ValueCodec& vec4Codec() {
  static const VecCodec<4> c;
  return c;
}
const ValueCodec& colorCodec() {
  static const ColorCodec c;
  return c;
}
const ValueCodec& quatCodec() {
  static const QuatCodec c;
  return c;
}
const ValueCodec& curveCodec() {
  static const CurveCodec c;
  return c;
}
const ValueCodec& templateCodec() {
  static const TemplateCodec c;
  return c;
}

}  // namespace engine
