#pragma once
// Event parameters: named values in the order they were added.
//
//   AnalyticsFields fields{{"score", 10}, {"time", 1.5}, {"label", "abc"}};
//   AnalyticsManager::Log("LevelComplete", fields);
//
// A value is absent, a text, a 32-bit or 64-bit integer, a 32-bit or 64-bit floating-point
// number, or any other object, which is carried as its text.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Quarn {

class AnalyticsValue {
 public:
  enum class Kind { Absent, Text, Int32, Int64, Float, Double, Object };

  // An object of another type, kept as its text.
  struct Object {
    std::string text;
  };

  AnalyticsValue() = default;
  AnalyticsValue(std::nullptr_t) {}  // NOLINT: absent
  // Templates, so that a braced list never picks one of these by accident.
  template <class S>
  requires std::is_convertible_v<const S&, std::string_view> &&
      (!std::is_same_v<std::decay_t<S>, std::nullptr_t>)
          AnalyticsValue(const S& text)  // NOLINT: a text value
      : value_(std::string(std::string_view(text))) {}
  template <std::integral I>
  requires(!std::is_same_v<I, bool>) AnalyticsValue(I number) {  // NOLINT: an integer value
    // Values that fit 32 bits are 32-bit integers, wider types stay 64-bit.
    if constexpr (sizeof(I) < 8 && (std::is_signed_v<I> || sizeof(I) < 4))
      value_ = static_cast<int32_t>(number);
    else if constexpr (std::is_signed_v<I> || sizeof(I) < 8)
      value_ = static_cast<int64_t>(number);
    else  // unsigned 64-bit: beyond the signed range it is sent as its text
      value_ = number <= uint64_t(INT64_MAX) ? Storage(int64_t(number))
                                             : Storage(Object{std::to_string(number)});
  }
  template <std::same_as<bool> B>
  AnalyticsValue(B flag) : value_(Object{flag ? "True" : "False"}) {}  // NOLINT
  AnalyticsValue(float number) : value_(number) {}                     // NOLINT
  AnalyticsValue(double number) : value_(number) {}                    // NOLINT
  AnalyticsValue(Object object) : value_(std::move(object)) {}         // NOLINT

  Kind kind() const { return static_cast<Kind>(value_.index()); }
  bool absent() const { return kind() == Kind::Absent; }
  bool isInteger() const { return kind() == Kind::Int32 || kind() == Kind::Int64; }
  bool isFloating() const { return kind() == Kind::Float || kind() == Kind::Double; }

  // The value as the integer or floating kinds hold it; 0 for other kinds.
  int64_t asInt64() const;
  double asDouble() const;
  // The value's text: numbers in the invariant form ("1.5", "-3"), the empty text when absent.
  std::string text() const;

  friend bool operator==(const AnalyticsValue& a, const AnalyticsValue& b) {
    return a.value_ == b.value_;
  }

 private:
  friend bool operator==(const Object& a, const Object& b) { return a.text == b.text; }
  using Storage =
      std::variant<std::monostate, std::string, int32_t, int64_t, float, double, Object>;
  Storage value_;
};

class AnalyticsFields {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;

  AnalyticsFields() = default;
  // Throws ArgumentException when a name repeats.
  AnalyticsFields(std::initializer_list<Entry> entries);

  // Appends a parameter; a name already present throws ArgumentException ("name").
  void Add(std::string name, AnalyticsValue value);
  // Replaces the value of `name`, or appends it.
  void Set(std::string name, AnalyticsValue value);
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // The value of `name`, or null.
  const AnalyticsValue* Find(std::string_view name) const;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

  friend bool operator==(const AnalyticsFields&, const AnalyticsFields&) = default;

 private:
  std::vector<Entry> entries_;
};

}  // namespace Quarn
