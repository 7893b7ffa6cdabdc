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
// records (any other class type). A member of another type names its own ValueCodec:
// t.field("icon", &Shop::icon, spriteCodec). Register types at start-up, before the first
// load; doing it again for the same type replaces its table.

#include <cassert>
#include <functional>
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
  // Rules a load checks beyond the value's kind (set with FieldTable::required() etc.).
  bool required = false;              // must be given and not null
  std::string rootComponent;          // a template field: its root must carry this component
  bool instantiatedOnCreate = false;  // a template field instantiated when the owner is created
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
// ---- field kinds ------------------------------------------------------------------------------

// The codec for a member type; defined in field_kinds.h.
template <class V>
const ValueCodec& codecOf();

// ---- registration ------------------------------------------------------------------------------

// Collects the fields of T; members of T's bases may be listed too.
template <class T>
class FieldTable {
 public:
  explicit FieldTable(TypeInfo& info) : info_(info) {}
  template <class M, class C>
  FieldTable& field(std::string name, M C::*member) {
    return field(std::move(name), member, codecOf<M>());
  }
  // A member of a type without a built-in kind, read and written by `codec` (which must
  // outlive the registration and treat the value as an M).
  template <class M, class C>
  FieldTable& field(std::string name, M C::*member, const ValueCodec& codec) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    assert(!name.empty() && !info_.field(name) && "field names are unique and not empty");
    M T::*own = member;
    FieldInfo f;
    f.name = std::move(name);
    f.codec = &codec;
    f.address = [own](void* self) -> void* { return &(static_cast<T*>(self)->*own); };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // Rules for the field listed last:
  // it must be given, and not as null;
  FieldTable& required() {
    last().required = true;
    return *this;
  }
  // (a template) its root object must carry a component of this registered type;
  FieldTable& rootComponent(std::string componentType) {
    assert(last().codec == &codecOf<std::shared_ptr<const Template>>() && "a template field");
    last().rootComponent = std::move(componentType);
    return *this;
  }
  // (a template) it is instantiated when the owning component is created, so a template
  // reaching itself this way is a cycle (the asset check reports it).
  FieldTable& instantiatedOnCreate() {
    assert(last().codec == &codecOf<std::shared_ptr<const Template>>() && "a template field");
    last().instantiatedOnCreate = true;
    return *this;
  }

 private:
  FieldInfo& last() {
    assert(!info_.fields.empty() && "a rule follows the field it is for");
    return info_.fields.back();
  }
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

#include "engine/data/field_kinds.h"
