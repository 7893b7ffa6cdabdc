#pragma once
// General helpers: exception logging, enum parsing, time stamps in preferences, text and
// array helpers, and list, random and text helpers for games.

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/types.h"
#include "quarn/core/catched_exception.h"
#include "quarn/core/const_settings.h"
#include "quarn/core/enum_names.h"
#include "quarn/core/host.h"

namespace engine::ui {
class CanvasGroup;
}

namespace Quarn {

class Utils {
 public:
  // ---- used by the framework ----
  static void LogException(const std::exception& e, std::string_view prefix) {
    CatchedException::Log(prefix, e);
  }
  static constexpr bool isEditor = false;
  static RuntimePlatform GetTargetPlatform() { return Host::platform(); }
  static std::string GetApplicationBundle(RuntimePlatform platform) {
    return EditorBridge::GetApplicationBundle(platform);
  }
  template <NamedEnum E>
  static void Add(std::set<std::string>& list, E value) {
    list.insert(EnumName(value));
  }
  // The member named `value` (letter case ignored), `defaultValue` on any failure.
  template <NamedEnum E>
  static E ToEnum(std::string_view value, E defaultValue) {
    return ParseEnum<E>(value).value_or(defaultValue);
  }
  template <NamedEnum E>
  static E ToEnum(std::string_view value) {
    return ToEnum<E>(value, E{});
  }

  // Stores the present local date-time in `prefKey` as the decimal text of a 64-bit value:
  // the UTC time in 100 ns ticks since 0001-01-01 with the top bit marking a local time.
  static void SetCurrentTimeToPref(std::string_view prefKey);
  static bool HasTimePassed(std::string_view prefKey, double days, bool defVal);
  // True when the present time is strictly later than the stored time plus `delay`;
  // `defVal` when the preference is missing or cannot be read.
  static bool HasTimePassed(std::string_view prefKey, std::chrono::system_clock::duration delay,
                            bool defVal);
  // The time-stamp codec used by the two operations above.
  static int64_t EncodeLocalTime(std::chrono::system_clock::time_point t);
  // The UTC ticks of a stored value, or nothing when it is not a valid time stamp.
  static std::optional<int64_t> DecodeTicks(int64_t binary);
  static int64_t ToTicks(std::chrono::system_clock::time_point t);
  // The present local time (the engine's wall clock when an engine runs).
  static std::chrono::system_clock::time_point Now();

  // Deletes every run from "&#" up to and including the next ';' (an unclosed "&#" stays).
  static std::string UnencodeHtml(std::string_view str);

  template <class T>
  static std::string ConvertToString(const std::vector<T>& list) {
    std::ostringstream out;
    out << "Length = " << list.size() << "\n";
    for (size_t i = 0; i < list.size(); ++i) out << i << ":\t" << list[i] << "\n";
    return out.str();
  }
  template <class K, class V>
  static std::string ConvertToString(const std::map<K, V>& dictionary) {
    std::ostringstream out;
    out << "Length = " << dictionary.size() << "\n";
    for (const auto& [k, v] : dictionary) out << k << ":\t" << v << "\n";
    return out.str();
  }
  template <class C>
  static std::string EnumerableToString(const C& collection) {
    std::ostringstream out;
    size_t i = 0;
    for (const auto& e : collection) out << i++ << ":\t" << e << "\n";
    return out.str();
  }
  template <class T>
  static std::vector<T> CopyArray(const std::vector<T>& array) {
    return array;
  }
  // Distance ÷ duration; 0 when the duration is 0.
  static float CalcMultiplier(float current, float target, float duration);
  static float CalcMultiplier(engine::Vec3 current, engine::Vec3 target, float duration);
  template <class T>
  static T CreateScriptableAsset(std::string_view /*path*/ = {}, bool /*askCreateAsset*/ = false) {
    return T{};  // nothing is saved in the player
  }

  // ---- offered to games ----
  template <class T>
  static void ShuffleThis(std::vector<T>& list) {
    for (size_t k = list.size(); k > 1; --k) {
      const size_t i = size_t(RandomIndex(int(k)));
      std::swap(list[k - 1], list[i]);
    }
  }
  template <class T>
  static std::vector<T> Shuffle(std::vector<T>& list, bool create_copy) {
    if (!create_copy) {
      ShuffleThis(list);
      return list;
    }
    std::vector<T> copy = list;
    ShuffleThis(copy);
    return copy;
  }
  template <class T>
  static std::vector<T> CopyAndAddToEnd(const std::vector<T>& array, T element) {
    std::vector<T> out = array;
    out.push_back(std::move(element));
    return out;
  }
  template <class T>
  static std::vector<T> CopyAndRemoveAt(const std::vector<T>& array, int index) {
    std::vector<T> out = array;
    if (index >= 0 && size_t(index) < out.size()) out.erase(out.begin() + index);
    return out;
  }
  template <class T>
  static std::vector<T> CopyList(const std::vector<T>& list) {
    return list;
  }
  template <class T>
  static const T& GetRandomElement(const std::vector<T>& list) {
    if (list.empty()) throw ArgumentException("Get Random Element from empty list", "list");
    return list[size_t(RandomIndex(int(list.size())))];
  }
  // From a random start, the first index (walking forward with wrap-around) whose element
  // satisfies `predicate`; the start itself when none does.
  template <class T, class P>
  static int GetRandomIndex(const std::vector<T>& list, P&& predicate) {
    if (list.empty()) throw ArgumentException("Get Random Element from empty list", "list");
    const int n = int(list.size());
    const int s = RandomIndex(n);
    for (int k = 0; k < n; ++k) {
      const int i = (s + k) % n;
      if (predicate(list[size_t(i)])) return i;
    }
    return s;
  }
  template <class T, class P>
  static const T& GetRandomElement(const std::vector<T>& list, P&& predicate) {
    return list[size_t(GetRandomIndex(list, std::forward<P>(predicate)))];
  }
  // Over the children of `container`: from a random child, walking forward with wrap-around,
  // the first value `predicate` gives; nothing when no child gives one.
  template <class R>
  static std::optional<R> GetRandomElement(
      const engine::SceneObject& container,
      const std::function<std::optional<R>(engine::SceneObject&)>& predicate) {
    const int n = int(container.childCount());
    if (n == 0) return std::nullopt;
    const int s = RandomIndex(n);
    for (int k = 0; k < n; ++k)
      if (auto r = predicate(*container.child(size_t((s + k) % n)))) return r;
    return std::nullopt;
  }
  template <NamedEnum E>
  static E GetRandomEnum() {
    const auto& entries = EnumNames<E>::entries;
    return entries[size_t(RandomIndex(int(entries.size())))].first;
  }
  static bool RandomBool();
  // A routine fading the group's alpha to `target` (clamped to 0..1) in `duration` unscaled
  // seconds at constant speed; with `toggle_object` the group's object is switched on at the
  // start of a fade in (target > 0.99) and off at the end of a fade out (target < 0.01).
  static engine::Routine FadeAction(engine::ui::CanvasGroup* group, float target, float duration,
                                    std::function<void()> callback = nullptr,
                                    bool toggle_object = false);
  // The preference "UID", made (a new random identifier) and stored on first use.
  static std::string GetUID();
  // MD5 of the UTF-8 bytes as 32 lower-case hexadecimal digits.
  static std::string Md5Sum(std::string_view text);

  // A uniform index in 0..count-1 from the engine's generator (0 for count <= 1).
  static int RandomIndex(int count);
  // A uniform number in 0..1 from the engine's generator.
  static float RandomValue();
};

// A list that hands out its elements in a shuffled order, reshuffling when its size has
// changed by more than one element since the last shuffle.
template <class T>
class RandomList : public std::vector<T> {
 public:
  RandomList() = default;
  explicit RandomList(size_t capacity) { this->reserve(capacity); }
  template <class C>
  explicit RandomList(const C& source) : std::vector<T>(source.begin(), source.end()) {}

  T Get() {
    if (this->empty()) return T{};
    const int count = int(this->size());
    if (std::abs(last_shuffled - count) > 1) {
      Utils::ShuffleThis(static_cast<std::vector<T>&>(*this));
      last_shuffled = count;
      index = 0;
    }
    index = (index + 1) % count;
    return (*this)[size_t(index)];
  }
  void ForceShuffle() { last_shuffled = -3; }

  int last_shuffled = -3;
  int index = 0;
};

class WeightedRandom {
 public:
  // Cumulative normalised weights. A zero (or otherwise unusable) weight sum gives equal
  // weights, so every index stays reachable.
  static std::vector<float> CalcLookups(const std::vector<float>& weights);
  // An index drawn with the probabilities the lookups encode; -1 for no lookups.
  static int PrecalculatedRandomW(const std::vector<float>& lookups);
  // The same with the uniform draw `r` in 0..1 given.
  static int PrecalculatedRandomW(const std::vector<float>& lookups, float r);
  static int RandomW(const std::vector<float>& weights) {
    return PrecalculatedRandomW(CalcLookups(weights));
  }
};

}  // namespace Quarn
