/*
 * Decides which debug channels may write info messages and puts the channel's tag before the
 * logged text. A forced state in debugMode wins; otherwise the answer comes from the settings, the
 * build type or a fixed value. Log asks IsEnabled first, while Warning, Error and Exception write
 * regardless of the channel's state.
 */
#include "quarn/core/quarn_debug.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/log.h"
#include "quarn/core/host.h"
#include "quarn/core/quarn_settings.h"

namespace Quarn {

std::array<uint8_t, QuarnDebugExtensions::kChannelCount> QuarnDebugExtensions::debugMode{};

namespace {
// A negative enum value turns into a huge size_t, so the callers' single check against
// kChannelCount rejects it as well.
size_t slot(QuarnDebug type) {
  return static_cast<size_t>(static_cast<int32_t>(type));
}

bool channelDefault(QuarnDebug type) {
  switch (type) {
    case QuarnDebug::Audio:
      // Reading the settings loads them on first use, so a log call on this channel can trigger
      // that load.
      return QuarnSettings::settings().audio_controller_debug;
    case QuarnDebug::SceneLoader:
      return QuarnSettings::settings().scene_loader_debug;
    case QuarnDebug::Analytics:
      return false;  // an editor preference; off in the player
    case QuarnDebug::Game:
    case QuarnDebug::ADS:
    case QuarnDebug::AssetBundles:
    case QuarnDebug::Localization:
      return Host::developmentBuild();
  }
  return false;
}
}  // namespace

std::string QuarnDebugExtensions::GetTag(QuarnDebug type) {
  return "Quarn " + EnumName(type) + " \u25BA ";
}

bool QuarnDebugExtensions::IsEnabled(QuarnDebug type) {
  const size_t i = slot(type);
  const uint8_t mode = i < kChannelCount ? debugMode[i] : kNotForced;
  if (mode == kForcedOn) return true;
  if (mode == kForcedOff) return false;
  return channelDefault(type);
}

void QuarnDebugExtensions::SetEnabled(QuarnDebug type, bool debugLogMode) {
  const size_t i = slot(type);
  if (i < kChannelCount) debugMode[i] = debugLogMode ? kForcedOn : kForcedOff;
}

// Switching off returns the channels to their defaults instead of forcing them off, and it also
// drops choices made earlier through SetEnabled.
void QuarnDebugExtensions::SetAllFromHiddenMenu(bool on) {
  debugMode.fill(on ? kForcedOn : kNotForced);
}

void QuarnDebugExtensions::Log(QuarnDebug type, std::string_view message) {
  if (IsEnabled(type)) engine::Log::info(GetTag(type) + std::string(message));
}

void QuarnDebugExtensions::Warning(QuarnDebug type, std::string_view message) {
  engine::Log::warning(GetTag(type) + std::string(message));
}

void QuarnDebugExtensions::Error(QuarnDebug type, std::string_view message) {
  engine::Log::error(GetTag(type) + std::string(message));
}

void QuarnDebugExtensions::Exception(QuarnDebug type, std::string_view message,
                                     const std::exception& e) {
  CatchedException::Log(GetTag(type) + std::string(message), e);
}

std::string QuarnDebugExtensions::DemangledShortName(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> out(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  std::string name = status == 0 && out ? out.get() : mangled;
  // Searching backwards from the first '<' ignores scopes inside template arguments: "A::B<C::D>"
  // gives "B<C::D>". Without a '<' the search starts at the end, so "A::B" gives "B".
  const size_t template_start = name.find('<');
  const size_t cut = name.rfind("::", template_start);
  return cut == std::string::npos ? name : name.substr(cut + 2);
}

}  // namespace Quarn
