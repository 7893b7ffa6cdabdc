#pragma once
// The type registry: each component type, plain record and data-asset type is described once
// by a field table, and that one table drives loading, saving, validation, the remapping of
// references after instantiation, and debugging.
//
//   enum class Mood { Calm, Wild };
//   struct Stats { int hp = 10; float speed = 1; };
//   struct Mover : engine::Component {
//     float speed = 1;
//     Mood mood = Mood::Calm;
//     std::vector<engine::Vec3> stops;
//     Stats stats;
//     engine::Ref<engine::SceneObject> target;  // "#id" in the file
//   };
//
//   engine::registerEnum<Mood>({{"Calm", Mood::Calm}, {"Wild", Mood::Wild}});
//   engine::registerRecord<Stats>("Stats", [](auto& t) {
//     t.field("hp", &Stats::hp).field("speed", &Stats::speed);
//   });
//   engine::registerComponent<Mover>("Mover", [](auto& t) {
//     t.field("speed", &Mover::speed).field("mood", &Mover::mood).field("stops", &Mover::stops)
//      .field("stats", &Mover::stats).field("target", &Mover::target);
//   });
//
// Field kinds follow the member's C++ type: integers, float/double, bool, std::string, enums
// (by name, see registerEnum), Vec2/Vec3/Vec4, Color, Quat (as Euler degrees), AnimationCurve,
// Ref<SceneObject> / Ref<SomeComponent> ("#id" in the same file), shared_ptr<const Template>
// and shared_ptr<const SomeDataAsset> ("@path"), std::vector of any of these, and registered
// records (any other class type). Register types at start-up, before the first load; doing
// it again for the same type replaces its table.

#include <cassert>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/types.h"
#include "engine/data/curve.h"

namespace engine {

using DataJson = nlohmann::ordered_json;

class Template;
class DataAsset;
class ReadContext;
class WriteContext;

// ---- value codecs ---------------------------------------------------------------------------

// How one C++ value type is read from JSON, written back and remapped.
class ValueCodec {
 public:
  virtual ~ValueCodec() = default;
  // What the file must hold, for messages: "a number", "a list of Vec3".
  virtual std::string expected() const = 0;
  // Reads `in` into `*value`; on bad data reports through ctx.fail() and returns false.
  virtual bool read(const DataJson& in, void* value, ReadContext& ctx) const = 0;
  virtual DataJson write(const void* value, WriteContext& ctx) const = 0;
  // Points "#id" references that lead into an instantiated original at the copy.
  virtual void remap(void* /*value*/, const CloneMap& /*map*/) const {}
  virtual bool hasReferences() const { return false; }
};

struct FieldInfo {
  std::string name;
  const ValueCodec* codec = nullptr;
  std::function<void*(void*)> address;  // from the owning instance to the member
};

struct TypeInfo {
  enum class Category { Component, Record, DataAsset };

  std::string name;
  std::type_index type = typeid(void);
  Category category = Category::Record;
  std::vector<FieldInfo> fields;
  // Components: adds a fresh T through SceneObject::addComponent<T>().
  std::function<Component*(SceneObject&)> addTo;
  // Data assets: a fresh T with its defaults.
  std::function<std::shared_ptr<DataAsset>()> make;
  // From the category's base pointer (Component*, DataAsset*, or the record itself) to T*.
  std::function<void*(void*)> self;

  const FieldInfo* field(std::string_view fieldName) const;
  bool hasReferences() const;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();

  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index type) const;
  const TypeInfo* findFor(const Component& component) const { return find(typeid(component)); }
  std::vector<const TypeInfo*> all() const;

  TypeInfo& add(TypeInfo info);

  using EnumNames = std::vector<std::pair<std::string, int64_t>>;
  void addEnum(std::type_index type, EnumNames names);
  const EnumNames* enumNames(std::type_index type) const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> types_;  // stable addresses
  std::vector<std::pair<std::type_index, EnumNames>> enums_;
};

// The registered name of a type, or `fallback`.
std::string registeredName(std::type_index type, const char* fallback);

// ---- reading and writing contexts -------------------------------------------------------------

// One load: where we are (file, object path, field path), the first problem, the "#id" table
// and the references waiting for it.
class ReadContext {
 public:
  explicit ReadContext(std::string file) : file_(std::move(file)) {}

  const std::string& file() const { return file_; }
  void setObjectPath(std::string path) { objectPath_ = std::move(path); }
  void pushField(std::string segment) { fieldPath_.push_back(std::move(segment)); }
  void popField() { fieldPath_.pop_back(); }
  // "file: object: field" for the current position.
  std::string location() const;

  // Records the first problem at the current position; always returns false.
  bool fail(std::string_view problem);
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  // `in` described for a message: `"fast"`, `2.5`, `an object`.
  static std::string found(const DataJson& in);

  // "#id" targets: objects and components of this file.
  bool addId(const std::string& id, Object* target, const std::string& ownerPath);
  // Resolves later, once the whole file is built. `assign` returns "" on success, otherwise
  // the problem; `owner` guards the member's lifetime. False where "#id" is not allowed.
  bool deferReference(std::string id, Ref<Object> owner,
                      std::function<std::string(Object*)> assign);
  // Runs the deferred assignments; false on the first dangling or mistyped reference.
  bool resolveReferences();
  void setObjectReferencesAllowed(bool allowed) { objectRefsAllowed_ = allowed; }
  // The owner a codec passes to deferReference (the component being read).
  void setCurrentOwner(Ref<Object> owner) { owner_ = owner; }
  Ref<Object> currentOwner() const { return owner_; }

  // "@path" targets, loaded through the shared caches; null after fail().
  std::shared_ptr<const Template> loadTemplate(const std::string& path);
  std::shared_ptr<const DataAsset> loadDataAsset(const std::string& path);

 private:
  struct Pending {
    std::string id;
    std::string location;
    Ref<Object> owner;
    std::function<std::string(Object*)> assign;
  };
  struct Target {
    Ref<Object> ref;
    std::string ownerPath;
  };
  std::string file_;
  std::string objectPath_;
  std::vector<std::string> fieldPath_;
  std::string error_;
  std::unordered_map<std::string, Target> ids_;
  std::vector<Pending> pending_;
  Ref<Object> owner_;
  bool objectRefsAllowed_ = true;
};

// Pushes a field segment (".speed", "[2]", "Mover") for the scope's lifetime.
class FieldScope {
 public:
  FieldScope(ReadContext& ctx, std::string segment) : ctx_(ctx) {
    ctx_.pushField(std::move(segment));
  }
  ~FieldScope() { ctx_.popField(); }
  FieldScope(const FieldScope&) = delete;
  FieldScope& operator=(const FieldScope&) = delete;

 private:
  ReadContext& ctx_;
};

// One save: ids for the objects and components that references point at.
class WriteContext {
 public:
  // Offers `target` as a reference target under a preferred id.
  void addTarget(const Object* target, std::string preferredId);
  // The id written for `target`, "" when it is not part of what is being written.
  std::string idOf(const Object* target);
  bool used(const Object* target) const;
  // Debugging: references show the target's object path instead of an id.
  void setDescribing(bool describing) { describing_ = describing; }

 private:
  struct Target {
    std::string id;
    bool used = false;
  };
  std::unordered_map<const Object*, Target> targets_;
  std::unordered_map<std::string, int> taken_;  // id -> next suffix to try
  bool describing_ = false;
};

// Reads the members of `fields` that appear in `in` (others keep their defaults); unknown
// members fail. `self` is the instance (already cast to its own type).
bool readFields(const TypeInfo& type, void* self, const DataJson& in, ReadContext& ctx);
DataJson writeFields(const TypeInfo& type, const void* self, WriteContext& ctx);
void remapFields(const TypeInfo& type, void* self, const CloneMap& map);

// After Engine::instantiate: points the registered reference fields of the copy that led into
// the original tree at the copy. Every engine runs it (installed with the first registration).
void remapInstantiated(const CloneMap& map, SceneObject& copy);

// Field values of a registered component, for debugging (unregistered: an empty object).
DataJson describeComponent(const Component& component);

// ---- codecs for each kind ---------------------------------------------------------------------

// The double nearest to the shortest decimal form of `f`, so saved files show 0.1, not
// 0.10000000149011612.
double tidyFloat(float f);

const ValueCodec& boolCodec();
const ValueCodec& stringCodec();
const ValueCodec& vec2Codec();
const ValueCodec& vec3Codec();
const ValueCodec& vec4Codec();
const ValueCodec& colorCodec();
const ValueCodec& quatCodec();
const ValueCodec& curveCodec();
const ValueCodec& templateCodec();

template <class V>
const ValueCodec& codecOf();

// The path and type name of a data asset (data_asset.h need not be included here).
std::string dataAssetPath(const DataAsset& asset);
std::string dataAssetTypeName(const DataAsset& asset);

namespace detail {

template <class V>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
  using Target = U;
};
template <class V>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {
  using Element = U;
};
template <class V>
struct IsSharedConst : std::false_type {};
template <class U>
struct IsSharedConst<std::shared_ptr<const U>> : std::true_type {
  using Target = U;
};

template <class V>
class IntCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "an integer"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_number()) return ctx.fail("expected an integer, found " + ReadContext::found(in));
    if (in.is_number_float()) {
      const double d = in.get<double>();
      if (std::floor(d) != d)
        return ctx.fail("expected an integer, found " + ReadContext::found(in));
      if (d < double(std::numeric_limits<V>::lowest()) || d > double(std::numeric_limits<V>::max()))
        return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
      *static_cast<V*>(value) = V(d);
      return true;
    }
    if (in.is_number_unsigned()) {
      const uint64_t u = in.get<uint64_t>();
      if (u > uint64_t(std::numeric_limits<V>::max()))
        return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
      *static_cast<V*>(value) = V(u);
      return true;
    }
    const int64_t i = in.get<int64_t>();
    if constexpr (std::is_unsigned_v<V>) {
      if (i < 0) return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
      if (uint64_t(i) > uint64_t(std::numeric_limits<V>::max()))
        return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
    } else {
      if (i < int64_t(std::numeric_limits<V>::lowest()) ||
          i > int64_t(std::numeric_limits<V>::max()))
        return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
    }
    *static_cast<V*>(value) = V(i);
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    return *static_cast<const V*>(value);
  }
};

template <class V>
class FloatCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a number"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_number()) return ctx.fail("expected a number, found " + ReadContext::found(in));
    *static_cast<V*>(value) = V(in.get<double>());
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    if constexpr (std::is_same_v<V, float>) return tidyFloat(*static_cast<const V*>(value));
    return double(*static_cast<const V*>(value));
  }
};

template <class E>
class EnumCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "one of " + choices(); }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    const auto* names = TypeRegistry::instance().enumNames(typeid(E));
    if (!names) return ctx.fail("enum type is not registered (registerEnum)");
    if (in.is_string()) {
      const auto& s = in.get_ref<const std::string&>();
      for (auto& [name, v] : *names)
        if (name == s) {
          *static_cast<E*>(value) = static_cast<E>(v);
          return true;
        }
    }
    return ctx.fail("expected one of " + choices() + ", found " + ReadContext::found(in));
  }
  DataJson write(const void* value, WriteContext&) const override {
    const int64_t v = int64_t(*static_cast<const E*>(value));
    if (const auto* names = TypeRegistry::instance().enumNames(typeid(E)))
      for (auto& [name, nv] : *names)
        if (nv == v) return name;
    return v;
  }

 private:
  static std::string choices() {
    const auto* names = TypeRegistry::instance().enumNames(typeid(E));
    std::string out;
    if (names)
      for (auto& [name, v] : *names) out += (out.empty() ? "" : ", ") + name;
    return out;
  }
};

template <class U>
class RefCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a reference \"#id\" or null"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    auto* ref = static_cast<Ref<U>*>(value);
    if (in.is_null()) {
      ref->reset();
      return true;
    }
    if (!in.is_string() || in.get_ref<const std::string&>().size() < 2 ||
        in.get_ref<const std::string&>()[0] != '#')
      return ctx.fail("expected a reference \"#id\" or null, found " + ReadContext::found(in));
    std::string id = in.get<std::string>().substr(1);
    return ctx.deferReference(
        std::move(id), ctx.currentOwner(), [ref](Object* target) -> std::string {
          if constexpr (std::is_same_v<U, SceneObject>) {
            if (auto* o = dynamic_cast<SceneObject*>(target)) {
              *ref = o;
              return {};
            }
            if (auto* c = dynamic_cast<Component*>(target)) {
              *ref = &c->object();
              return {};
            }
            return "is not a scene object";
          } else {
            if (auto* u = dynamic_cast<U*>(target)) {
              *ref = u;
              return {};
            }
            const std::string want = registeredName(typeid(U), "the wanted component");
            if (auto* o = dynamic_cast<SceneObject*>(target)) {
              if (auto* u = o->getComponent<U>()) {
                *ref = u;
                return {};
              }
              return "names an object without " + want;
            }
            if (auto* c = dynamic_cast<Component*>(target))
              return "names a " + registeredName(typeid(*c), "component") + ", not " + want;
            return "is not " + want;
          }
        });
  }
  DataJson write(const void* value, WriteContext& ctx) const override {
    const Object* target = static_cast<const Ref<U>*>(value)->get();
    if (!target) return nullptr;
    std::string id = ctx.idOf(target);
    if (id.empty()) return nullptr;  // outside what is written
    return "#" + id;
  }
  void remap(void* value, const CloneMap& map) const override {
    auto* ref = static_cast<Ref<U>*>(value);
    *ref = map.map(*ref);
  }
  bool hasReferences() const override { return true; }
};

template <class U>
class AssetCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "an asset reference \"@path\" or null"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    auto* ptr = static_cast<std::shared_ptr<const U>*>(value);
    if (in.is_null()) {
      ptr->reset();
      return true;
    }
    if (!in.is_string() || in.get_ref<const std::string&>().size() < 2 ||
        in.get_ref<const std::string&>()[0] != '@')
      return ctx.fail("expected an asset reference \"@path\" or null, found " +
                      ReadContext::found(in));
    auto asset = ctx.loadDataAsset(in.get<std::string>().substr(1));
    if (!asset) return false;
    auto typed = std::dynamic_pointer_cast<const U>(asset);
    if (!typed)
      return ctx.fail(ReadContext::found(in) + " is a " + dataAssetTypeName(*asset) + ", not " +
                      registeredName(typeid(U), "the wanted asset type"));
    *ptr = std::move(typed);
    return true;
  }
  DataJson write(const void* value, WriteContext&) const override {
    const auto& ptr = *static_cast<const std::shared_ptr<const U>*>(value);
    if (!ptr) return nullptr;
    return "@" + dataAssetPath(*ptr);
  }
};

template <class U>
class ListCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a list of " + codecOf<U>().expected(); }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_array()) return ctx.fail("expected a list, found " + ReadContext::found(in));
    auto& list = *static_cast<std::vector<U>*>(value);
    list.clear();
    list.resize(in.size());
    const ValueCodec& element = codecOf<U>();
    for (size_t i = 0; i < in.size(); ++i) {
      FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      if constexpr (std::is_same_v<U, bool>) {
        bool b = false;
        if (!element.read(in[i], &b, ctx)) return false;
        list[i] = b;
      } else {
        if (!element.read(in[i], &list[i], ctx)) return false;
      }
    }
    return true;
  }
  DataJson write(const void* value, WriteContext& ctx) const override {
    const auto& list = *static_cast<const std::vector<U>*>(value);
    DataJson out = DataJson::array();
    const ValueCodec& element = codecOf<U>();
    for (size_t i = 0; i < list.size(); ++i) {
      if constexpr (std::is_same_v<U, bool>) {
        const bool b = list[i];
        out.push_back(element.write(&b, ctx));
      } else {
        out.push_back(element.write(&list[i], ctx));
      }
    }
    return out;
  }
  void remap(void* value, const CloneMap& map) const override {
    if constexpr (!std::is_same_v<U, bool>) {
      const ValueCodec& element = codecOf<U>();
      if (!element.hasReferences()) return;
      for (auto& item : *static_cast<std::vector<U>*>(value)) element.remap(&item, map);
    }
  }
  bool hasReferences() const override { return codecOf<U>().hasReferences(); }
};

// Plain records: their field table is looked up when used, so records may be registered in
// any order relative to the types that contain them.
template <class R>
class RecordCodec final : public ValueCodec {
 public:
  std::string expected() const override {
    return "an object (" + registeredName(typeid(R), "unregistered record") + ")";
  }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    const TypeInfo* type = info();
    if (!type) return ctx.fail("record type is not registered (registerRecord)");
    if (!in.is_object())
      return ctx.fail("expected an object (" + type->name + "), found " + ReadContext::found(in));
    return readFields(*type, value, in, ctx);
  }
  DataJson write(const void* value, WriteContext& ctx) const override {
    const TypeInfo* type = info();
    return type ? writeFields(*type, value, ctx) : DataJson::object();
  }
  void remap(void* value, const CloneMap& map) const override {
    if (const TypeInfo* type = info()) remapFields(*type, value, map);
  }
  bool hasReferences() const override {
    const TypeInfo* type = info();
    return type && type->hasReferences();
  }

 private:
  static const TypeInfo* info() { return TypeRegistry::instance().find(typeid(R)); }
};

}  // namespace detail

template <class V>
const ValueCodec& codecOf() {
  if constexpr (std::is_same_v<V, bool>) {
    return boolCodec();
  } else if constexpr (std::is_enum_v<V>) {
    static const detail::EnumCodec<V> codec;
    return codec;
  } else if constexpr (std::is_integral_v<V>) {
    static const detail::IntCodec<V> codec;
    return codec;
  } else if constexpr (std::is_floating_point_v<V>) {
    static const detail::FloatCodec<V> codec;
    return codec;
  } else if constexpr (std::is_same_v<V, std::string>) {
    return stringCodec();
  } else if constexpr (std::is_same_v<V, Vec2>) {
    return vec2Codec();
  } else if constexpr (std::is_same_v<V, Vec3>) {
    return vec3Codec();
  } else if constexpr (std::is_same_v<V, Vec4>) {
    return vec4Codec();
  } else if constexpr (std::is_same_v<V, Color>) {
    return colorCodec();
  } else if constexpr (std::is_same_v<V, Quat>) {
    return quatCodec();
  } else if constexpr (std::is_same_v<V, AnimationCurve>) {
    return curveCodec();
  } else if constexpr (detail::IsRef<V>::value) {
    static const detail::RefCodec<typename detail::IsRef<V>::Target> codec;
    return codec;
  } else if constexpr (std::is_same_v<V, std::shared_ptr<const Template>>) {
    return templateCodec();
  } else if constexpr (detail::IsSharedConst<V>::value) {
    using U = typename detail::IsSharedConst<V>::Target;
    static_assert(std::is_base_of_v<DataAsset, U>,
                  "shared_ptr<const T> fields need T derived from engine::DataAsset");
    static const detail::AssetCodec<U> codec;
    return codec;
  } else if constexpr (detail::IsVector<V>::value) {
    static const detail::ListCodec<typename detail::IsVector<V>::Element> codec;
    return codec;
  } else {
    static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>,
                  "this member type has no field kind");
    static const detail::RecordCodec<V> codec;
    return codec;
  }
}

// ---- registration ------------------------------------------------------------------------------

// Collects the fields of T; members of T's bases may be listed too.
template <class T>
class FieldTable {
 public:
  explicit FieldTable(TypeInfo& info) : info_(info) {}
  template <class M, class C>
  FieldTable& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    assert(!name.empty() && !info_.field(name) && "field names are unique and not empty");
    M T::*own = member;
    info_.fields.push_back({std::move(name), &codecOf<M>(),
                            [own](void* self) -> void* { return &(static_cast<T*>(self)->*own); }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T, class F = void (*)(FieldTable<T>&)>
const TypeInfo& registerComponent(
    std::string name, F&& describe = [](FieldTable<T>&) {}) {
  static_assert(std::is_base_of_v<Component, T>);
  TypeInfo info;
  info.name = std::move(name);
  info.type = typeid(T);
  info.category = TypeInfo::Category::Component;
  info.addTo = [](SceneObject& o) -> Component* { return o.addComponent<T>(); };
  info.self = [](void* c) -> void* { return static_cast<T*>(static_cast<Component*>(c)); };
  FieldTable<T> table(info);
  describe(table);
  return TypeRegistry::instance().add(std::move(info));
}

template <class T, class F = void (*)(FieldTable<T>&)>
const TypeInfo& registerRecord(
    std::string name, F&& describe = [](FieldTable<T>&) {}) {
  TypeInfo info;
  info.name = std::move(name);
  info.type = typeid(T);
  info.category = TypeInfo::Category::Record;
  info.self = [](void* r) -> void* { return r; };
  FieldTable<T> table(info);
  describe(table);
  return TypeRegistry::instance().add(std::move(info));
}

template <class T, class F = void (*)(FieldTable<T>&)>
const TypeInfo& registerDataAsset(
    std::string name, F&& describe = [](FieldTable<T>&) {}) {
  static_assert(std::is_base_of_v<DataAsset, T>);
  TypeInfo info;
  info.name = std::move(name);
  info.type = typeid(T);
  info.category = TypeInfo::Category::DataAsset;
  info.make = []() -> std::shared_ptr<DataAsset> { return std::make_shared<T>(); };
  info.self = [](void* a) -> void* { return static_cast<T*>(static_cast<DataAsset*>(a)); };
  FieldTable<T> table(info);
  describe(table);
  return TypeRegistry::instance().add(std::move(info));
}

template <class E>
void registerEnum(std::initializer_list<std::pair<const char*, E>> names) {
  static_assert(std::is_enum_v<E>);
  TypeRegistry::EnumNames list;
  for (auto& [name, value] : names) list.emplace_back(name, int64_t(value));
  TypeRegistry::instance().addEnum(typeid(E), std::move(list));
}

}  // namespace engine
