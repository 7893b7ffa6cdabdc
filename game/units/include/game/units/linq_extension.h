#pragma once
// Arg-min and arg-max over sequences with a fixed tie-break: the earliest extreme wins.

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/core/handle.h"

namespace petshop {

namespace detail {
template <class T>
bool isNone(const T& v) {
  if constexpr (std::is_pointer_v<T>)
    return v == nullptr;
  else if constexpr (requires { v.alive(); })
    return !v.alive();
  else if constexpr (requires { v.has_value(); })
    return !v.has_value();
  else
    return false;
}
}  // namespace detail

class LinqExtension {
 public:
  // Walks `source` in order: the first element is the best; a later one replaces it when
  // predicate(its key, best key) holds. None elements and none keys are skipped. An empty
  // source gives the element type's default value.
  template <class Seq, class KeyFn, class Pred>
  static auto ArgBy(const Seq& source, KeyFn keySelector, Pred predicate) {
    using Elem = std::decay_t<decltype(*std::begin(source))>;
    using Key = std::decay_t<decltype(keySelector(*std::begin(source)))>;
    std::optional<Elem> best;
    std::optional<Key> bestKey;
    for (const auto& e : source) {
      if (detail::isNone(e)) continue;
      Key k = keySelector(e);
      if (detail::isNone(k)) continue;
      if (!best || predicate(k, *bestKey)) {
        best = e;
        bestKey = std::move(k);
      }
    }
    return best ? *best : Elem{};
  }

  template <class Seq, class KeyFn, class Less = std::less<>>
  static auto MinBy(const Seq& source, KeyFn keySelector, Less less = {}) {
    return ArgBy(source, keySelector,
                 [&](const auto& k, const auto& best) { return less(k, best); });
  }

  template <class Seq, class KeyFn, class Less = std::less<>>
  static auto MaxBy(const Seq& source, KeyFn keySelector, Less less = {}) {
    return ArgBy(source, keySelector,
                 [&](const auto& k, const auto& best) { return less(best, k); });
  }
};

}  // namespace petshop
