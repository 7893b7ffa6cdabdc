#pragma once
// Log channels. Information lines are written only when their channel is on; warnings,
// errors and exceptions always. Every line starts with the channel tag "Quarn <name> ► ".

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "quarn/core/catched_exception.h"
#include "quarn/core/enum_names.h"

namespace Quarn {

enum class QuarnDebug : int32_t {
  Game = 0,
  ADS = 1,
  Audio = 2,
  Analytics = 3,
  AssetBundles = 4,
  // 5 is reserved
  SceneLoader = 6,
  Localization = 7,
};

template <>
struct EnumNames<QuarnDebug> {
  using Q = QuarnDebug;
  static constexpr std::array<std::pair<QuarnDebug, std::string_view>, 7> entries{{
      {Q::Game, "Game"},
      {Q::ADS, "ADS"},
      {Q::Audio, "Audio"},
      {Q::Analytics, "Analytics"},
      {Q::AssetBundles, "AssetBundles"},
      {Q::SceneLoader, "SceneLoader"},
      {Q::Localization, "Localization"},
  }};
};

class QuarnDebugExtensions {
 public:
  static constexpr size_t kChannelCount = 8;
  static constexpr uint8_t kNotForced = 0, kForcedOn = 1, kForcedOff = 2;
  // One entry per channel value.
  static std::array<uint8_t, kChannelCount> debugMode;

  static void Log(QuarnDebug type, std::string_view message);
  // Tag, the type name of `target`, then the message, with nothing between the two.
  template <class T>
  static void Log(QuarnDebug type, const T& target, std::string_view message) {
    if (IsEnabled(type)) Log(type, TypeNameOf(target) + std::string(message));
  }
  static void Warning(QuarnDebug type, std::string_view message);
  static void Error(QuarnDebug type, std::string_view message);
  static void Exception(QuarnDebug type, std::string_view message, const std::exception& e);

  static bool IsEnabled(QuarnDebug type);
  static void SetEnabled(QuarnDebug type, bool debugLogMode);
  // The hidden menu's "Debug Quarn" switch: on forces every channel on; off returns every
  // channel to its default (not forced off).
  static void SetAllFromHiddenMenu(bool on);
  static bool HiddenMenuToggleState() { return debugMode[0] == kForcedOn; }

  // "Quarn " + the channel name + " ► ".
  static std::string GetTag(QuarnDebug type);

  // Clears every forcing.
  static void Reset() { debugMode.fill(kNotForced); }

  // The type name of `target` (its dynamic type when polymorphic), without namespaces.
  template <class T>
  static std::string TypeNameOf(const T& target);

 private:
  static std::string DemangledShortName(const char* mangled);
};

template <class T>
std::string QuarnDebugExtensions::TypeNameOf(const T& target) {
  if constexpr (std::is_polymorphic_v<T>)
    return DemangledShortName(typeid(target).name());
  else
    return DemangledShortName(typeid(T).name());
}

}  // namespace Quarn
