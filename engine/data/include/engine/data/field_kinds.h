/*
 * Converts fields between JSON and C++ members through type-erased codecs: the void pointer passed
 * to a codec must point at exactly the type that codecOf chose it for. Lists ask codecOf for their
 * element's codec and records go through their registered field table, so nested types combine
 * freely. A failed read returns false, with the reason given to the ReadContext, and a list stops
 * at its first bad element. References are different: the read only checks their form and defers
 * the lookup, and remap repoints them through a CloneMap.
 */
#pragma once
// The codec of each field kind, chosen from the member's C++ type by codecOf<V>(). Included
// by registry.h; a new kind is a ValueCodec and one more branch in codecOf().

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/data/registry.h"

namespace engine {

// ---- codecs for each kind ---------------------------------------------------------------------

// A number that fits a float: finite and within its range (a file's 1e300 is no float).
bool readFloat(const DataJson& in, float& out);

// `text` with its control characters written as escapes (a line break becomes a backslash and
// an n), so a message built from names and keys in a file stays one line.
std::string oneLine(std::string_view text);

// `text` cut to at most `max` bytes, never inside a UTF-8 sequence.
std::string shortened(std::string text, size_t max);

// The double nearest to the shortest decimal form of `f`, so saved files show 0.1, not
// 0.10000000149011612.
double tidyFloat(float f);

// These kinds each serve one fixed C++ type, so codecOf needs only an accessor for them and no
// template.
const ValueCodec& boolCodec();
const ValueCodec& stringCodec();
const ValueCodec& vec2Codec();
const ValueCodec& vec3Codec();
const ValueCodec& vec4Codec();
const ValueCodec& colorCodec();
const ValueCodec& quatCodec();
const ValueCodec& curveCodec();
const ValueCodec& templateCodec();

// The path and type name of a data asset (data_asset.h need not be included here).
std::string dataAssetPath(const DataAsset& asset);
std::string dataAssetTypeName(const DataAsset& asset);

namespace detail {

// The traits below also expose the wrapped type as Target or Element, which codecOf needs to name
// the matching codec.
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
// Only pointers to const match, which keeps shared assets read-only through the fields that refer
// to them.
template <class U>
struct IsSharedConst<std::shared_ptr<const U>> : std::true_type {
  using Target = U;
};

// Takes a number stored in any of the JSON library's three forms (floating, unsigned, signed) and
// checks it against V's range before converting. The member is written only after the checks pass,
// so a failed read leaves its old value.
template <class V>
class IntCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "an integer"; }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_number()) return ctx.fail("expected an integer, found " + ReadContext::found(in));
    if (in.is_number_float()) {
      const double d = in.get<double>();
      // 3.0 is accepted and 3.5 is not. A NaN is refused here as well, since it compares unequal
      // to itself; an infinity gets past this line and is stopped by the range test.
      if (std::floor(d) != d)
        return ctx.fail("expected an integer, found " + ReadContext::found(in));
      // 2^digits is one past the largest value and exact in a double, unlike max() itself.
      const double end = std::ldexp(1.0, std::numeric_limits<V>::digits);
      // The range is half open: for uint8_t, end is 256, so 255.0 fits and 256.0 does not. The
      // test must come before the cast, because converting an out-of-range double to an integer is
      // undefined behaviour.
      if (!(d >= (std::is_signed_v<V> ? -end : 0.0) && d < end))
        return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
      *static_cast<V*>(value) = V(d);
      return true;
    }
    // The parser stores integers without a minus sign as unsigned. Handling them apart keeps
    // values above the int64_t maximum from wrapping negative in the signed path below.
    if (in.is_number_unsigned()) {
      const uint64_t u = in.get<uint64_t>();
      if (u > uint64_t(std::numeric_limits<V>::max()))
        return ctx.fail("integer " + ReadContext::found(in) + " is out of range");
      *static_cast<V*>(value) = V(u);
      return true;
    }
    const int64_t i = in.get<int64_t>();
    if constexpr (std::is_unsigned_v<V>) {
      // Negatives must go before the cast to uint64_t: -1 would become the largest uint64_t and
      // pass the next test for a 64-bit field.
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
    const double d = in.get<double>();
    // For a float member, 1e39 is finite but above the maximum of about 3.4e38, so the second test
    // refuses it.
    if (!std::isfinite(d) || std::abs(d) > double(std::numeric_limits<V>::max()))
      return ctx.fail("number " + ReadContext::found(in) + " is out of range");
    *static_cast<V*>(value) = V(d);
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
    // Looked up on each read, so the enum may be registered after the types that use it, as long
    // as that happens before the first read.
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
    // If two names share a value, the first in the table is written. A value without a name is
    // written as its number.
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
    // The length test refuses both an empty string and a bare "#", and it has to run before the
    // first character is looked at.
    if (!in.is_string() || in.get_ref<const std::string&>().size() < 2 ||
        in.get_ref<const std::string&>()[0] != '#')
      return ctx.fail("expected a reference \"#id\" or null, found " + ReadContext::found(in));
    std::string id = in.get<std::string>().substr(1);
    // The callback keeps the raw address of the Ref, so the member must not move or die before it
    // runs. It returns an empty string on success, otherwise the rest of a sentence about the
    // target.
    return ctx.deferReference(
        std::move(id), ctx.currentOwner(), [ref](Object* target) -> std::string {
          if constexpr (std::is_same_v<U, SceneObject>) {
            if (auto* o = dynamic_cast<SceneObject*>(target)) {
              *ref = o;
              return {};
            }
            // An id that names a component stands for the object the component belongs to.
            if (auto* c = dynamic_cast<Component*>(target)) {
              *ref = &c->object();
              return {};
            }
            return "is not a scene object";
          } else {
            // The direct match comes first, so an id on a component picks that very component. An
            // id on an object falls through to a search of that object for a U.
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
  // Lets ListCodec::remap skip whole lists whose elements can hold no reference.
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
    // Same form as an object reference but with "@"; what follows the sign is handed on as the
    // asset's path.
    if (!in.is_string() || in.get_ref<const std::string&>().size() < 2 ||
        in.get_ref<const std::string&>()[0] != '@')
      return ctx.fail("expected an asset reference \"@path\" or null, found " +
                      ReadContext::found(in));
    auto asset = ctx.loadDataAsset(in.get<std::string>().substr(1));
    if (!asset) return false;
    // The load accepts an asset of any type, so the type is checked here. On a mismatch the cast
    // gives null and the member keeps its old pointer.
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

// Reads, writes and remaps a vector by applying the element codec to each item. Unlike the number
// codecs, a failed read does not keep the old contents: items before the bad one are already read
// and later ones hold defaults.
template <class U>
class ListCodec final : public ValueCodec {
 public:
  std::string expected() const override { return "a list of " + codecOf<U>().expected(); }
  bool read(const DataJson& in, void* value, ReadContext& ctx) const override {
    if (!in.is_array()) return ctx.fail("expected a list, found " + ReadContext::found(in));
    auto& list = *static_cast<std::vector<U>*>(value);
    // Clearing before the resize makes each item start from its default instead of a value left
    // from earlier.
    list.clear();
    // Sized once, before any item is read: growing the vector item by item would move elements
    // whose addresses RefCodec has already captured.
    list.resize(in.size());
    const ValueCodec& element = codecOf<U>();
    for (size_t i = 0; i < in.size(); ++i) {
      // Adds the index to the field path while this item is read, such as "[2]" for the third one.
      FieldScope scope(ctx, "[" + std::to_string(i) + "]");
      // std::vector<bool> packs its items into bits, so there is no bool to point at; the value
      // goes through a local instead.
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
    // Bools hold no references and have no address to pass, so this body is left out for them at
    // compile time.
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
    // A missing registration shows up only when a value is read, since codecOf accepts the type at
    // compile time.
    if (!type) return ctx.fail("record type is not registered (registerRecord)");
    if (!in.is_object())
      return ctx.fail("expected an object (" + type->name + "), found " + ReadContext::found(in));
    return readFields(*type, value, in, ctx);
  }
  DataJson write(const void* value, WriteContext& ctx) const override {
    const TypeInfo* type = info();
    // An unregistered record is written as an empty object, whereas read reports it.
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

// Picks the codec at compile time from V alone. The codecs made here are function-local statics
// without data members, one per type, built on first use and alive until the program ends, so
// callers may hold on to the reference.
template <class V>
const ValueCodec& codecOf() {
  // bool must be tested before the integral branch, because it is an integral type too and would
  // otherwise be read as a number.
  if constexpr (std::is_same_v<V, bool>) {
    return boolCodec();
  } else if constexpr (std::is_enum_v<V>) {
    static const detail::EnumCodec<V> codec;
    return codec;
  } else if constexpr (std::is_integral_v<V>) {
    // Character types count as integral, so a char member is read and written as a number, not as
    // text.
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
    // Has to precede the general shared_ptr<const T> branch, which matches this type as well.
    return templateCodec();
  } else if constexpr (detail::IsSharedConst<V>::value) {
    using U = typename detail::IsSharedConst<V>::Target;
    static_assert(std::is_base_of_v<DataAsset, U>,
                  "shared_ptr<const T> fields need T derived from engine::DataAsset");
    static const detail::AssetCodec<U> codec;
    return codec;
  } else if constexpr (detail::IsVector<V>::value) {
    // Nesting needs nothing more: for a vector of vectors of int, the outer codec asks codecOf for
    // the inner list's codec, which asks for the one for int.
    static const detail::ListCodec<typename detail::IsVector<V>::Element> codec;
    return codec;
  } else {
    // The last resort: a class that matched nothing above is taken for a record. It must be
    // default constructible, as ListCodec creates its items by resizing.
    static_assert(std::is_class_v<V> && std::is_default_constructible_v<V>,
                  "this member type has no field kind");
    static const detail::RecordCodec<V> codec;
    return codec;
  }
}

}  // namespace engine
