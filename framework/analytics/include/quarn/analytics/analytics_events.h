#pragma once
// The framework's own event names. An event is sent under the member's name.

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "quarn/core/enum_names.h"

namespace Quarn {

enum class AnalyticsEvents : int32_t {
  StartApplication = 0,
  CloseApplication = 1,
  LogScreen = 2,  // sent on scene changes and by the transition handler
  Promo = 3,
  VersionApplication = 4,
  Custom = 7,
  LevelComplete = 10,
  DownloadFromServer = 11,
  Notification = 12,
};

template <>
struct EnumNames<AnalyticsEvents> {
  using E = AnalyticsEvents;
  static constexpr std::array<std::pair<AnalyticsEvents, std::string_view>, 9> entries{{
      {E::StartApplication, "StartApplication"},
      {E::CloseApplication, "CloseApplication"},
      {E::LogScreen, "LogScreen"},
      {E::Promo, "Promo"},
      {E::VersionApplication, "VersionApplication"},
      {E::Custom, "Custom"},
      {E::LevelComplete, "LevelComplete"},
      {E::DownloadFromServer, "DownloadFromServer"},
      {E::Notification, "Notification"},
  }};
};

}  // namespace Quarn
