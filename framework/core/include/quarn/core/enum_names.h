#pragma once
// Member names of the framework's enumerations, for text forms (logs, settings files,
// preference values). An enumeration takes part by specialising EnumNames<E> with a
// static `entries` array of (value, name) pairs.

#include <array>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace Quarn {

template <class E>
struct EnumNames;  // static constexpr std::array<std::pair<E, std::string_view>, N> entries

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumNames<E>::entries;
};

namespace detail {
inline bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace detail

// The member's name, or the value in decimal when no member has it.
template <NamedEnum E>
std::string EnumName(E value) {
  for (const auto& [v, name] : EnumNames<E>::entries)
    if (v == value) return std::string(name);
  return std::to_string(static_cast<long long>(value));
}

// The member with this name (letter case ignored unless asked), or nothing.
template <NamedEnum E>
std::optional<E> ParseEnum(std::string_view text, bool ignoreCase = true) {
  for (const auto& [v, name] : EnumNames<E>::entries)
    if (ignoreCase ? detail::equalsIgnoreCase(name, text) : name == text) return v;
  return std::nullopt;
}

}  // namespace Quarn
